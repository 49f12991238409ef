#pragma once

#include "engine/VexoResult.h"

#include <juce_core/juce_core.h>

#include <string>

/** A valid measurement with every field set to something other than its default. */
VexoResult makeSampleResult (juce::int64 dateTime = 1700000000123, int latency = 480);

/** A valid measurement with only what the result panel shows set: a reported latency of 500
    samples (200 in, 300 out), a 256-sample buffer, -3.5 dB return and -96.25 dB noise floor. */
VexoResult makeValidResult (int latency = 512, double sampleRateHz = 48000.0);

/** Results whose texts hold what files and spreadsheets trip over: quotes, commas, ampersands,
    angle brackets, line breaks, tabs, non-ASCII and long texts. */
juce::Array<VexoResult> makeAwkwardResults();

/** The folder that holds the program's files under the test's HOME, emptied. */
juce::File freshApplicationDataFolder();

/** A file's bytes exactly, empty when it cannot be read. */
std::string fileBytes (const juce::File& file);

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
