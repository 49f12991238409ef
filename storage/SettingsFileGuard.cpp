#include "SettingsFileGuard.h"

#include "storage/SafeFileWriter.h"
#include "storage/XmlNestingLimit.h"

bool SettingsFileGuard::moveAsideUnsafeFiles (const juce::PropertiesFile::Options& options)
{
    auto allMoved = true;

    for (auto commonToAllUsers : { false, true })
    {
        auto o = options;
        o.commonToAllUsers = commonToAllUsers;
        const auto file = o.getDefaultFile();

        // The framework reads the file again itself: it gives no way to open settings from a text
        // already read. An empty file holds nothing to parse.
        if (! file.existsAsFile() || file.getSize() == 0 || XmlNestingLimit::isSafeToParse (XmlNestingLimit::loadFileText (file)))
            continue;

        const auto kept = SafeFileWriter::unreadableCopyOf (file);

        if (file.moveFileTo (kept))
        {
            juce::Logger::writeToLog ("Settings file could not be read; moved " + file.getFullPathName()
                                      + " to " + kept.getFullPathName());
        }
        else
        {
            juce::Logger::writeToLog ("Settings file could not be read nor moved to " + kept.getFullPathName()
                                      + "; this run goes without stored settings: " + file.getFullPathName());
            allMoved = false;
        }
    }

    return allMoved;
}

void SettingsFileGuard::forgetUnsafeValues (juce::PropertiesFile& settings)
{
    const juce::ScopedLock sl (settings.getLock());
    auto& properties = settings.getAllProperties();

    // Straight on the pairs: the setters would mark the file as changed and start the
    // framework's own save. A value without '<' holds no element for the parser to enter.
    for (auto i = properties.size(); --i >= 0;)
    {
        const auto& value = properties.getAllValues()[i];

        if (value.containsChar ('<') && ! XmlNestingLimit::isSafeToParse (value))
            properties.remove (i);
    }
}
