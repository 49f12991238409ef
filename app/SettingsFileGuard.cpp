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
        if (file.existsAsFile() && ! XmlNestingLimit::isSafeToParse (file) && ! file.deleteFile())
            allRemoved = false;
    }

    return allRemoved;
}

void SettingsFileGuard::forgetUnsafeValues (juce::PropertiesFile& settings)
{
    const juce::ScopedLock sl (settings.getLock());
    auto& properties = settings.getAllProperties();

    // Straight on the pairs: the setters would mark the file as changed and start the
    // framework's own save.
    for (auto i = properties.size(); --i >= 0;)
        if (! XmlNestingLimit::isSafeToParse (properties.getAllValues()[i]))
            properties.remove (i);
}
