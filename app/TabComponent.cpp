/*
 * Hosts the application's three tabs and owns the audio side they share: a device manager, the
 * sweep tester registered on it as an audio callback, and the Main and Log tabs. The constructor
 * picks the device type, hooks up the tester and schedules a deferred reset to default devices.
 * When the tester broadcasts a change, changeListenerCallback hands its last result to both tabs
 * and raises the warning box chosen by warningForResult.
 */
#include "TabComponent.h"

#include "app/AboutComponent.h"

TabComponent::TabComponent (std::function<void (juce::AudioDeviceManager&)> prepareDeviceManager)
    : sweepTester (this, deviceManager),
      mainTab (deviceManager, sweepTester)
{
    // Optional hook, run on the manager before any device type is chosen or any callback is added;
    // an empty function is skipped.
    if (prepareDeviceManager != nullptr)
        prepareDeviceManager (deviceManager);

    addAndMakeVisible (tabs);
    tabs.setTabBarDepth (tabBarDepth);

    const juce::Colour colour (tabColour);
    tabs.addTab (TRANS ("Main"), colour, &mainTab, true);
    tabs.addTab (TRANS ("Log"), colour, &logTab, true);
    // The About page is allocated here and handed to the tabbed component with deletion turned on,
    // so the tabs own it.
    tabs.addTab (TRANS ("About"), colour, new AboutComponent(), true);
    tabs.setCurrentTabIndex (0);
    tabs.setColour (juce::TabbedComponent::outlineColourId, juce::Colour (0x00000000));

    // Guarded, so that a container deleted within the delay is never touched.
    juce::Timer::callAfterDelay (deviceResetDelayMs,
                                 [safeThis = juce::Component::SafePointer<TabComponent> (this)]
                                 {
                                     if (safeThis != nullptr)
                                         safeThis->onDeferredDeviceReset();
                                 });

    // Matches the names of the device types the manager offers exactly, including case.
    const auto findType = [this] (const juce::String& name) -> juce::AudioIODeviceType*
    {
        for (auto* type : deviceManager.getAvailableDeviceTypes())
            if (type->getTypeName() == name)
                return type;

        return nullptr;
    };

    const auto listsDevices = [] (const juce::AudioIODeviceType& type)
    {
        // True when the type lists any input device or any output device; the true and false
        // arguments ask for input names and output names respectively.
        return ! type.getDeviceNames (true).isEmpty() || ! type.getDeviceNames (false).isEmpty();
    };

    // Without ASIO, a running JACK server is the low-latency choice; ALSA's JACK plug-in device
    // would add buffering of its own to what is measured.
    if (findType ("ASIO") != nullptr)
        deviceManager.setCurrentAudioDeviceType ("ASIO", false);
    else if (auto* jack = findType ("JACK"); jack != nullptr && listsDevices (*jack))
        deviceManager.setCurrentAudioDeviceType ("JACK", false);

    // The audio callback is added only after the device type is chosen; the destructor body
    // removes it before the members, the manager among them, are destroyed.
    deviceManager.addAudioCallback (&sweepTester);
    setSize (200, 200);
}

TabComponent::~TabComponent()
{
    deviceManager.removeAudioCallback (&sweepTester);
}

void TabComponent::onDeferredDeviceReset()
{
    // Errors opening the device are not shown; the back-ends log their own lines.
    deviceManager.initialiseWithDefaultDevices (1, 1);
}

void TabComponent::paint (juce::Graphics&)
{
}

void TabComponent::resized()
{
    tabs.setBounds (getLocalBounds());
}

std::pair<juce::String, juce::String> TabComponent::warningForResult (const VexoResult& result)
{
    static const juce::String waitLonger ("If you just changed device settings (e.g. sample rate) then try waiting longer until you start a measurement");

    // The flags are checked in a fixed order, so one box names only the first problem: an xrun
    // hides a restart, a restart hides a stop, and so on. A valid run with no flags gives an empty
    // pair, and no box is shown.
    if (result.xRunOccurred)
        return { "Buffer under/overrun detected", "Audio is glitching, try changing the buffer size" };

    if (result.deviceRestarted)
        return { "Device was restarted during test", waitLonger };

    if (result.deviceStopped)
        return { "Device was stopped during test", waitLonger };

    if (result.deviceError)
        return { "Device error occurred during test", "Some sort of device error occurred. Check that power is OK and device drivers are up to date" };

    if (! result.validMeasurement)
    {
        juce::String message ("Check connections and channel gains\n\n");

        // Levels at or below the empty defaults are left out of the message.
        if (result.returnLevelDb > -200.0f)
            message << "Return level: " << juce::String (result.returnLevelDb, 1) << " dB\n";

        if (result.noiseFloorDb > -250.0f)
            message << "Noise floor: " << juce::String (result.noiseFloorDb, 1) << " dB\n";

        return { "Couldn't reliably detect test signal", message };
    }

    return {};
}

void TabComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Only the tester's broadcasts are handled.
    if (source != &sweepTester)
        return;

    // showResult also ends the Main tab's busy state; the result is logged next, and any warning
    // is shown last.
    mainTab.showResult (sweepTester.lastResult);
    logTab.addResult (sweepTester.lastResult);

    const auto [title, message] = warningForResult (sweepTester.lastResult);

    if (title.isNotEmpty())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK");
}
