/*
 * Forwards both static entry points to the registry singleton: when getInstance yields null,
 * adding a face does nothing and lookup returns an empty pointer.
 */
#include "FreeTypeFaces.h"

#include "FreeTypeFacesImplementation.h"

namespace Gui
{

void FreeTypeFaces::addFaceFromMemory (float minHintedHeight, float maxHintedHeight, const void* fontData, int fontDataSize)
{
    if (auto* registry = FreeTypeFacesImplementation::getInstance())
        registry->addFaceFromMemory (minHintedHeight, maxHintedHeight, fontData, fontDataSize);
}

juce::Typeface::Ptr FreeTypeFaces::createTypefaceForFont (const juce::Font& font)
{
    if (auto* registry = FreeTypeFacesImplementation::getInstance())
        return registry->createTypefaceForFont (font);

    return {};
}

} // namespace Gui
