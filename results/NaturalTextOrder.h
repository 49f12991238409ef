#pragma once

#include <juce_core/juce_core.h>

/** The order in which people read names with numbers in them ("Input 2" before "Input 10"):
    the order of the framework's juce::String::compareNatural, case ignored, for every text of
    well-formed UTF-8, in time linear in the texts' lengths.

    The framework reads a run of digits again from each of its digits, so two long equal runs take
    time that grows with the square of their length; here each run is read once. For bytes that
    are not UTF-8 the framework is no consistent order (a character that decodes as 0 ends one
    comparison and not another) and may read past the end of the text. Here every character is
    decoded as the framework decodes it, a character that decodes as 0 ends the text, and no byte
    past the end is read: a strict weak order on any text, as a sort needs.
*/
struct NaturalTextOrder
{
    /** Negative, zero or positive as a sorts before, together with or after b. */
    static int compare (const juce::String& a, const juce::String& b) noexcept;

    static bool lessThan (const juce::String& a, const juce::String& b) noexcept { return compare (a, b) < 0; }
};
