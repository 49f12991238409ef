/*
 * Drives the Main tab: its buttons start a sweep measurement through the shared SweepTester, step
 * the current device to its next sample rate or buffer size, reset the device to defaults, and
 * store a result for comparison. Starting a measurement puts the tab into a busy state through
 * setControlsEnabled (false). That state ends only when the owner passes the finished result to
 * showResult, which forwards it to the result panel along with the stored result and the compare
 * flag. The device selector is built on a timer after construction, so resized and
 * setControlsEnabled must cope with it still being null.
 */
#include "app/MainTab.h"

#include "engine/SweepTester.h"

namespace
{
// Posts a non-blocking warning box; the call returns at once, and with no callback given nothing
// is told when the box is dismissed.
void showNoDeviceWarning()
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                            "Tarnwick",
                                            "No audio device selected!",
                                            "OK",
                                            nullptr,
                                            nullptr);
}

// The last index whose entry matches the current value, or -1.
template <typename ValueType, typename Matches>
int lastMatchingIndex (const juce::Array<ValueType>& list, Matches&& matches)
{
    // Scanning continues after a hit, so the last duplicate wins: in {256, 512, 512}, a current
    // value of 512 gives 2, and stepping then moves past both copies.
    int found = -1;

    for (int i = 0; i < list.size(); ++i)
        if (matches (list.getUnchecked (i)))
            found = i;

    return found;
}
} // namespace

MainTab::MainTab (juce::AudioDeviceManager& deviceManagerToUse, SweepTester& sweepTesterToUse)
    : deviceManager (&deviceManagerToUse)
    , sweepTester (&sweepTesterToUse)
{
    // The selector scans and lists the devices, which is slow; let the window show first. The safe
    // pointer covers a tab that is gone before the call.
    juce::Timer::callAfterDelay (deviceSelectorDelayMs,
                                 [safeThis = juce::Component::SafePointer<MainTab> (this)]
                                 {
                                     if (safeThis != nullptr)
                                         safeThis->onCreateDeviceSelector();
                                 });

    measureButton = makeButton ("Measure VEXO",
                                "Use this to make a measurement based on the current device selection and settings - results will be added to the log",
                                [this]
                                { onMeasureClicked(); });

    // The panel is emptied when a measurement starts and filled again by showResult.
    resultPanel = std::make_unique<MostRecentResultPanel>();
    addAndMakeVisible (*resultPanel);

    nextSampleRateButton = makeButton ("Next sample rate",
                                       "Use this to reconfigure to the next highest sample rate (note that this may fail if the current buffer size is not supported at the next highest sample rate)",
                                       [this]
                                       { onNextSampleRateClicked(); });

    nextBufferSizeButton = makeButton ("Next buffer size",
                                       "Use this to reconfigure to the next buffer size (does not work for ASIO devices from Steinberg or RME which strictly adhere to the ASIO spec)",
                                       [this]
                                       { onNextBufferSizeClicked(); });

    resetDeviceButton = makeButton ("Reset audio device",
                                    "Use this to reset the audio device to defaults",
                                    [this]
                                    { onResetDeviceClicked(); });

    storeCompareButton = makeButton ("Store/Compare",
                                     "Store the current measurement so comparison with future measurements can be shown in tooltips",
                                     [this]
                                     { onStoreCompareClicked(); });

    // The fixed layout in resized assumes this 800 by 466 size, with the selector taking the width
    // to the right of x 320.
    setSize (800, 466);
}

MainTab::~MainTab()
{
    // Children are released explicitly, starting with the overlay and device selector; plain
    // reverse declaration order would release the store button first and the overlay last.
    overlay.reset();
    deviceSelector.reset();
    measureButton.reset();
    resultPanel.reset();
    nextSampleRateButton.reset();
    nextBufferSizeButton.reset();
    resetDeviceButton.reset();
    storeCompareButton.reset();
}

