#include "TarnwickApplication.h"

#include "app/MainAppWindow.h"
#include "app/QueuedXEventDispatcher.h"
#include "storage/SafeFileWriter.h"
#include "storage/SettingsFileGuard.h"

TarnwickApplication::TarnwickApplication() = default;
TarnwickApplication::~TarnwickApplication() = default;

void TarnwickApplication::initialise (const juce::String&)
{
    // The log comes first: everything created after it may write to it.
    appLogger.reset (juce::FileLogger::createDefaultAppLogger (getApplicationName(),
                                                               getApplicationName() + " application log.txt",
                                                               getApplicationName() + " " + getApplicationVersion(),
                                                               maxInitialLogSizeBytes));
    juce::Logger::setCurrentLogger (appLogger.get());

    juce::PropertiesFile::Options options;
    options.applicationName = getApplicationName();
    options.filenameSuffix = ".settings";
    options.folderName = getApplicationName();
   #if JUCE_LINUX || JUCE_BSD
    // The framework would put a folder straight into the home folder here; keep the settings
    // beside the logs and the archive in the user's application-data folder instead.
    options.folderName = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                             .getChildFile (getApplicationName())
                             .getFullPathName();
   #endif
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    // The framework's own writer (timer, destructor) would replace the file with a cut-off copy
    // on a full disk; SafeFileWriter saves it instead.
    options.doNotSave = true;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;

    // A save cut short (the program killed halfway) leaves its temporary copy beside the file.
    SafeFileWriter::removeLeftOverCopies (options.getDefaultFile());

    // Settings the framework's parser cannot read safely would crash every start: such a file is
    // moved aside. When it cannot be moved, this run goes without stored settings.
    if (SettingsFileGuard::moveAsideUnsafeFiles (options))
    {
        appProperties.setStorageParameters (options);

        if (auto* settings = appProperties.getUserSettings())
            SettingsFileGuard::forgetUnsafeValues (*settings);

        if (auto* settings = appProperties.getCommonSettings (false))
            SettingsFileGuard::forgetUnsafeValues (*settings);
    }

    mainWindow = std::make_unique<MainAppWindow>();
    queuedXEvents = std::make_unique<QueuedXEventDispatcher>();
}

void TarnwickApplication::shutdown()
{
    queuedXEvents.reset();
    mainWindow.reset();

    if (juce::Logger::getCurrentLogger() != nullptr)
    {
        juce::Logger::writeToLog ("Shutting down app");
        juce::Logger::writeToLog (juce::String::repeatedString ("*", 58) + "\n\n");
    }

    juce::Logger::setCurrentLogger (nullptr);
}

void TarnwickApplication::anotherInstanceStarted (const juce::String&)
{
}

void TarnwickApplication::systemRequestedQuit()
{
    quit();
}

TarnwickApplication& TarnwickApplication::getApp()
{
    auto* app = dynamic_cast<TarnwickApplication*> (juce::JUCEApplication::getInstance());
    jassert (app != nullptr);
    return *app;
}
