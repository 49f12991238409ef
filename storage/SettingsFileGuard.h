#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Keeps settings that the framework's recursive XML parser cannot read safely away from it.

    The framework parses a settings file as soon as it opens it, and parses a value again when it
    is read as XML or when the file is saved: a text nested a few ten thousand levels deep
    overflows the stack, at every start. Such settings hold nothing the program could use, so they
    count as unreadable, as any damaged settings file does: the defaults apply, and the file is
    rewritten at close.
*/
struct SettingsFileGuard
{
    /** Moves each settings file the options name (the user's and the one common to all users)
        that the XML guard refuses beside itself, as "<name> (unreadable)<ext>", before the
        framework opens it, and logs both names. False when such a file is still in place: the
        framework must then not be given these options. */
    static bool moveAsideUnsafeFiles (const juce::PropertiesFile::Options& options);

    /** Forgets the values of an opened settings file that are unsafe to parse (an escaped text in
        a value attribute), without marking the file as changed. */
    static void forgetUnsafeValues (juce::PropertiesFile& settings);
};
