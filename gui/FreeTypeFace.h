#pragma once

#include "FreeTypeLibrary.h"

#include <juce_graphics/juce_graphics.h>

#include FT_OUTLINE_H

namespace Gui
{

/** An embedded TrueType font turned into framework glyphs through FreeType, unhinted: outlines
    come in font units and one typeface serves every height outside the hinted range.
    Glyphs are converted on first use; kerning pairs are read when the face is opened.
*/
class FreeTypeFace : public juce::CustomTypeface
{
public:
    /** Opens its own FreeType face on the data, which must outlive the typeface. */
    FreeTypeFace (float minHintedHeight, float maxHintedHeight, const void* data, int size);
    ~FreeTypeFace() override;

    bool isSuitableForFont (const juce::Font&) const override;
    float getHeightToPointsFactor() const override;
    bool isHinted() const override { return false; }
    bool loadGlyphIfPossible (juce::juce_wchar character) override;

    /** Walks a FreeType outline into a path, contour by contour, the way FT_Outline_Decompose
        does. Returns false for a malformed outline (a contour starting on a cubic control point,
        a lone cubic control point, a conic followed by a cubic control point).
    */
    static bool convertOutlineToPath (juce::Path& destination, const FT_Outline& outline);

    bool isOpen() const noexcept { return face != nullptr; }
    FT_Face getFace() const noexcept { return face; }
    float getGlyphScale() const noexcept { return glyphScale; }
    float getKerningScale() const noexcept { return kerningScale; }
    FT_Kerning_Mode getKerningMode() const noexcept { return kerningMode; }
    FT_Int32 getLoadFlags() const noexcept { return loadFlags; }

protected:
    /** For subclasses that open the face themselves once their own state is set. */
    explicit FreeTypeFace (FreeTypeLibrary::Ptr libraryToUse);

    bool openFace (const void* data, int size);
    void closeFace();

    virtual void initialiseScaling();
    void setScaling (float newGlyphScale, FT_Int32 newLoadFlags, float newKerningScale, FT_Kerning_Mode newKerningMode);

private:
    void setCharacteristicsFromFace();
    void buildKerningTable();
    FT_Error addKerningPairsForGlyph (unsigned int glyphIndex, juce::juce_wchar character);

    FreeTypeLibrary::Ptr library;
    float minHintedHeight = 0.0f, maxHintedHeight = 0.0f;
    float glyphScale = 0.0f;
    float kerningScale = 1.0f;
    FT_Kerning_Mode kerningMode = FT_KERNING_DEFAULT;
    FT_Face face = nullptr;
    FT_Int32 loadFlags = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FreeTypeFace)
};

} // namespace Gui
