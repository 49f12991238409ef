#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Gui
{

/** Entry points to the registry of embedded font files. */
class FreeTypeFaces
{
public:
    /** Registers a TrueType file held in memory; the data must stay valid for the program's life.
        Fonts between the two heights, both included, get hinted typefaces.
    */
    static void addFaceFromMemory (float minHintedHeight, float maxHintedHeight, const void* fontData, int fontDataSize);

    /** A new typeface for the font, or an empty pointer when no registered face matches. */
    static juce::Typeface::Ptr createTypefaceForFont (const juce::Font& font);

private:
    FreeTypeFaces() = delete;
};

} // namespace Gui
