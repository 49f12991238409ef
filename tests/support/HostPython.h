#pragma once

#include <juce_core/juce_core.h>

/** Runs Python 3 on a script with files as its arguments and returns what it printed and its exit
    code (-1 when it could not run). Linux: python3. Windows: python. Under Wine, which has no
    Windows Python, the host's python3 runs as a Unix program on the files' host paths. */
struct PythonRun
{
    int exitCode = -1;
    juce::String output;
};

PythonRun runPython (const juce::File& script, const juce::Array<juce::File>& arguments, int timeoutMs = 30000);
