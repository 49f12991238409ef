// The table header's layout: a layout read from a text, and the same layout held within the
// columns' width limits, is written as a text that reads back equal, and that the framework reads
// as the same columns.
#include "FuzzFolder.h"

#include "results/HeaderLayout.h"

#include <algorithm>

namespace
{
bool sameLayout (const HeaderLayout& a, const HeaderLayout& b)
{
    auto sameColumn = [] (const HeaderLayout::Column& x, const HeaderLayout::Column& y)
    { return x.id == y.id && x.visible == y.visible && x.width == y.width; };

    return a.sortedColumnId == b.sortedColumnId && a.sortForwards == b.sortForwards
           && std::equal (a.columns.begin(), a.columns.end(), b.columns.begin(), b.columns.end(), sameColumn);
}

void checkRoundTrip (const HeaderLayout& layout)
{
    const auto text = layout.toString();
    const auto readBack = HeaderLayout::fromString (text);

    if (! readBack)
        fuzzFailure ("written layout refused: " + text);

    if (! sameLayout (*readBack, layout) || readBack->toString() != text)
        fuzzFailure ("written layout read back as " + readBack->toString() + ", written as " + text);

    // As TableHeaderComponent::restoreFromString reads it.
    const auto xml = juce::parseXML (text);

    if (xml == nullptr || ! xml->hasTagName ("TABLELAYOUT") || xml->getNumChildElements() != (int) layout.columns.size())
        fuzzFailure ("the framework cannot read the written layout " + text);

    if (xml->getIntAttribute ("sortedCol") != layout.sortedColumnId.value_or (0)
        || xml->getBoolAttribute ("sortForwards", true) != layout.sortForwards.value_or (true))
        fuzzFailure ("the framework reads another sort from " + text);

    int i = 0;

    for (auto* c : xml->getChildIterator())
    {
        const auto& column = layout.columns[(size_t) i++];

        if (c->getIntAttribute ("id") != column.id || c->getBoolAttribute ("visible") != column.visible
            || c->getIntAttribute ("width") != column.width)
            fuzzFailure ("the framework reads another column from " + text);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The layout reaches the reader as an attribute's decoded text: valid UTF-8.
    if (! juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (data), (int) size))
        return 0;

    const auto layout = HeaderLayout::fromString (juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size));

    if (! layout)
        return 0;

    checkRoundTrip (*layout);

    // As the table restores it: widths within a column's limits (50 to 400 px, or a starting
    // width below 50, at least 1), the starting width taken here from the width's low bits.
    auto limited = *layout;

    for (auto& c : limited.columns)
        c.width = juce::jlimit (juce::jmin (1 + (c.width & 63), 50), 400, c.width);

    checkRoundTrip (limited);
    return 0;
}
