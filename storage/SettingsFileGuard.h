#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Keeps settings files of any shape but the program's own away from the framework.

    The framework parses a settings file as soon as it opens it, turns each stored element back
    into text, and parses a value again when it is read as XML or when the file is saved: a text
    nested too deep overflows the stack, text beside elements crashes its single-line writer, a
    root past the first 8 KB is not found (and the next save replaces the file), and long runs of
    references take it minutes. A file of another shape holds nothing the program could use, so it
    counts as unreadable, as any damaged settings file does: it is kept as its "(unreadable)" copy,
    the defaults apply, and the file is written anew at close.
*/
struct SettingsFileGuard
{
    /** The program writes a few hundred bytes; the largest values accepted are saved back in
        about 40 KB. */
    static constexpr juce::int64 maximumFileSize = 64 * 1024;

    /** True when the text is a settings file of the program's shape (see the reader in the
        source): the only texts handed to the framework's loader. */
    static bool isReadable (const juce::String& text);

    /** Moves each non-empty settings file the options name (the user's and the one common to all
        users) that is not readable as above beside itself, as "<name> (unreadable)<ext>", before the
        framework opens it, and logs both names. False when such a file is still in place: the
        framework must then not be given these options. */
    static bool moveAsideUnsafeFiles (const juce::PropertiesFile::Options& options);

    /** Forgets the values of an opened settings file that hold markup ("<") other than the
        program's own "Application" element, without marking the file as changed: the save at
        close would store such a text as an element, which no settings file holds. */
    static void forgetUnsafeValues (juce::PropertiesFile& settings);
};
