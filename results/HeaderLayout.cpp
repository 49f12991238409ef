/*
 * Reads and writes the stored header layout text. fromString gives nothing when
 * ElementOnlyXml::read fails, and LayoutReader makes it fail by returning false from startElement
 * for anything but a TABLELAYOUT root and the COLUMN elements directly inside it. LayoutReader
 * fills the caller's layout in place and keeps the column ids seen so far. toString writes that
 * shape back.
 */
#include "HeaderLayout.h"

#include "storage/ElementOnlyXml.h"

#include <set>

namespace
{
using Numbers = ElementOnlyXml::Numbers;

class LayoutReader : public ElementOnlyXml::Visitor
{
public:
    explicit LayoutReader (HeaderLayout& target)
        : layout (target) {}

    // Depth 0 is the root and depth 1 its children, so a nested COLUMN or an inner TABLELAYOUT is
    // refused.
    bool startElement (int depth, std::string_view name, const ElementOnlyXml::Attributes& attributes) override
    {
        if (depth == 0 && name == "TABLELAYOUT")
            return readLayout (attributes);

        if (depth == 1 && name == "COLUMN")
            return readColumn (attributes);

        return false;
    }

private:
    bool readLayout (const ElementOnlyXml::Attributes& attributes)
    {
        for (auto& a : attributes)
        {
            // An unknown attribute, or a value that fails its check, refuses the element rather
            // than being skipped; a repeated attribute keeps its last value.
            if (a.name == "sortedCol" && Numbers::isInt (a.rawValue))
                layout.sortedColumnId = Numbers::readInt (a.rawValue);
            else if (a.name == "sortForwards" && Numbers::isFlag (a.rawValue))
                layout.sortForwards = a.rawValue == "1";
            else
                return false;
        }

        return true;
    }

    bool readColumn (const ElementOnlyXml::Attributes& attributes)
    {
        HeaderLayout::Column column;
        bool hasId = false;

        for (auto& a : attributes)
        {
            // The comma expression stores the id and records that one was seen.
            if (a.name == "id" && Numbers::isInt (a.rawValue))
                column.id = Numbers::readInt (a.rawValue), hasId = true;
            else if (a.name == "visible" && Numbers::isFlag (a.rawValue))
                column.visible = a.rawValue == "1";
            else if (a.name == "width" && Numbers::isInt (a.rawValue))
                column.width = Numbers::readInt (a.rawValue);
            else
                return false;
        }

        // A column is known by its id; the same id twice would move one column twice.
        if (! hasId || column.id < 1 || ! ids.insert (column.id).second)
            return false;

        layout.columns.push_back (column);
        return true;
    }

    HeaderLayout& layout;
    // Ids of the columns accepted so far, used to refuse a duplicate.
    std::set<int> ids;
};
} // namespace

std::optional<HeaderLayout> HeaderLayout::fromString (const juce::String& text)
{
    HeaderLayout layout;
    LayoutReader reader (layout);

    if (! ElementOnlyXml::read (text, reader))
        return std::nullopt;

    return layout;
}

juce::String HeaderLayout::toString() const
{
    // A stream, not a string: a string re-measures itself at every append.
    juce::MemoryOutputStream text;
    text << "<TABLELAYOUT";

    // An unset optional writes no attribute.
    if (sortedColumnId)
        text << " sortedCol=\"" << *sortedColumnId << "\"";

    if (sortForwards)
        text << " sortForwards=\"" << (*sortForwards ? 1 : 0) << "\"";

    if (columns.empty())
    {
        text << "/>";
        return text.toString();
    }

    text << ">";

    // Columns keep their vector order, and each one writes all three attributes.
    for (auto& c : columns)
        text << "<COLUMN id=\"" << c.id << "\" visible=\"" << (c.visible ? 1 : 0) << "\" width=\"" << c.width << "\"/>";

    text << "</TABLELAYOUT>";
    return text.toString();
}
