/*
 * Creates and reference-counts one FreeType library whose memory record routes to malloc, realloc
 * and free, and turns FreeType's 8-bit names into strings. getInstance returns the instance
 * recorded in the static pointer or builds a new one, and the destructor clears that pointer, so
 * the next request starts a fresh library.
 */
#include "FreeTypeLibrary.h"

#include FT_MODULE_H

#include <cstdlib>

namespace Gui
{

namespace
{
    // FreeType passes its memory record, and to realloc the old size as well; these adapters
    // ignore both.
    void* allocateBlock (FT_Memory, long size) { return std::malloc ((size_t) size); }
    void freeBlock (FT_Memory, void* block) { std::free (block); }
    void* reallocateBlock (FT_Memory, long, long newSize, void* block) { return std::realloc (block, (size_t) newSize); }
} // namespace

FreeTypeLibrary* FreeTypeLibrary::current = nullptr;

FreeTypeLibrary::FreeTypeLibrary()
{
    // What FT_Init_FreeType does, kept in our hands so the memory record is ours to free.
    memory = static_cast<FT_Memory> (std::calloc (1, sizeof (FT_MemoryRec_)));

    if (memory != nullptr)
    {
        memory->user = nullptr;
        memory->alloc = allocateBlock;
        memory->free = freeBlock;
        memory->realloc = reallocateBlock;

        if (FT_New_Library (memory, &handle) == 0)
        {
            FT_Add_Default_Modules (handle);
        }
        else
        {
            handle = nullptr;
            std::free (memory);
            memory = nullptr;
        }
    }

    current = this;
}

FreeTypeLibrary::~FreeTypeLibrary()
{
    current = nullptr;

    // A null handle means the constructor has already freed the record, or calloc failed. The
    // record is freed only after FT_Done_Library, because the library still uses it until then.
    if (handle != nullptr)
    {
        FT_Done_Library (handle);
        std::free (memory);
    }
}

FreeTypeLibrary::Ptr FreeTypeLibrary::getInstance()
{
    if (current != nullptr)
        return Ptr (current);

    return Ptr (new FreeTypeLibrary());
}

juce::String FreeTypeLibrary::nameToString (const FT_String* name)
{
    if (name == nullptr)
        return {};

    // Latin-1 maps each byte to the code point of the same value.
    juce::String result;

    // Stops at the first zero byte. Each byte becomes the code point of the same value, so 0xE9
    // gives U+00E9.
    for (auto* c = reinterpret_cast<const unsigned char*> (name); *c != 0; ++c)
        result += juce::String::charToString ((juce::juce_wchar) *c);

    return result;
}

} // namespace Gui
