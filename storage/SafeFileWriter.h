#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Replaces files only with complete new contents.

    The framework's file writer checks the stream's status alone, and a write cut short by a full
    disk sets none: the cut-off temporary file would then replace the good file. Here the
    temporary file replaces the target only when every byte was written, flushed and is there.

    A target that is a symbolic link stays one: the file at the end of its chain is replaced (and
    created when the link dangles), with the permissions, owner and group it had.
*/
struct SafeFileWriter
{
    /** Writes the bytes to a temporary file beside the target, then swaps it in; on any failure
        the target is left exactly as it was and the result holds the reason. */
    static juce::Result replaceFile (const juce::File& target, const void* data, size_t numBytes);

    /** Saves an XML settings file as the framework's own save would, when it has changes. They
        stay marked as changed until a save succeeds; the framework's own writer must be kept off
        with PropertiesFile::Options::doNotSave. */
    static juce::Result saveIfNeeded (juce::PropertiesFile& settings);

    /** Removes the temporary copies that saves of the target cut short (the program killed
        halfway) left beside the file the target names. */
    static void removeLeftOverCopies (const juce::File& target);

    /** Where a file that cannot be read is kept before a save replaces it: beside it as
        "<name> (unreadable)<ext>", numbered when that name is taken. */
    static juce::File unreadableCopyOf (const juce::File& file);
};