std::unique_ptr<juce::TextButton> MainTab::makeButton (const juce::String& text,
                                                       const juce::String& tooltip,
                                                       std::function<void()> handler)
{
    // The button gets an empty component name, and its text and tooltip go through
    // juce::translate, so a loaded translation applies.
    auto button = std::make_unique<juce::TextButton> (juce::String());
    addAndMakeVisible (*button);
    button->setTooltip (juce::translate (tooltip));
    button->setButtonText (juce::translate (text));
    // The handler is moved into onClick, so each button keeps its own copy of the lambda that
    // calls back into this tab.
    button->onClick = std::move (handler);
    return button;
}

void MainTab::paint (juce::Graphics&)
{
    // Nothing: the tab container's background shows between the controls.
}

void MainTab::resized()
{
    // The panel's 288 by 334 box matches the size the panel sets for itself.
    resultPanel->setBounds (16, 8, 288, 334);
    measureButton->setBounds (16, 352, 288, 32);
    nextSampleRateButton->setBounds (16, 396, 144, 24);
    nextBufferSizeButton->setBounds (168, 396, 136, 24);
    resetDeviceButton->setBounds (16, 432, 144, 24);
    storeCompareButton->setBounds (168, 432, 136, 24);

    // This stays null until the delayed creation, and onCreateDeviceSelector calls resized again
    // to place it. On the 800-wide tab it gets 800 - 340 = 460 pixels, leaving a 20-pixel margin
    // on the right.
    if (deviceSelector != nullptr)
        deviceSelector->setBounds (320, 8, getWidth() - 340, 448);
}

void MainTab::onCreateDeviceSelector()
{
    // Allows 1 to 1024 input and output channels; the four false flags leave out the MIDI input
    // and output choices, list channels singly rather than as stereo pairs, and show the advanced
    // options without a button.
    deviceSelector = std::make_unique<juce::AudioDeviceSelectorComponent> (*deviceManager,
                                                                           1,
                                                                           1024,
                                                                           1,
                                                                           1024,
                                                                           false,
                                                                           false,
                                                                           false,
                                                                           false);
    deviceSelector->setItemHeight (20);
    addAndMakeVisible (*deviceSelector);
    resized();
}

void MainTab::onMeasureClicked()
{
    auto* device = deviceManager->getCurrentAudioDevice();

    // The framework keeps a device that went away (a JACK server that died) as the current one,
    // closed: it could never finish a run.
    if (device == nullptr || ! device->isOpen() || ! device->isPlaying())
        return;

    const auto setup = deviceManager->getAudioDeviceSetup();

    // A sweep needs at least one enabled input and one enabled output; if either set is empty, the
    // click does nothing and shows no warning.
    if (setup.inputChannels.countNumberOfSetBits() < 1 || setup.outputChannels.countNumberOfSetBits() < 1)
        return;

    // The busy state is set first and the panel is cleared after startMeasurement returns; the
    // controls come back only through showResult.
    setControlsEnabled (false);
    sweepTester->startMeasurement();
    resultPanel->clear();
}

void MainTab::onNextSampleRateClicked()
{
    nextSampleRate();
}

void MainTab::onNextBufferSizeClicked()
{
    nextBufferSize();
}

void MainTab::nextSampleRate()
{
    auto* device = deviceManager->getCurrentAudioDevice();

    if (device == nullptr)
    {
        showNoDeviceWarning();
        return;
    }

    // The busy state wraps only this synchronous call, so the overlay appears and goes before
    // control returns to the message loop.
    setControlsEnabled (false);

    const auto rates = device->getAvailableSampleRates();
    const auto current = juce::roundToInt (device->getCurrentSampleRate());

    // Rates are matched to the nearest hertz: a device may report 44099.99 for 44100.
    const auto found = lastMatchingIndex (rates, [current] (double rate)
                                          { return juce::roundToInt (rate) == current; });

    auto setup = deviceManager->getAudioDeviceSetup();

    if (found >= 0)
    {
        // Steps with wrap-around: with rates {44100, 48000, 96000} and 96000 current, found is 2
        // and (2 + 1) % 3 picks 44100. When the current rate is not in the list, found is -1 and
        // the setup is left unchanged.
        setup.sampleRate = rates.getUnchecked ((found + 1) % rates.size());
        // The second argument makes the manager treat this as the chosen device setup.
        deviceManager->setAudioDeviceSetup (setup, true);
    }

    setControlsEnabled (true);
}

