/*
 * Maps fonts onto typefaces built from the embedded font files. registerEmbeddedFonts hands the
 * four files to FreeTypeFaces, each with the same hinted height range. The create functions rename
 * a copy of the font to the chosen family and ask the FreeTypeFacesImplementation instance for a
 * typeface. isEmbeddedFont reports which name and style-flag combinations have a face.
 */
#include "EmbeddedFonts.h"

#include "FreeTypeFaces.h"
#include "FreeTypeFacesImplementation.h"

#include <TarnwickBinaryData.h>

namespace Gui
{

namespace
{
    // Renaming a copy leaves the caller's font untouched. When no registry instance exists, the
    // result is a null pointer.
    juce::Typeface::Ptr createForFamily (const juce::Font& font, const char* family)
    {
        juce::Font copy (font);
        copy.setTypefaceName (family);

        if (auto* registry = FreeTypeFacesImplementation::getInstance())
            return registry->createTypefaceForFont (copy);

        return {};
    }
} // namespace

juce::Typeface::Ptr createOpenSansTypeface (const juce::Font& font)
{
    return createForFamily (font, openSansFamily);
}

juce::Typeface::Ptr createEmbeddedTypeface (const juce::Font& font)
{
    // Any other name, including an empty one, falls through to Open Sans.
    if (font.getTypefaceName() == russoOneFamily)
        return createForFamily (font, russoOneFamily);

    return createOpenSansTypeface (font);
}

juce::Typeface::Ptr createRussoOneTypeface (const juce::Font& font)
{
    return createForFamily (font, russoOneFamily);
}

bool isEmbeddedFont (const juce::Font& font)
{
    const auto name = font.getTypefaceName();
    const auto flags = font.getStyleFlags();

    // The flags must equal exactly one value, so Open Sans that is both bold and italic (flags
    // bold | italic) is not embedded.
    if (name == openSansFamily)
        return flags == juce::Font::plain || flags == juce::Font::bold || flags == juce::Font::italic;

    return name == russoOneFamily && flags == juce::Font::plain;
}

void registerEmbeddedFonts()
{
    FreeTypeFaces::addFaceFromMemory (minHintedFontHeight, maxHintedFontHeight, TarnwickBinaryData::RussoOneRegular_ttf, TarnwickBinaryData::RussoOneRegular_ttfSize);
    FreeTypeFaces::addFaceFromMemory (minHintedFontHeight, maxHintedFontHeight, TarnwickBinaryData::OpenSansRegular_ttf, TarnwickBinaryData::OpenSansRegular_ttfSize);
    FreeTypeFaces::addFaceFromMemory (minHintedFontHeight, maxHintedFontHeight, TarnwickBinaryData::OpenSansBold_ttf, TarnwickBinaryData::OpenSansBold_ttfSize);
    FreeTypeFaces::addFaceFromMemory (minHintedFontHeight, maxHintedFontHeight, TarnwickBinaryData::OpenSansItalic_ttf, TarnwickBinaryData::OpenSansItalic_ttfSize);
}

} // namespace Gui
