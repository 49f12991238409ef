#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Gui
{

/** The embedded families. */
static constexpr const char* openSansFamily = "Open Sans";
static constexpr const char* russoOneFamily = "Russo One";

/** The smallest and largest font heights drawn with hinted embedded typefaces. */
static constexpr float minHintedFontHeight = 5.0f;
static constexpr float maxHintedFontHeight = 20.0f;

/** The embedded Open Sans face of the font's bold and italic flags, at the font's height. */
juce::Typeface::Ptr createOpenSansTypeface (const juce::Font& font);

/** Russo One for a font of that name, Open Sans for every other name. */
juce::Typeface::Ptr createEmbeddedTypeface (const juce::Font& font);

/** The embedded Russo One face of the font's bold and italic flags. */
juce::Typeface::Ptr createRussoOneTypeface (const juce::Font& font);

/** True for the fonts that have an embedded face: "Open Sans" plain, bold or italic, and
    "Russo One" plain.
*/
bool isEmbeddedFont (const juce::Font& font);

/** Registers the four embedded font files with the typeface registry. */
void registerEmbeddedFonts();

} // namespace Gui
