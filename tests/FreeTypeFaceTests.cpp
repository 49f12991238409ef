/*
 * Tests two FreeType-backed typefaces: an unhinted face that serves heights outside a range, and a
 * hinted face built for one height. Each expected scale, outline bound and advance is computed
 * from FontFileProbe, which reads the same embedded file independently, so the face's arithmetic
 * is checked against the font's own tables. Other tests cover the range of heights each face
 * accepts, glyphs missing from the font, data that does not open, and outline-to-path conversion
 * on hand-built FreeType outlines. Every face is created with new and held by a
 * ReferenceCountedObjectPtr.
 */
#include "gui/FreeTypeFace.h"
#include "gui/FreeTypeHintedFace.h"
#include "support/FontFileProbe.h"
#include "support/TinyTrueTypeFont.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using Gui::FreeTypeFace;
using Gui::FreeTypeHintedFace;

namespace
{
// Relies on the order of FontFileProbe's list: the second entry is the face whose metrics
// OpenSansRegularMetricsMatchTheShippedFile pins down.
const FontFileProbe::File& openSansRegular() { return FontFileProbe::embeddedFiles()[1]; }

juce::Font fontOfHeight (float height)
{
    // The constructor clamps heights, so NaN and tiny values are set as they are.
    return juce::Font (height);
}
} // namespace

TEST (FreeTypeFace, UnhintedScalingComesFromTheFontsBoundingBoxAndEm)
{
    for (const auto& file : FontFileProbe::embeddedFiles())
    {
        SCOPED_TRACE (file.resourceName);
        const FontFileProbe probe (file);
        const auto box = (float) (probe.yMax() - probe.yMin());
        // For a face with 2048 units per em and a box of 2432 units, k = 2048 / 2432 × 1.0059625 ≈
        // 0.8471, so the height-to-points factor is about 1.1805.
        const auto k = (float) probe.unitsPerEm() / box * 1.0059625f;

        const juce::ReferenceCountedObjectPtr<FreeTypeFace> face (new FreeTypeFace (5.0f, 20.0f, file.data, file.size));
        ASSERT_TRUE (face->isOpen());

        // Ascent and descent come from the bounding box, not the em, so they always add up to 1.
        EXPECT_FLOAT_EQ (face->getAscent(), (float) probe.yMax() / box);
        EXPECT_FLOAT_EQ (face->getDescent(), 1.0f - (float) probe.yMax() / box);
        EXPECT_FLOAT_EQ (face->getHeightToPointsFactor(), 1.0f / k);
        EXPECT_FLOAT_EQ (face->getGlyphScale(), k / (float) probe.unitsPerEm());
        // Kerning is scaled by the ascender-to-descender span, not the em used for outlines.
        EXPECT_FLOAT_EQ (face->getKerningScale(), k / (float) (probe.ascender() - probe.descender()));
        // FT_LOAD_NO_SCALE keeps outlines in font units, which is why getGlyphScale converts from
        // font units rather than from pixels.
        EXPECT_EQ (face->getLoadFlags(), FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP);
        EXPECT_EQ (face->getKerningMode(), FT_KERNING_UNSCALED);
        EXPECT_FALSE (face->isHinted());
        EXPECT_EQ (face->getName(), file.family);
        EXPECT_EQ (face->getStyle(), file.flags == 1 ? "Bold" : (file.flags == 2 ? "Italic" : "Regular"));
    }
}

TEST (FreeTypeFace, OpenSansRegularMetricsMatchTheShippedFile)
{
    // Read once from the file with FreeType: 2048 units per em, bounding box -496 to 1936.
    const juce::ReferenceCountedObjectPtr<FreeTypeFace> face (new FreeTypeFace (5.0f, 20.0f, openSansRegular().data, openSansRegular().size));
    // 1936 / 2432 ≈ 0.7961; the box is 1936 − (−496) = 2432 units.
    EXPECT_NEAR (face->getAscent(), 1936.0 / 2432.0, 1.0e-6);
    EXPECT_NEAR (face->getHeightToPointsFactor(), 2432.0 / 2048.0 / 1.0059625, 1.0e-6);
    EXPECT_NEAR (face->getGlyphScale(), 1.0059625 / 2432.0, 1.0e-9);
}

