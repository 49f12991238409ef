#pragma once

#include <juce_core/juce_core.h>

/** Builds a minimal TrueType file in memory: 1000 units per em, the square glyph 'A', the
    triangle 'V' and a legacy 'kern' table, which none of the embedded fonts has. Lets tests reach
    the kerning code with FreeType reading a real file.
*/
class TinyTrueTypeFont
{
public:
    static constexpr const char* familyName = "Tarnwick Kerning Test";
    static constexpr int unitsPerEm = 1000;
    static constexpr int kerningAV = -100;
    static constexpr int kerningVA = -50;

    /** macStyle bits: bold 1, italic 2. */
    static juce::MemoryBlock build (int macStyle = 0);
};
