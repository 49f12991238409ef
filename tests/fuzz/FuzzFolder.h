#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

/** A folder of this process's own for the files one input is written to, under $TMPDIR (a
    memory-backed folder keeps the saves' syncs cheap), removed at exit. */
inline juce::File fuzzFolder()
{
    struct Folder
    {
        Folder()
        {
            const auto* tmp = std::getenv ("TMPDIR");
            folder = juce::File (tmp != nullptr && *tmp == '/' ? tmp : "/tmp")
                         .getChildFile ("tarnwick-fuzz-" + juce::String ((int) ::getpid()));
            folder.deleteRecursively();

            if (folder.createDirectory().failed())
            {
                std::fprintf (stderr, "cannot create %s\n", folder.getFullPathName().toRawUTF8());
                std::abort();
            }
        }

        ~Folder() { folder.deleteRecursively(); }

        juce::File folder;
    };

    static const Folder f;
    return f.folder;
}

/** Reports a broken round trip so that libFuzzer keeps the input. */
[[noreturn]] inline void fuzzFailure (const juce::String& what)
{
    std::fprintf (stderr, "\n*** %s\n", what.toRawUTF8());
    std::fflush (stderr);
    std::abort();
}
