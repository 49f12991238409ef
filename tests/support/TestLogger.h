#pragma once

#include <juce_core/juce_core.h>

/** Collects every log line while it exists, as the framework's current logger. Lines may come
    from any thread. */
class TestLogger : public juce::Logger
{
public:
    TestLogger();
    ~TestLogger() override;

    juce::StringArray getLines() const;
    int countLines (const juce::String& line) const;
    juce::StringArray linesStartingWith (const juce::String& start) const;
    void clear();

private:
    void logMessage (const juce::String& message) override;

    juce::Logger* previousLogger = nullptr;
    juce::CriticalSection lock;
    juce::StringArray lines;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestLogger)
};
