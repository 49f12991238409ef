/*
 * Builds a juce::CustomTypeface from a font file held in memory, using FreeType. Opening a face
 * picks a character map, sets the scale from font units to font heights, and copies the family
 * name, ascent and style. It also gathers kerning for every pair of mapped characters. Glyphs are
 * added one at a time by loadGlyphIfPossible, which loads an unscaled outline, turns its contours
 * into a Path, then scales and flips it. The face handle depends on the shared library reference,
 * so the face is closed before that reference is dropped.
 */
#include "FreeTypeFace.h"

#include FT_TRUETYPE_TABLES_H

namespace Gui
{

namespace
{
    // The font's whole bounding box becomes a little more than one font height.
    constexpr float boundingBoxToHeight = 1.0059625f;

    // Coordinates stay in raw font units; scaling is applied to the finished path.
    juce::Point<float> toPoint (const FT_Vector& v) noexcept
    {
        return { (float) v.x, (float) v.y };
    }
} // namespace

// If opening fails before a face exists, face stays null and getHeightToPointsFactor falls back to
// the base class.
FreeTypeFace::FreeTypeFace (float minHeight, float maxHeight, const void* data, int size)
    : minHintedHeight (minHeight)
    , maxHintedHeight (maxHeight)
{
    library = FreeTypeLibrary::getInstance();
    openFace (data, size);
}

// Opens no face; only the library reference is kept.
FreeTypeFace::FreeTypeFace (FreeTypeLibrary::Ptr libraryToUse)
    : library (std::move (libraryToUse))
{
}

FreeTypeFace::~FreeTypeFace()
{
    // The face must be closed before the library reference goes.
    closeFace();
    library = nullptr;
}

// Any earlier face is closed first, so calling this again replaces it. With FT_OPEN_MEMORY,
// FreeType reads the caller's buffer in place, so the data must outlive the face.
bool FreeTypeFace::openFace (const void* data, int size)
{
    closeFace();

    if (data == nullptr || library == nullptr)
        return false;

    FT_Open_Args args {};
    args.flags = FT_OPEN_MEMORY;
    args.memory_base = static_cast<const FT_Byte*> (data);
    args.memory_size = (FT_Long) size;
    args.stream = nullptr;

    // Resetting face to null keeps closeFace from calling FT_Done_Face on a face that never
    // opened.
    if (FT_Open_Face (library->getHandle(), &args, 0, &face) != 0)
    {
        face = nullptr;
        return false;
    }

    // When there is no Unicode map, the first map is used instead, unless it is format 14, the
    // variation-sequence table, which maps no characters by itself.
    if (FT_Select_Charmap (face, FT_ENCODING_UNICODE) != 0)
    {
        if (face->num_charmaps <= 0 || face->charmaps == nullptr)
            return false;

        auto* firstMap = face->charmaps[0];

        if (FT_Get_CMap_Format (firstMap) == 14)
            return false;

        face->charmap = firstMap;
    }

    initialiseScaling();
    setCharacteristicsFromFace();
    return true;
}

void FreeTypeFace::closeFace()
{
    clear();

    if (face != nullptr)
        FT_Done_Face (face);

    face = nullptr;
}

// Example: 2048 units per em and a bounding box 2500 units tall give k = 2048 / 2500 * 1.0059625 ≈
// 0.8241 and a glyph scale ≈ 0.0004024. The box then spans 2500 * 0.0004024 ≈ 1.006 font heights.
// FT_LOAD_NO_SCALE keeps outlines in font units to match.
void FreeTypeFace::initialiseScaling()
{
    const auto unitsPerEm = (float) face->units_per_EM;
    const auto k = unitsPerEm / (float) (face->bbox.yMax - face->bbox.yMin) * boundingBoxToHeight;

    setScaling ((1.0f / unitsPerEm) * k,
                FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP,
                k / (float) (face->ascender - face->descender),
                FT_KERNING_UNSCALED);
}

void FreeTypeFace::setScaling (float newGlyphScale, FT_Int32 newLoadFlags, float newKerningScale, FT_Kerning_Mode newKerningMode)
{
    glyphScale = newGlyphScale;
    loadFlags = newLoadFlags;
    kerningScale = newKerningScale;
    kerningMode = newKerningMode;
}

void FreeTypeFace::setCharacteristicsFromFace()
{
    // Ascent is the part of the box above the baseline: for yMax 2000 and yMin -500 it is 2000 /
    // 2500 = 0.8.
    const auto yMax = face->bbox.yMax;
    const auto yMin = face->bbox.yMin;

    setCharacteristics (FreeTypeLibrary::nameToString (face->family_name),
                        (float) yMax / (float) (yMax - yMin),
                        (face->style_flags & FT_STYLE_FLAG_BOLD) != 0,
                        (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0,
                        0);

    buildKerningTable();
}

void FreeTypeFace::buildKerningTable()
{
    FT_UInt glyphIndex = 0;

    // Walks every character in the selected map; a glyph index of 0 ends the walk.
    for (auto c = FT_Get_First_Char (face, &glyphIndex); glyphIndex != 0; c = FT_Get_Next_Char (face, c, &glyphIndex))
        addKerningPairsForGlyph (glyphIndex, (juce::juce_wchar) c);
}

// Tries every mapped right-hand character against this glyph, so the whole table costs the square
// of the character count. The first FreeType error stops this glyph's pairs. Only non-zero offsets
// are stored, scaled by kerningScale.
FT_Error FreeTypeFace::addKerningPairsForGlyph (unsigned int glyphIndex, juce::juce_wchar character)
{
    if (! FT_HAS_KERNING (face))
        return 0;

    FT_UInt rightIndex = 0;

    for (auto c = FT_Get_First_Char (face, &rightIndex); rightIndex != 0; c = FT_Get_Next_Char (face, c, &rightIndex))
    {
        FT_Vector kerning {};

        if (auto error = FT_Get_Kerning (face, glyphIndex, rightIndex, (FT_UInt) kerningMode, &kerning))
            return error;

        if (kerning.x != 0)
            addKerningPair (character, (juce::juce_wchar) c, (float) kerning.x * kerningScale);
    }

    return 0;
}

// True when the height is below 1 or outside the hinted range. With 5 and 20, a height of 12 gives
// false and 30 gives true.
bool FreeTypeFace::isSuitableForFont (const juce::Font& font) const
{
    const auto height = font.getHeight();
    return height < 1.0f || height > maxHintedHeight || height < minHintedHeight;
}

// The reciprocal of k from initialiseScaling, with the same bounding-box factor.
float FreeTypeFace::getHeightToPointsFactor() const
{
    if (face == nullptr)
        return juce::CustomTypeface::getHeightToPointsFactor();

    return 1.0f / ((float) face->units_per_EM / (float) (face->bbox.yMax - face->bbox.yMin) * boundingBoxToHeight);
}

// Index 0 is FreeType's missing glyph, so a character without a glyph is refused rather than drawn
// as that glyph.
bool FreeTypeFace::loadGlyphIfPossible (juce::juce_wchar character)
{
    if (face == nullptr || face->charmap == nullptr)
        return false;

    const auto glyphIndex = FT_Get_Char_Index (face, (FT_ULong) character);

    if (glyphIndex == 0)
        return false;

    if (FT_Load_Glyph (face, glyphIndex, loadFlags) != 0)
        return false;

    juce::Path path;

    if (! convertOutlineToPath (path, face->glyph->outline))
        return false;

    // FreeType's y axis points up, the framework's down.
    path.applyTransform (juce::AffineTransform::scale (glyphScale, -glyphScale));
    addGlyph (character, path, (float) face->glyph->metrics.horiAdvance * glyphScale);
    return true;
}

// outline.contours holds the index of each contour's last point, so contours run from first to
// last in turn. A false return can leave the subpaths already added in destination.
bool FreeTypeFace::convertOutlineToPath (juce::Path& destination, const FT_Outline& outline)
{
    const auto tagAt = [&outline] (int index)
    { return FT_CURVE_TAG (outline.tags[index]); };
    const auto pointAt = [&outline] (int index)
    { return outline.points[index]; };

    int first = 0;

    for (int n = 0; n < outline.n_contours; ++n)
    {
        const int last = outline.contours[n];

        // Contour ends must ascend and stay inside the point array.
        if (last < first || last >= outline.n_points)
            return false;

        int limit = last;
        int p = first;
        FT_Vector start = pointAt (first);

        const auto firstTag = tagAt (first);

        if (firstTag == FT_CURVE_TAG_CUBIC)
            return false;

        // A contour that opens on a conic control point starts at the last point when that point
        // is on the curve, and that point is then left out of the walk. Otherwise it starts
        // halfway between the first and last points, so (0,0) and (100,50) give (50,25).
        if (firstTag == FT_CURVE_TAG_CONIC)
        {
            const auto lastPoint = pointAt (last);

            if (tagAt (last) == FT_CURVE_TAG_ON)
            {
                start = lastPoint;
                --limit;
            }
            else
            {
                start.x = (start.x + lastPoint.x) / 2;
                start.y = (start.y + lastPoint.y) / 2;
            }

            // The first point is then visited as a control point.
            --p;
        }

        destination.startNewSubPath (toPoint (start));
        bool endedOnCurveToStart = false;

        // Stops at limit, or earlier once a curve has closed back to start.
        while (p < limit && ! endedOnCurveToStart)
        {
            ++p;
            const auto tag = tagAt (p);

            if (tag == FT_CURVE_TAG_ON)
            {
                destination.lineTo (toPoint (pointAt (p)));
                continue;
            }

            if (tag == FT_CURVE_TAG_CONIC)
            {
                auto control = pointAt (p);

                // Two conic controls in a row imply an on-curve point at their midpoint. When the
                // contour ends on a control point, the curve closes to start.
                for (;;)
                {
                    if (p < limit)
                    {
                        ++p;
                        const auto point = pointAt (p);
                        const auto nextTag = tagAt (p);

                        if (nextTag == FT_CURVE_TAG_ON)
                        {
                            destination.quadraticTo (toPoint (control), toPoint (point));
                            break;
                        }

                        if (nextTag != FT_CURVE_TAG_CONIC)
                            return false;

                        FT_Vector middle;
                        middle.x = (control.x + point.x) / 2;
                        middle.y = (control.y + point.y) / 2;
                        destination.quadraticTo (toPoint (control), toPoint (middle));
                        control = point;
                        continue;
                    }

                    destination.quadraticTo (toPoint (control), toPoint (start));
                    endedOnCurveToStart = true;
                    break;
                }

                continue;
            }

            // Cubic: two control points in a row.
            if (p + 1 > limit || tagAt (p + 1) != FT_CURVE_TAG_CUBIC)
                return false;

            const auto control1 = pointAt (p);
            const auto control2 = pointAt (p + 1);
            p += 2;

            if (p <= limit)
            {
                destination.cubicTo (toPoint (control1), toPoint (control2), toPoint (pointAt (p)));
                continue;
            }

            destination.cubicTo (toPoint (control1), toPoint (control2), toPoint (start));
            endedOnCurveToStart = true;
        }

        // Contours not closed by a curve get a straight line back to start.
        if (! endedOnCurveToStart)
            destination.closeSubPath();

        first = last + 1;
    }

    return true;
}

} // namespace Gui
