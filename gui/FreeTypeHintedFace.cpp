#include "FreeTypeHintedFace.h"

#include <functional>

namespace Gui
{

namespace
{
    // Pixels per em for one unit of font height, close to the em share of the embedded fonts'
    // bounding boxes, so hinted and unhinted text come out at nearly the same size.
    constexpr float pixelsPerFontHeight = 0.854f;
} // namespace

FreeTypeHintedFace::FreeTypeHintedFace (float height, const void* data, int size)
    : FreeTypeFace (FreeTypeLibrary::getInstance())
    , hintedHeight (height)
{
    // Opened here rather than in the base, so that our own scaling is the one that runs.
    openFace (data, size);
}

FreeTypeHintedFace::~FreeTypeHintedFace() = default;

bool FreeTypeHintedFace::isSuitableForFont (const juce::Font& font) const
{
    // Exact: each hinted height has a typeface of its own.
    return std::equal_to<float>() (font.getHeight(), hintedHeight);
}

FT_F26Dot6 FreeTypeHintedFace::getCharacterSizeForHeight (float fontHeight) noexcept
{
    const auto pixels = fontHeight * pixelsPerFontHeight;
    return (FT_F26Dot6) (pixels * 64.0f + 0.5f);
}

void FreeTypeHintedFace::initialiseScaling()
{
    const auto pixels = hintedHeight * pixelsPerFontHeight;
    FT_Set_Char_Size (getFace(), 0, getCharacterSizeForHeight (hintedHeight), 0, 0);

    // Maps 26.6 pixel units back to font heights.
    const auto scale = (pixels / hintedHeight) * (0.015625f / pixels);
    setScaling (scale, FT_LOAD_NO_BITMAP | FT_LOAD_FORCE_AUTOHINT, scale, FT_KERNING_DEFAULT);
}

} // namespace Gui
