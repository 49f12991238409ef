// The settings file: one the guard lets through is opened by the framework, the program reads
// and stores its window settings as at start and close, and the file saved then is let through
// again and holds what was stored.
#include "FuzzFolder.h"

#include "storage/ElementOnlyXml.h"
#include "storage/SafeFileWriter.h"
#include "storage/SettingsFileGuard.h"

namespace
{
// The options the program opens its settings with. No save timer: the fuzzer runs no message
// loop, and the framework's own writer is off anyway.
juce::PropertiesFile::Options settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Tarnwick";
    options.filenameSuffix = ".settings";
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = true;
    options.millisecondsBeforeSaving = -1;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

bool isAcceptedByGuard (const juce::File& file)
{
    // An empty file holds nothing to parse and is left in place.
    return file.getSize() == 0 || SettingsFileGuard::isReadable (ElementOnlyXml::loadFileText (file));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = fuzzFolder().getChildFile ("Tarnwick.settings");

    if (! file.replaceWithData (data, size))
        fuzzFailure ("cannot write " + file.getFullPathName());

    if (! isAcceptedByGuard (file))
        return 0;

    juce::PropertiesFile settings (file, settingsOptions());
    SettingsFileGuard::forgetUnsafeValues (settings);

    // What the main window reads at start and writes at close.
    auto application = settings.getXmlValue ("Application");

    if (application == nullptr)
        application = std::make_unique<juce::XmlElement> ("Application");

    const auto width = juce::jlimit (840, 10000, application->getIntAttribute ("WindowWidth", 840));
    const auto height = juce::jlimit (640, 10000, application->getIntAttribute ("WindowHeight", 640));
    const auto fullScreen = application->getIntAttribute ("WindowFullScreen", 0) == 1;
    auto scale = (float) application->getDoubleAttribute ("DesktopScaleFactor", 1.0);

    if (! (scale >= 0.7f && scale <= 2.0f))
        scale = 1.0f;

    if (! fullScreen)
    {
        application->setAttribute ("WindowWidth", width);
        application->setAttribute ("WindowHeight", height);
    }

    application->setAttribute ("WindowFullScreen", fullScreen ? 1 : 0);
    application->setAttribute ("DesktopScaleFactor", (double) scale);
    settings.setValue ("Application", application.get());

    if (auto saved = SafeFileWriter::saveIfNeeded (settings); saved.failed())
        fuzzFailure ("settings not saved: " + saved.getErrorMessage());

    if (! isAcceptedByGuard (file))
        fuzzFailure ("the saved settings are refused:\n" + file.loadFileAsString());

    // The next start reads the window settings just stored.
    juce::PropertiesFile next (file, settingsOptions());
    const auto stored = next.getXmlValue ("Application");

    if (stored == nullptr || ! stored->isEquivalentTo (application.get(), false))
        fuzzFailure ("the next start reads other window settings from:\n" + file.loadFileAsString());

    return 0;
}