TEST (FreeTypeHintedFace, CharacterSizeIsEightyFivePointFourPercentOfTheHeightIn26Dot6)
{
    // Expected sizes are round(height × 0.854 × 64): at 12, 655.87 becomes 656, and at 5, 273.28
    // becomes 273.
    const struct
    {
        float height;
        FT_F26Dot6 size;
    } cases[] = { { 5.0f, 273 }, { 12.0f, 656 }, { 14.0f, 765 }, { 20.0f, 1093 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        EXPECT_EQ (FreeTypeHintedFace::getCharacterSizeForHeight (c.height), c.size);

        const juce::ReferenceCountedObjectPtr<FreeTypeHintedFace> face (new FreeTypeHintedFace (c.height, openSansRegular().data, openSansRegular().size));
        ASSERT_TRUE (face->isOpen());
        // The pixel size is the 26.6 size rounded to whole pixels: (656 + 32) >> 6 = 10 pixels per
        // em at height 12.
        EXPECT_EQ (face->getFace()->size->metrics.y_ppem, (c.size + 32) >> 6);
        // Hinted outlines come in 1/64 pixel at this height, so dividing by 64 × height turns them
        // into fractions of the font height.
        EXPECT_NEAR (face->getGlyphScale(), 1.0 / (64.0 * c.height), 1.0e-9);
        // With FT_KERNING_DEFAULT, kerning also comes in 26.6 pixels, so it shares the glyph
        // scale.
        EXPECT_EQ (face->getKerningScale(), face->getGlyphScale());
        EXPECT_EQ (face->getLoadFlags(), FT_LOAD_NO_BITMAP | FT_LOAD_FORCE_AUTOHINT);
        EXPECT_EQ (face->getKerningMode(), FT_KERNING_DEFAULT);
        EXPECT_TRUE (face->isHinted());
    }
}

TEST (FreeTypeHintedFace, MetricsAreThoseOfTheUnhintedFace)
{
    const juce::ReferenceCountedObjectPtr<FreeTypeFace> plain (new FreeTypeFace (5.0f, 20.0f, openSansRegular().data, openSansRegular().size));
    const juce::ReferenceCountedObjectPtr<FreeTypeHintedFace> hinted (new FreeTypeHintedFace (14.0f, openSansRegular().data, openSansRegular().size));
    // Exact equality: a hinted face at 14 must report the same vertical metrics as the unhinted
    // face, whatever its own height.
    EXPECT_EQ (hinted->getAscent(), plain->getAscent());
    EXPECT_EQ (hinted->getHeightToPointsFactor(), plain->getHeightToPointsFactor());
}

TEST (FreeTypeFace, UnhintedTypefaceServesOnlyHeightsOutsideTheHintedRange)
{
    const juce::ReferenceCountedObjectPtr<FreeTypeFace> face (new FreeTypeFace (5.0f, 20.0f, openSansRegular().data, openSansRegular().size));

    const struct
    {
        float height;
        // The unhinted face rejects the closed range 5 to 20, where hinted faces take over. Just
        // outside it, 4.9 and 20.001 are accepted, and NaN is never accepted.
        bool suitable;
    } cases[] = { { 24.0f, true }, { 30.0f, true }, { 0.5f, true }, { 4.9f, true }, { 5.0f, false }, { 12.0f, false }, { 20.0f, false }, { 20.001f, true }, { std::numeric_limits<float>::quiet_NaN(), false } };

    for (const auto& c : cases)
        EXPECT_EQ (face->isSuitableForFont (fontOfHeight (c.height)), c.suitable) << c.height;
}

TEST (FreeTypeHintedFace, ServesExactlyItsOwnHeight)
{
    const juce::ReferenceCountedObjectPtr<FreeTypeHintedFace> face (new FreeTypeHintedFace (12.0f, openSansRegular().data, openSansRegular().size));

    EXPECT_TRUE (face->isSuitableForFont (fontOfHeight (12.0f)));
    // There is no tolerance: heights 0.0001 away from the face's own height are refused.
    EXPECT_FALSE (face->isSuitableForFont (fontOfHeight (12.0001f)));
    EXPECT_FALSE (face->isSuitableForFont (fontOfHeight (11.9999f)));
    EXPECT_FALSE (face->isSuitableForFont (fontOfHeight (24.0f)));
}

TEST (FreeTypeFace, MappedCharactersLoadAsFlippedScaledOutlinesWithTheirAdvance)
{
    for (const auto& file : FontFileProbe::embeddedFiles())
    {
        SCOPED_TRACE (file.resourceName);
        const FontFileProbe probe (file);
        const juce::ReferenceCountedObjectPtr<FreeTypeFace> face (new FreeTypeFace (5.0f, 20.0f, file.data, file.size));
        const auto scale = face->getGlyphScale();

        // Checks a capital, a letter with a descender and two non-ASCII code points in every
        // embedded face.
        for (auto c : { (juce::juce_wchar) 'A', (juce::juce_wchar) 'g', (juce::juce_wchar) 0xe9, (juce::juce_wchar) 0x20ac })
        {
            SCOPED_TRACE ((int) c);
            juce::Path outline;
            ASSERT_TRUE (face->getOutlineForGlyph ((int) c, outline));

            // The path's bounds include the quadratic control points, like FreeType's control box.
            const auto box = probe.controlBoxInFontUnits (c);
            const auto bounds = outline.getBounds();
            EXPECT_NEAR (bounds.getX(), (float) box.xMin * scale, 1.0e-5);
            EXPECT_NEAR (bounds.getRight(), (float) box.xMax * scale, 1.0e-5);
            // FreeType's y axis points up and the path's points down, so the top of the path is
            // −yMax scaled.
            EXPECT_NEAR (bounds.getY(), (float) -box.yMax * scale, 1.0e-5);
            EXPECT_NEAR (bounds.getBottom(), (float) -box.yMin * scale, 1.0e-5);

            // A single-character string's width is the glyph's advance width, in the same scale as
            // its outline.
            EXPECT_FLOAT_EQ (face->getStringWidth (juce::String::charToString (c)), (float) probe.advanceInFontUnits (c) * scale);
        }
    }
}

TEST (FreeTypeFace, SpaceLoadsAsAnEmptyGlyphWithItsAdvance)
{
    const FontFileProbe probe (openSansRegular());
    const juce::ReferenceCountedObjectPtr<FreeTypeFace> face (new FreeTypeFace (5.0f, 20.0f, openSansRegular().data, openSansRegular().size));

    // A space has a glyph but no contours: it loads, yields an empty path and still advances the
    // pen.
    EXPECT_TRUE (face->loadGlyphIfPossible (' '));
    juce::Path outline;
    EXPECT_TRUE (face->getOutlineForGlyph (' ', outline));
    EXPECT_TRUE (outline.isEmpty());
    EXPECT_FLOAT_EQ (face->getStringWidth (" "), (float) probe.advanceInFontUnits (' ') * face->getGlyphScale());
    EXPECT_GT (face->getStringWidth (" "), 0.0f);
}

TEST (FreeTypeFace, UnmappedCharactersDoNotLoad)
{
    const juce::ReferenceCountedObjectPtr<FreeTypeFace> face (new FreeTypeFace (5.0f, 20.0f, openSansRegular().data, openSansRegular().size));

    // Cyrillic and CJK lie outside the shipped subset; 0 maps to no glyph.
    for (auto c : { (juce::juce_wchar) 0x0416, (juce::juce_wchar) 0x4e2d, (juce::juce_wchar) 0 })
        EXPECT_FALSE (face->loadGlyphIfPossible (c)) << (int) c;
}

TEST (FreeTypeHintedFace, GlyphsComeGridFittedInPixelUnits)
{
    const FontFileProbe probe (openSansRegular());

    for (auto height : { 5.0f, 9.0f, 14.0f, 20.0f })
    {
        SCOPED_TRACE (height);
        const juce::ReferenceCountedObjectPtr<FreeTypeHintedFace> face (new FreeTypeHintedFace (height, openSansRegular().data, openSansRegular().size));

        for (auto c : { (juce::juce_wchar) 'H', (juce::juce_wchar) 'o', (juce::juce_wchar) 'm' })
        {
            // The probe loads the glyph itself with the same character size and load flags, giving
            // a reference advance in 26.6 units.
            const auto advance = probe.hintedAdvance (c, FreeTypeHintedFace::getCharacterSizeForHeight (height), FT_LOAD_NO_BITMAP | FT_LOAD_FORCE_AUTOHINT);
            const auto width = face->getStringWidth (juce::String::charToString (c));
            EXPECT_FLOAT_EQ (width, (float) advance * face->getGlyphScale());

            // The auto-hinter rounds advances to whole pixels.
            const auto pixels = width * height;
            // Converting back to pixels: an advance of 640/64 = 10 px at height 14 has width
            // 10/14, and 10/14 × 14 returns 10.
            EXPECT_NEAR (pixels, std::round (pixels), 1.0e-3);

            // Outline coordinates scaled back by the height are in 1/64 pixel steps.
            juce::Path outline;
            ASSERT_TRUE (face->getOutlineForGlyph ((int) c, outline));
            // Multiplying by height and 64 restores 26.6 units. The 0.02 tolerance covers float
            // rounding only, not a step of a whole 1/64 pixel.
            const auto top = outline.getBounds().getY() * height * 64.0f;
            EXPECT_NEAR (top, std::round (top), 2.0e-2);
        }
    }
}

TEST (FreeTypeFace, EmbeddedFontsCarryNoKerningPairs)
{
    for (const auto& file : FontFileProbe::embeddedFiles())
    {
        SCOPED_TRACE (file.resourceName);
        const FontFileProbe probe (file);
        // With no kerning table, every pair below must measure exactly as wide as its two
        // characters apart.
        EXPECT_FALSE (FT_HAS_KERNING (probe.face()));

        const juce::ReferenceCountedObjectPtr<FreeTypeFace> face (new FreeTypeFace (5.0f, 20.0f, file.data, file.size));
        const juce::String pairs[] = { "AV", "To", "LT", "Ye" };

        for (const auto& pair : pairs)
            EXPECT_FLOAT_EQ (face->getStringWidth (pair), face->getStringWidth (pair.substring (0, 1)) + face->getStringWidth (pair.substring (1)));
    }
}

TEST (FreeTypeFace, AFaceThatDoesNotOpenLoadsNoGlyphs)
{
    // 2048 cleared bytes that FreeType cannot read as a font.
    const juce::HeapBlock<char> garbage (2048, true);

    const juce::ReferenceCountedObjectPtr<FreeTypeFace> fromNull (new FreeTypeFace (5.0f, 20.0f, nullptr, 0));
    const juce::ReferenceCountedObjectPtr<FreeTypeFace> fromGarbage (new FreeTypeFace (5.0f, 20.0f, garbage.get(), 2048));
    const juce::ReferenceCountedObjectPtr<FreeTypeHintedFace> hinted (new FreeTypeHintedFace (12.0f, garbage.get(), 2048));

    // The hinted face goes through its base-class pointer, so all three faces share one check.
    for (auto* face : { fromNull.get(), fromGarbage.get(), static_cast<FreeTypeFace*> (hinted.get()) })
    {
        EXPECT_FALSE (face->isOpen());
        EXPECT_FALSE (face->loadGlyphIfPossible ('A'));
        // A face that failed to open reports ascent 1 and height-to-points factor 1.
        EXPECT_EQ (face->getAscent(), 1.0f);
        EXPECT_EQ (face->getHeightToPointsFactor(), 1.0f);
    }
}

//==============================================================================
namespace
{
/** A hand-made outline of one or more contours. */
struct OutlineCase
{
    const char* name;
    // Coordinates in the same units the converted path is expected to carry.
    std::vector<FT_Vector> points;
    // FreeType curve tags, one per point.
    std::vector<char> tags;
    // Index of the last point of each contour, as in FT_Outline::contours.
    std::vector<short> contourEnds;
    // Whether convertOutlineToPath is expected to succeed.
    bool converts;
    const char* path; // the path's elements, when it converts
};

// Renders a path as one string of M, L, Q, C and Z elements with their coordinates, so each case
// compares against a single expected text.
juce::String describe (const juce::Path& path)
{
    juce::StringArray parts;
    auto xy = [] (float x, float y)
    { return juce::String (x) + " " + juce::String (y); };

    for (juce::Path::Iterator i (path); i.next();)
    {
        switch (i.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                parts.add ("M " + xy (i.x1, i.y1));
                break;
            case juce::Path::Iterator::lineTo:
                parts.add ("L " + xy (i.x1, i.y1));
                break;
            case juce::Path::Iterator::quadraticTo:
                parts.add ("Q " + xy (i.x1, i.y1) + " " + xy (i.x2, i.y2));
                break;
            case juce::Path::Iterator::cubicTo:
                parts.add ("C " + xy (i.x1, i.y1) + " " + xy (i.x2, i.y2) + " " + xy (i.x3, i.y3));
                break;
            case juce::Path::Iterator::closePath:
                parts.add ("Z");
                break;
        }
    }

    return parts.joinIntoString (" ");
}

constexpr char on = FT_CURVE_TAG_ON, conic = FT_CURVE_TAG_CONIC, cubic = FT_CURVE_TAG_CUBIC;
} // namespace

TEST (FreeTypeFace, OutlinesConvertContourByContourAsFreeTypeWalksThem)
{
    // Worked midpoint case: the first point (−3, 4) and last point (0, −1) are both conic, so the
    // start is their midpoint (−1.5, 1.5), truncated to (−1, 1). The conic pair (21, 5) and (10,
    // −4) likewise gives the implied on-curve point (15, 0).
    const OutlineCase cases[] = {
        { "on-curve points only give lines and a closed sub-path",
          { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } },
          { on, on, on, on },
          { 3 },
          true,
          "M 0 0 L 10 0 L 10 10 L 0 10 Z" },
        { "a conic first point with an on-curve last point starts at the last point",
          { { 5, -5 }, { 10, 0 }, { 10, 10 }, { 0, 0 } },
          { conic, on, on, on },
          { 3 },
          true,
          "M 0 0 Q 5 -5 10 0 L 10 10 Z" },
        { "conic first and last points start at their midpoint, truncated toward zero",
          { { -3, 4 }, { 10, 10 }, { 21, 5 }, { 10, -4 }, { 0, -1 } },
          { conic, on, conic, conic, conic },
          { 4 },
          true,
          "M -1 1 Q -3 4 10 10 Q 21 5 15 0 Q 10 -4 5 -2 Q 0 -1 -1 1" },
        { "a conic last point ends with a quadratic back to the start and no close",
          { { 0, 0 }, { 10, 0 }, { 10, 10 } },
          { on, on, conic },
          { 2 },
          true,
          "M 0 0 L 10 0 Q 10 10 0 0" },
        { "two cubic control points make a cubic",
          { { 0, 0 }, { 3, 8 }, { 7, 8 }, { 10, 0 } },
          { on, cubic, cubic, on },
          { 3 },
          true,
          "M 0 0 C 3 8 7 8 10 0 Z" },
        { "a cubic pair at the end curves back to the start",
          { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } },
          { on, on, cubic, cubic },
          { 3 },
          true,
          "M 0 0 L 10 0 C 10 10 0 10 0 0" },
        { "tag 3 counts as on-curve for a first point",
          { { 1, 1 }, { 10, 0 } },
          { 3, on },
          { 1 },
          true,
          "M 1 1 L 10 0 Z" },
        { "each contour is its own sub-path",
          { { 0, 0 }, { 4, 0 }, { 4, 4 }, { 10, 10 }, { 12, 10 }, { 12, 12 } },
          { on, on, on, on, on, on },
          { 2, 5 },
          true,
          "M 0 0 L 4 0 L 4 4 Z M 10 10 L 12 10 L 12 12 Z" },
        { "an outline without contours is an empty path", {}, {}, {}, true, "" },
        { "a contour starting with a cubic control point fails",
          { { 0, 0 }, { 10, 0 }, { 10, 10 } },
          { cubic, on, on },
          { 2 },
          false,
          nullptr },
        { "a lone cubic control point fails",
          { { 0, 0 }, { 10, 0 }, { 10, 10 } },
          { on, cubic, on },
          { 2 },
          false,
          nullptr },
        { "a conic control point followed by a cubic one fails",
          { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } },
          { on, conic, cubic, cubic },
          { 3 },
          false,
          nullptr },
        { "contour ends beyond the points fail",
          { { 0, 0 }, { 10, 0 } },
          { on, on },
          { 5 },
          false,
          nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Copied because FT_Outline holds non-const pointers, while each case is const.
        auto points = c.points;
        auto tags = c.tags;
        auto ends = c.contourEnds;

        // Value-initialised so that fields not set below, such as the flags, are zero.
        FT_Outline outline {};
        outline.n_points = (short) points.size();
        outline.n_contours = (short) ends.size();
        outline.points = points.data();
        outline.tags = tags.data();
        outline.contours = ends.data();

        juce::Path path;
        // Malformed outlines must return false. These include a contour that starts on a cubic
        // control point, a lone cubic point, a conic point followed by a cubic one, and contour
        // ends past the last point.
        EXPECT_EQ (FreeTypeFace::convertOutlineToPath (path, outline), c.converts);

        // After a failed conversion the path's content is not checked.
        if (c.converts)
        {
            EXPECT_EQ (describe (path), c.path);
        }
    }
}
