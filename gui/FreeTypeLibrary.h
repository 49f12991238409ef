#pragma once

#include <juce_core/juce_core.h>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace Gui
{

/** The one FreeType library instance shared by the typeface registry and every typeface opened
    from it. It lives as long as someone holds a reference, so faces can be closed before it goes.
*/
class FreeTypeLibrary : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<FreeTypeLibrary>;

    ~FreeTypeLibrary() override;

    /** Returns the live library, creating one when there is none. */
    static Ptr getInstance();

    /** Null when FreeType could not be initialised. */
    FT_Library getHandle() const noexcept { return handle; }

    /** A family or style name of a face as text. FreeType's names are 8-bit: each byte is one
        character (Latin-1), and a missing name is empty. */
    static juce::String nameToString (const FT_String* name);

private:
    FreeTypeLibrary();

    FT_Library handle = nullptr;
    FT_Memory memory = nullptr;

    // Not an owning reference: the object clears it when it is destroyed.
    static FreeTypeLibrary* current;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FreeTypeLibrary)
};

} // namespace Gui
