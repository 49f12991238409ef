#pragma once

#include "engine/VexoResult.h"

#include <functional>

/** One column of the results table: identity, layout, and how to show, edit and order a result.

    A default-constructed definition (what an out-of-range lookup yields) has id -1, empty texts,
    width 0, both flags true and no function objects; callers test a function before calling it.
*/
struct ColumnDefinition
{
    using Formatter = std::function<juce::String (const VexoResult*, bool forCsv)>;
    using Setter = std::function<void (VexoResult*, const juce::String&)>;
    using LessThan = std::function<bool (const VexoResult*, const VexoResult*)>;

    int id = -1;
    juce::String name;
    juce::String shortName;
    juce::String description;
    int defaultWidth = 0;
    bool visibleByDefault = true;
    bool sortable = true;
    Formatter formatter;
    Setter setter;
    LessThan lessThan;
};

/** Display name of a measurement type: "None", "Electric", "Acoustic", "Correlation", or empty. */
juce::String measurementTypeName (int measurementType);

/** Ascending sort rank of a measurement type: Correlation, Electric, Acoustic, None; unknown
    values rank with Correlation. */
int measurementTypeSortRank (int measurementType);
