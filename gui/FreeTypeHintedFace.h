#pragma once

#include "FreeTypeFace.h"

namespace Gui
{

/** An embedded font for one font height: FreeType scales its outlines to that height and
    grid-fits them with its auto-hinter, so small text stays crisp. Serves that exact height only.
*/
class FreeTypeHintedFace : public FreeTypeFace
{
public:
    FreeTypeHintedFace (float hintedHeight, const void* data, int size);
    ~FreeTypeHintedFace() override;

    bool isSuitableForFont (const juce::Font&) const override;
    bool isHinted() const override { return true; }

    /** The FreeType character size, in 26.6 pixels, used for a font height. */
    static FT_F26Dot6 getCharacterSizeForHeight (float fontHeight) noexcept;

    float getHintedHeight() const noexcept { return hintedHeight; }

protected:
    void initialiseScaling() override;

private:
    float hintedHeight = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FreeTypeHintedFace)
};

} // namespace Gui
