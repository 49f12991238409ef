#pragma once

#include "FreeTypeLibrary.h"

#include <juce_graphics/juce_graphics.h>

namespace Gui
{

/** The process-wide list of font files that can be turned into typefaces. Faces are matched by
    exact family name and bold/italic flags; each request opens a new typeface, hinted when the
    font's height lies in the face's hinted range. Deleted by the framework at shut-down.
*/
class FreeTypeFacesImplementation : public juce::DeletedAtShutdown
{
public:
    /** One registered font file. The data is not copied: it must outlive the registry and every
        typeface made from it.
    */
    struct FaceEntry
    {
        int flags = 0; // bold 1, italic 2, as the framework's font style flags
        juce::String familyName;
        juce::String fullName;
        float minHintedHeight = 0.0f;
        float maxHintedHeight = 0.0f;
        const void* faceData = nullptr;
        int faceDataSize = 0;
    };

    FreeTypeFacesImplementation();
    ~FreeTypeFacesImplementation() override;

    /** Reads the face's names and style and keeps it; data FreeType cannot open as a scalable
        face is ignored.
    */
    void addFaceFromMemory (float minHintedHeight, float maxHintedHeight, const void* fontData, int fontDataSize);

    /** A new typeface for the first face matching the font, or an empty pointer. */
    juce::Typeface::Ptr createTypefaceForFont (const juce::Font& font);

    const juce::Array<FaceEntry>& getFaces() const noexcept { return faces; }

    JUCE_DECLARE_SINGLETON (FreeTypeFacesImplementation, false)

private:
    FreeTypeLibrary::Ptr library;
    juce::Array<FaceEntry> faces;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FreeTypeFacesImplementation)
};

} // namespace Gui
