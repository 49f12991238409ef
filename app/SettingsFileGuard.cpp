#include "SettingsFileGuard.h"

#include "app/XmlNestingLimit.h"

bool SettingsFileGuard::removeUnsafeFiles (const juce::PropertiesFile::Options& options)
{
    auto allRemoved = true;

    for (auto commonToAllUsers : { false, true })
    {
        auto o = options;
        o.commonToAllUsers = commonToAllUsers;
        const auto file = o.getDefaultFile();

        // The framework gives no way to open a settings file without parsing it.
        if (file.existsAsFile() && ! XmlNestingLimit::isSafeToParse (XmlNestingLimit::loadFileText (file)) && ! file.deleteFile())
            allRemoved = false;
    }

    return allRemoved;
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
