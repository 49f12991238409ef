#pragma once

#include "engine/VexoResult.h"

#include <juce_core/juce_core.h>

/** A valid measurement with every field set to something other than its default. */
VexoResult makeSampleResult (juce::int64 dateTime = 1700000000123, int latency = 480);

/** Results whose texts hold what files and spreadsheets trip over: quotes, commas, ampersands,
    angle brackets, line breaks, tabs, non-ASCII and long texts. */
juce::Array<VexoResult> makeAwkwardResults();

/** The folder that holds the program's files under the test's HOME, emptied. */
juce::File freshApplicationDataFolder();

/** Collects the lines written to the framework's current logger while it is installed. */
class CapturingLogger : public juce::Logger
{
public:
    CapturingLogger();
    ~CapturingLogger() override;

    void logMessage (const juce::String& message) override { lines.add (message); }

    juce::StringArray lines;

private:
    juce::Logger* previous = nullptr;
};
