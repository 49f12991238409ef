#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Replaces files only with complete new contents.

    The framework's file writer checks the stream's status alone, and a write cut short by a full
    disk sets none: the cut-off temporary file would then replace the good file. Here the
    temporary file replaces the target only when every byte was written, flushed and is there.
*/
struct SafeFileWriter
{
    /** Writes the bytes to a temporary file beside the target, then swaps it in; on any failure
        the target is left exactly as it was. Returns true when the target holds the bytes. */
    static bool replaceFile (const juce::File& target, const void* data, size_t numBytes);

    /** Saves an XML settings file as the framework's own save would, when it has changes, and
        never lets the framework's writer save it afterwards. */
    static bool saveIfNeeded (juce::PropertiesFile& settings);
};
