#pragma once

#include "app/LogTab.h"
#include "app/MainTab.h"
#include "engine/SweepTester.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The tabs below the header. Owns the audio device manager, the measurement engine and the Main,
    Log and About tabs, and turns each finished measurement into the Main tab's result, a table
    row, a results-file line and at most one warning box.
*/
class TabComponent : public juce::Component,
                     public juce::ChangeListener
{
public:
    /** Tests may add device types of their own before the container looks at the device types;
        the program passes nothing. */
    explicit TabComponent (std::function<void (juce::AudioDeviceManager&)> prepareDeviceManager = {});
    ~TabComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** The one warning box for a finished measurement: its title and message, or an empty title
        when the result needs none. */
    static std::pair<juce::String, juce::String> warningForResult (const VexoResult& result);

    static constexpr juce::uint32 tabColour = 0xff303030;
    static constexpr int tabBarDepth = 30;
    static constexpr int deviceResetDelayMs = 10;

    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }
    SweepTester& getSweepTester() noexcept { return sweepTester; }
    juce::TabbedComponent& getTabs() noexcept { return tabs; }
    MainTab& getMainTab() noexcept { return mainTab; }
    LogTab& getLogTab() noexcept { return logTab; }

private:
    void onDeferredDeviceReset();

    // Declaration order is construction order; the Main and Log tabs must go before the tabbed
    // component, which then deletes only the About tab.
    juce::AudioDeviceManager deviceManager;
    SweepTester sweepTester;
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtBottom };
    MainTab mainTab;
    LogTab logTab;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TabComponent)
};
