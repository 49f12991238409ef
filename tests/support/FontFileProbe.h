#pragma once

#include <juce_graphics/juce_graphics.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

/** Opens a font file with a FreeType library of its own, so tests compute their expected values
    straight from the shipped files, independently of the code under test.
*/
class FontFileProbe
{
public:
    struct File
    {
        const char* resourceName;
        const void* data;
        int size;
        const char* family;
        const char* fullName;
        int flags;
    };

    /** The embedded font files in the order the program registers them. */
    static const std::vector<File>& embeddedFiles();

    FontFileProbe (const void* data, int size);
    explicit FontFileProbe (const File& file)
        : FontFileProbe (file.data, file.size) {}
    ~FontFileProbe();

    FT_Face face() const noexcept { return ftFace; }

    int unitsPerEm() const noexcept { return ftFace->units_per_EM; }
    int yMin() const noexcept { return (int) ftFace->bbox.yMin; }
    int yMax() const noexcept { return (int) ftFace->bbox.yMax; }
    int ascender() const noexcept { return ftFace->ascender; }
    int descender() const noexcept { return ftFace->descender; }

    /** Unscaled advance of a character, in font units. */
    long advanceInFontUnits (juce::juce_wchar c) const;

    /** The outline's control box of a character, in font units (y up). */
    FT_BBox controlBoxInFontUnits (juce::juce_wchar c) const;

    /** The advance FreeType gives a character with the given load flags after FT_Set_Char_Size. */
    long hintedAdvance (juce::juce_wchar c, FT_F26Dot6 charSize, FT_Int32 loadFlags) const;

private:
    FT_Library library = nullptr;
    FT_Face ftFace = nullptr;

    JUCE_DECLARE_NON_COPYABLE (FontFileProbe)
};
