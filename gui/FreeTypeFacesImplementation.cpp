/*
 * Keeps the list of embedded font files and makes typefaces from them. Registration opens each
 * file once with FreeType, only to read its family name, style name and bold/italic flags, then
 * closes it and stores the caller's data pointer. Lookups match a font's family and style flags
 * against the entries in order and build a new hinted or unhinted typeface, which opens its own
 * face on that data. The registry holds a reference to the shared FreeType library for its whole
 * life.
 */
#include "FreeTypeFacesImplementation.h"

#include "FreeTypeFace.h"
#include "FreeTypeHintedFace.h"

namespace Gui
{

namespace
{
    constexpr int boldFlag = juce::Font::bold;
    constexpr int italicFlag = juce::Font::italic;

    // Only the bold and italic bits count, so a font that also has underline set gets the same
    // suffix, and a plain face logs none.
    juce::String styleSuffix (int flags)
    {
        switch (flags & (boldFlag | italicFlag))
        {
            case boldFlag | italicFlag:
                return " as bold+italic";
            case boldFlag:
                return " as bold";
            case italicFlag:
                return " as italic";
            default:
                return {};
        }
    }
} // namespace

JUCE_IMPLEMENT_SINGLETON (FreeTypeFacesImplementation)

FreeTypeFacesImplementation::FreeTypeFacesImplementation()
    : library (FreeTypeLibrary::getInstance())
{
}

FreeTypeFacesImplementation::~FreeTypeFacesImplementation()
{
    // Clears the singleton pointer, so a later getInstance builds a new registry instead of
    // returning this deleted one.
    clearSingletonInstance();
}

void FreeTypeFacesImplementation::addFaceFromMemory (float minHintedHeight, float maxHintedHeight, const void* fontData, int fontDataSize)
{
    if (fontData == nullptr)
        return;

    FT_Open_Args args {};
    args.flags = FT_OPEN_MEMORY;
    args.memory_base = static_cast<const FT_Byte*> (fontData);
    args.memory_size = (FT_Long) fontDataSize;
    args.stream = nullptr;

    FT_Face face = nullptr;

    // Face index 0, so only the first face of a collection file is registered.
    if (FT_Open_Face (library->getHandle(), &args, 0, &face) != 0)
        return;

    // A face without outlines is closed and not registered.
    if (! FT_IS_SCALABLE (face))
    {
        FT_Done_Face (face);
        return;
    }

    FaceEntry entry;
    entry.flags = ((face->style_flags & FT_STYLE_FLAG_BOLD) != 0 ? boldFlag : 0)
                  | ((face->style_flags & FT_STYLE_FLAG_ITALIC) != 0 ? italicFlag : 0);

    const auto styleName = FreeTypeLibrary::nameToString (face->style_name);
    entry.familyName = FreeTypeLibrary::nameToString (face->family_name);
    // A family "Family" with style "Bold" gives "Family Bold", which is used in the creation log
    // message.
    entry.fullName = entry.familyName + " " + styleName;
    entry.minHintedHeight = minHintedHeight;
    entry.maxHintedHeight = maxHintedHeight;
    entry.faceData = fontData;
    entry.faceDataSize = fontDataSize;

    juce::Logger::outputDebugString ("Added FreeType family '" + entry.familyName + "' with style '" + styleName + "'"
                                     + styleSuffix (entry.flags));

    // The registry keeps no open face; every typeface opens its own.
    FT_Done_Face (face);
    // Registering the same data twice adds two entries, and lookups stop at the first.
    faces.add (entry);
}

juce::Typeface::Ptr FreeTypeFacesImplementation::createTypefaceForFont (const juce::Font& font)
{
    const auto styleFlags = font.getStyleFlags() & (boldFlag | italicFlag);
    const auto familyName = font.getTypefaceName();

    for (const auto& entry : faces)
    {
        if (entry.flags != styleFlags || entry.familyName != familyName)
            continue;

        const auto height = font.getHeight();
        juce::Typeface::Ptr typeface;
        juce::String message ("Created FreeType face '" + entry.fullName + "'");

        // Both ends are inclusive: with a range of 8 to 16, heights 8 and 16 get a hinted typeface
        // and 16.5 gets an unhinted one.
        if (entry.minHintedHeight <= height && height <= entry.maxHintedHeight)
        {
            typeface = new FreeTypeHintedFace (height, entry.faceData, entry.faceDataSize);
            message << " at hinted size " << juce::String ((double) height, 2);
        }
        else
        {
            typeface = new FreeTypeFace (entry.minHintedHeight, entry.maxHintedHeight, entry.faceData, entry.faceDataSize);
        }

        juce::Logger::outputDebugString (message + styleSuffix (styleFlags));
        return typeface;
    }

    return {};
}

} // namespace Gui
