#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** The table header's stored layout, the text the framework's TableHeaderComponent::toString
    writes: "TABLELAYOUT" with the sort column and direction, and one "COLUMN" per column with its
    id, visibility and width, in display order.

    Read only when it is of that shape: no other element or attribute, ids distinct and positive,
    flags "0" or "1", numbers as the framework writes them. Attributes may be missing: they read as
    the framework reads them (a column hidden and 0 wide, no sort column, sorted forwards).
*/
struct HeaderLayout
{
    struct Column
    {
        int id = 0;
        bool visible = false;
        int width = 0;
    };

    std::optional<int> sortedColumnId;
    std::optional<bool> sortForwards;
    std::vector<Column> columns;

    /** The layout in a text of the shape above, or nothing. */
    static std::optional<HeaderLayout> fromString (const juce::String& text);

    /** The text in the framework's form, for TableHeaderComponent::restoreFromString. */
    juce::String toString() const;
};
