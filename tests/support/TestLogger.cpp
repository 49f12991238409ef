/*
 * Installs itself as the framework's current logger when constructed and puts back the logger it
 * found when destroyed, so nested instances should end in reverse order. Every query and each
 * appended line take the same lock.
 */
#include "support/TestLogger.h"

TestLogger::TestLogger()
    : previousLogger (juce::Logger::getCurrentLogger())
{
    juce::Logger::setCurrentLogger (this);
}

TestLogger::~TestLogger()
{
    juce::Logger::setCurrentLogger (previousLogger);
}

juce::StringArray TestLogger::getLines() const
{
    const juce::ScopedLock sl (lock);
    // Returns a copy made under the lock, so the caller can walk it while other threads keep
    // logging.
    return lines;
}

int TestLogger::countLines (const juce::String& line) const
{
    const juce::ScopedLock sl (lock);
    int count = 0;

    for (auto& l : lines)
        if (l == line)
            ++count;

    return count;
}

juce::StringArray TestLogger::linesStartingWith (const juce::String& start) const
{
    const juce::ScopedLock sl (lock);
    juce::StringArray found;

    for (auto& l : lines)
        if (l.startsWith (start))
            found.add (l);

    return found;
}

void TestLogger::clear()
{
    const juce::ScopedLock sl (lock);
    lines.clear();
}

void TestLogger::logMessage (const juce::String& message)
{
    const juce::ScopedLock sl (lock);
    lines.add (message);
}
