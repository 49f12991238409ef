#include "SettingsFileGuard.h"

#include "storage/SafeFileWriter.h"
#include "storage/ElementOnlyXml.h"

#include <algorithm>
#include <utility>

namespace
{
/** Settings of the shape the framework's properties file takes from the program: the root
    "PROPERTIES" and, for each value, a "VALUE" with its own "name" and either its text in "val"
    or one element stored whole. The program stores one value, "Application", as an element of
    that name holding the window's size, full-screen flag and zoom; a value of another name is
    kept as the framework keeps it, when it is a text.

    Bounds keep the framework's loader linear: it re-measures a value's text at each character
    reference and looks each name up among those read before, so a text holds at most a few
    references and a file at most a few dozen values. Anything else refuses the file. */
class SettingsReader : public ElementOnlyXml::Visitor
{
public:
    static constexpr int maximumValues = 64;
    static constexpr size_t maximumReferencesPerText = 16;

    bool startElement (int depth, std::string_view name, const ElementOnlyXml::Attributes& attributes) override
    {
        switch (depth)
        {
            case 0:
                return name == "PROPERTIES" && attributes.empty();
            case 1:
                return name == "VALUE" && readValue (attributes);
            case 2:
                return name == "Application" && isApplication && ! std::exchange (elementStored, true) && isWindowElement (attributes);
            default:
                return false;
        }
    }

    bool endElement (int depth, std::string_view) override
    {
        // "Application" is read only as an element: a "VALUE" without one would read as a text.
        return depth != 1 || ! isApplication || elementStored;
    }

private:
    static bool hasFewReferences (std::string_view text)
    {
        return (size_t) std::count (text.begin(), text.end(), '&') <= maximumReferencesPerText;
    }

    bool readValue (const ElementOnlyXml::Attributes& attributes)
    {
        const ElementOnlyXml::Attribute* valueName = nullptr;
        const ElementOnlyXml::Attribute* text = nullptr;

        for (auto& a : attributes)
        {
            if (a.name == "name")
                valueName = &a;
            else if (a.name == "val")
                text = &a;
            else
                return false;
        }

        if (valueName == nullptr || valueName->rawValue.empty() || ! hasFewReferences (valueName->rawValue)
            || ++values > maximumValues)
            return false;

        // The name as the framework reads it, references and all.
        const auto decodedName = valueName->getValue();

        if (! names.addIfNotAlreadyThere (decodedName))
            return false;

        isApplication = decodedName == "Application";
        elementStored = false;

        // The program's own value is an element; any other is a text.
        return isApplication ? text == nullptr : text != nullptr && hasFewReferences (text->rawValue);
    }

    static bool isWindowElement (const ElementOnlyXml::Attributes& attributes)
    {
        using Numbers = ElementOnlyXml::Numbers;

        for (auto& a : attributes)
        {
            const auto isNumber = a.name == "DesktopScaleFactor" ? Numbers::isDouble (a.rawValue)
                                                                 : Numbers::isInt (a.rawValue);

            if (! isNumber || (a.name != "WindowWidth" && a.name != "WindowHeight" && a.name != "WindowFullScreen" && a.name != "DesktopScaleFactor"))
                return false;
        }

        return true;
    }

    juce::StringArray names;
    int values = 0;
    bool isApplication = false;
    bool elementStored = false;
};
} // namespace

bool SettingsFileGuard::isReadable (const juce::String& text)
{
    SettingsReader reader;
    return ElementOnlyXml::read (text, reader);
}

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
        if (! file.existsAsFile() || file.getSize() == 0 || isReadable (ElementOnlyXml::loadFileText (file)))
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
    // framework's own save. A value without '<' holds no element for the parser to enter; one
    // with text beside its elements would crash the framework's single-line writer.
    for (auto i = properties.size(); --i >= 0;)
    {
        const auto& value = properties.getAllValues()[i];

        if (value.containsChar ('<') && ! ElementOnlyXml::isElementOnly (value))
            properties.remove (i);
    }
}
