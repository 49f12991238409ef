#pragma once

#include "app/MostRecentResultPanel.h"
#include "engine/VexoResult.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

class SweepTester;

/** The "Main" tab: arms a measurement, shows the last result, steps the open device through its
    sample rates and buffer sizes, resets it, and keeps a stored result for comparison. The device
    manager and the engine belong to the tab container and must outlive the tab.
*/
class MainTab : public juce::Component
{
public:
    MainTab (juce::AudioDeviceManager& deviceManagerToUse, SweepTester& sweepTesterToUse);
    ~MainTab() override;

    /** How long after construction the device selector is built. */
    static constexpr int deviceSelectorDelayMs = 100;

    /** Takes a finished result from the engine's owner, shows it and ends the busy state. */
    void showResult (VexoResult result);

    /** Busy state off (true) or on (false): a wait-cursor cover over the tab and the measurement
        and reconfiguration controls disabled. */
    void setControlsEnabled (bool shouldBeEnabled);

    /** Steps the open device to the entry after the current one in its own list, wrapping round. */
    void nextSampleRate();
    void nextBufferSize();

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void onMeasureClicked();
    void onNextSampleRateClicked();
    void onNextBufferSizeClicked();
    void onResetDeviceClicked();
    void onStoreCompareClicked();
    void onCreateDeviceSelector();

    std::unique_ptr<juce::TextButton> makeButton (const juce::String& text,
                                                  const juce::String& tooltip,
                                                  std::function<void()> handler);

    VexoResult currentResult;
    VexoResult storedResult;
    bool compareEnabled = false;

    juce::AudioDeviceManager* deviceManager;
    SweepTester* sweepTester;

    std::unique_ptr<juce::Component> overlay;
    std::unique_ptr<juce::AudioDeviceSelectorComponent> deviceSelector;
    std::unique_ptr<juce::TextButton> measureButton;
    std::unique_ptr<MostRecentResultPanel> resultPanel;
    std::unique_ptr<juce::TextButton> nextSampleRateButton;
    std::unique_ptr<juce::TextButton> nextBufferSizeButton;
    std::unique_ptr<juce::TextButton> resetDeviceButton;
    std::unique_ptr<juce::TextButton> storeCompareButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainTab)
};