void MainTab::nextBufferSize()
{
    auto* device = deviceManager->getCurrentAudioDevice();

    if (device == nullptr)
    {
        showNoDeviceWarning();
        return;
    }

    setControlsEnabled (false);

    const auto sizes = device->getAvailableBufferSizes();
    const auto current = device->getCurrentBufferSizeSamples();
    const auto found = lastMatchingIndex (sizes, [current] (int size)
                                          { return size == current; });

    auto setup = deviceManager->getAudioDeviceSetup();

    if (found >= 0)
    {
        // Steps the same way as sample rates, but matches on the exact integer: with sizes {128,
        // 256, 512} and 512 current, the next size is 128.
        setup.bufferSize = sizes.getUnchecked ((found + 1) % sizes.size());
        deviceManager->setAudioDeviceSetup (setup, true);
    }

    setControlsEnabled (true);
}

void MainTab::onResetDeviceClicked()
{
    // Reopens the default devices, asking for one input and one output channel.
    deviceManager->initialiseWithDefaultDevices (1, 1);

    // Make the first input an explicit choice rather than the device's default set.
    auto setup = deviceManager->getAudioDeviceSetup();
    setup.inputChannels.setBit (0);
    setup.useDefaultInputChannels = false;
    deviceManager->setAudioDeviceSetup (setup, true);
}

void MainTab::onStoreCompareClicked()
{
    // Only a valid result can serve as the reference; anything else switches comparison off.
    if (currentResult.validMeasurement)
    {
        // The whole result is copied and kept until the next successful store; new measurements do
        // not change it.
        storedResult = currentResult;
        compareEnabled = true;
    }
    else
    {
        // Pressing while the current result is invalid turns comparison off but leaves the old
        // stored result in place.
        compareEnabled = false;
    }

    // The toggle only mirrors the compare flag: pressing again with a valid result stores the new
    // result and stays on, rather than toggling off.
    storeCompareButton->setToggleState (compareEnabled, juce::dontSendNotification);
}

void MainTab::setControlsEnabled (bool shouldBeEnabled)
{
    if (! shouldBeEnabled)
    {
        // Sized before it has a parent, so it spans the main display; the tab clips it to itself.
        overlay = std::make_unique<juce::Component>();
        overlay->setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);
        overlay->setMouseCursor (juce::MouseCursor::WaitCursor);
        // Added last, so the overlay lies above every other child and takes their clicks. Any
        // previous overlay held in the pointer was destroyed by the assignment above, and a JUCE
        // component removes itself from its parent when deleted.
        addAndMakeVisible (*overlay);
    }
    else if (overlay != nullptr)
    {
        // The overlay is only detached here; the object lives on in the pointer until the next
        // disable or the destructor.
        removeChildComponent (overlay.get());
    }

    // The reset and store buttons keep their enabled state, although the overlay covers them while
    // busy.
    measureButton->setEnabled (shouldBeEnabled);
    nextSampleRateButton->setEnabled (shouldBeEnabled);
    nextBufferSizeButton->setEnabled (shouldBeEnabled);

    if (deviceSelector != nullptr)
        deviceSelector->setEnabled (shouldBeEnabled);
}

void MainTab::showResult (VexoResult result)
{
    // Kept so that a later Store/Compare press can store it.
    currentResult = result;
    resultPanel->setResult (currentResult, storedResult, compareEnabled);
    // Ends the busy state that onMeasureClicked began.
    setControlsEnabled (true);
}
