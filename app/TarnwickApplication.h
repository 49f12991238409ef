#pragma once

#include "ProjectInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MainAppWindow;
class QueuedXEventDispatcher;

/** The application object: names the program, keeps a single instance running, and owns the
    application log and the settings storage.
*/
class TarnwickApplication : public juce::JUCEApplication
{
public:
    TarnwickApplication();
    ~TarnwickApplication() override;

    const juce::String getApplicationName() override { return ProjectInfo::projectName; }
    const juce::String getApplicationVersion() override { return ProjectInfo::versionString; }
    bool moreThanOneInstanceAllowed() override { return false; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    /** The running application object. */
    static TarnwickApplication& getApp();

    static constexpr juce::int64 maxInitialLogSizeBytes = 10 * 1024 * 1024;

    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::FileLogger> appLogger;
    std::unique_ptr<MainAppWindow> mainWindow;

private:
    std::unique_ptr<QueuedXEventDispatcher> queuedXEvents;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnwickApplication)
};
