#include "SettingsFileGuard.h"

#include "storage/SafeFileWriter.h"
#include "storage/ElementOnlyXml.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace
{
/** Settings of the shape the framework's properties file takes from the program: the root
    "PROPERTIES" and, for each value, a "VALUE" with its own "name" and either its text in "val"
    or one element stored whole. The program stores one value, "Application", as an element of
    that name holding the window's size, full-screen flag and zoom; a value of another name is
    kept as the framework keeps it, when it is a text.

    Bounds keep the framework's loader and its save at close fast: it re-measures a value's text
    at each character reference and looks each name up among those read before. They are set far
    above what the program writes (one value, "Application", of a few hundred bytes) and hold for
    the file the program saves from them too: the save writes back each character outside its
    plain set as a reference, and adds "Application" when it is missing. Anything else refuses
    the file. */
class SettingsReader : public ElementOnlyXml::Visitor
{
public:
    static constexpr int maximumValues = 64;
    static constexpr int maximumReferencesPerText = 16;
    static constexpr int maximumNameLength = 64;
    static constexpr int maximumTextLength = 256;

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
        // Room for the "Application" that the save at close adds.
        if (depth == 0)
            return hasApplication || values < maximumValues;

        // "Application" is read only as an element: a "VALUE" without one would read as a text.
        return depth != 1 || ! isApplication || elementStored;
    }

private:
    // The text, as read, when it is short and holds few references both in the file and as the
    // framework writes it back.
    static std::optional<juce::String> readBoundedText (const ElementOnlyXml::Attribute& attribute, int maximumLength)
    {
        const auto& raw = attribute.rawValue;

        if (std::count (raw.begin(), raw.end(), '&') > maximumReferencesPerText)
            return {};

        auto text = attribute.getValue();

        if (text.length() > maximumLength)
            return {};

        int written = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            if (! ElementOnlyXml::isWrittenPlain ((juce::uint32) *p) && ++written > maximumReferencesPerText)
                return {};

        return text;
    }

    bool readValue (const ElementOnlyXml::Attributes& attributes)
    {
        const ElementOnlyXml::Attribute* valueName = nullptr;
        const ElementOnlyXml::Attribute* text = nullptr;

        // The first of each, as the framework reads them (the reader lets no name repeat).
        for (auto& a : attributes)
        {
            if (a.name == "name")
                valueName = valueName != nullptr ? valueName : &a;
            else if (a.name == "val")
                text = text != nullptr ? text : &a;
            else
                return false;
        }

        if (valueName == nullptr || valueName->rawValue.empty() || ++values > maximumValues)
            return false;

        // The name as the framework reads it, references and all.
        const auto decodedName = readBoundedText (*valueName, maximumNameLength);

        if (! decodedName.has_value() || ! names.addIfNotAlreadyThere (*decodedName))
            return false;

        isApplication = *decodedName == "Application";
        hasApplication = hasApplication || isApplication;
        elementStored = false;

        // The program's own value is an element; any other is a text.
        return isApplication ? text == nullptr : text != nullptr && readBoundedText (*text, maximumTextLength).has_value();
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
    bool hasApplication = false;
    bool isApplication = false;
    bool elementStored = false;
};
} // namespace

bool SettingsFileGuard::isReadable (const juce::String& text)
{
    if (text.getNumBytesAsUTF8() > (size_t) maximumFileSize)
        return false;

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
        // already read. An empty file holds nothing to parse; a large one is not read at all.
        if (! file.existsAsFile() || file.getSize() == 0
            || (file.getSize() <= maximumFileSize && isReadable (ElementOnlyXml::loadFileText (file))))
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
    // with text beside its elements would crash the framework's single-line writer. The save
    // stores any text that parses as XML as an element, which the settings hold as "Application"
    // only: any other value with markup goes, whether it parses or not.
    for (auto i = properties.size(); --i >= 0;)
    {
        const auto& value = properties.getAllValues()[i];

        if (value.containsChar ('<') && (properties.getAllKeys()[i] != "Application" || ! ElementOnlyXml::isElementOnly (value)))
            properties.remove (i);
    }
}
