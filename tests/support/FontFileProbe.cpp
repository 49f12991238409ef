/*
 * Opens one in-memory font with a FreeType library of the probe's own and selects its Unicode
 * charmap. Metrics are then read either unscaled, in font units, or after a character size has
 * been set, with chosen load flags. The static list pairs each embedded font with its family, full
 * name and flags.
 */
#include "FontFileProbe.h"

#include FT_OUTLINE_H

#include <TarnwickBinaryData.h>
#include <stdexcept>

const std::vector<FontFileProbe::File>& FontFileProbe::embeddedFiles()
{
    static const std::vector<File> files {
        { "RussoOne-Regular.ttf", TarnwickBinaryData::RussoOneRegular_ttf, TarnwickBinaryData::RussoOneRegular_ttfSize, "Russo One", "Russo One Regular", 0 },
        { "OpenSans-Regular.ttf", TarnwickBinaryData::OpenSansRegular_ttf, TarnwickBinaryData::OpenSansRegular_ttfSize, "Open Sans", "Open Sans Regular", 0 },
        { "OpenSans-Bold.ttf", TarnwickBinaryData::OpenSansBold_ttf, TarnwickBinaryData::OpenSansBold_ttfSize, "Open Sans", "Open Sans Bold", 1 },
        { "OpenSans-Italic.ttf", TarnwickBinaryData::OpenSansItalic_ttf, TarnwickBinaryData::OpenSansItalic_ttfSize, "Open Sans", "Open Sans Italic", 2 },
    };

    return files;
}

FontFileProbe::FontFileProbe (const void* data, int size)
{
    if (FT_Init_FreeType (&library) != 0)
        throw std::runtime_error ("FreeType did not start");

    // The face reads the bytes in place, so the data must outlive the probe. A failed open
    // releases the library here, because the destructor does not run after a constructor throws.
    if (FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), size, 0, &ftFace) != 0)
    {
        FT_Done_FreeType (library);
        throw std::runtime_error ("FreeType cannot open the font");
    }

    FT_Select_Charmap (ftFace, FT_ENCODING_UNICODE);
}

FontFileProbe::~FontFileProbe()
{
    FT_Done_Face (ftFace);
    FT_Done_FreeType (library);
}

long FontFileProbe::advanceInFontUnits (juce::juce_wchar c) const
{
    // FT_LOAD_NO_SCALE leaves the metrics in font units, so horiAdvance compares directly with
    // unitsPerEm; for example, 1229 at 2048 units per em is 0.6 em.
    if (FT_Load_Char (ftFace, (FT_ULong) c, FT_LOAD_NO_SCALE) != 0)
        throw std::runtime_error ("cannot load glyph");

    return ftFace->glyph->metrics.horiAdvance;
}

FT_BBox FontFileProbe::controlBoxInFontUnits (juce::juce_wchar c) const
{
    if (FT_Load_Char (ftFace, (FT_ULong) c, FT_LOAD_NO_SCALE) != 0)
        throw std::runtime_error ("cannot load glyph");

    FT_BBox box {};
    FT_Outline_Get_CBox (&ftFace->glyph->outline, &box);
    return box;
}

long FontFileProbe::hintedAdvance (juce::juce_wchar c, FT_F26Dot6 charSize, FT_Int32 loadFlags) const
{
    // charSize is in 26.6 fixed point, and zero resolutions mean 72 dpi, so 12 * 64 gives a
    // 12-pixel em. The size stays set on the face for any later call.
    FT_Set_Char_Size (ftFace, 0, charSize, 0, 0);

    if (FT_Load_Char (ftFace, (FT_ULong) c, loadFlags) != 0)
        throw std::runtime_error ("cannot load glyph");

    return ftFace->glyph->metrics.horiAdvance;
}
