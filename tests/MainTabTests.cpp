/*
 * Tests the Main tab against a simulated loopback device: its layout, the busy state during a
 * measurement, stepping through sample rates and buffer sizes, device reset, storing a result for
 * comparison, and the painted picture. Each test builds a MainTabRig, which owns a device manager,
 * a SweepTester added as the manager's audio callback, and the tab. Finished runs reach the tab
 * only through the rig's changeListenerCallback, which counts them and passes the engine's last
 * result to showResult. Tests press buttons by calling their onClick handlers. They pump the
 * message loop with pumpUntil or pumpFor so that delayed work, such as creating the selector,
 * delivering a run's result or showing an alert, can complete.
 */
#include "app/MainTab.h"
#include "engine/SweepTester.h"
#include "support/AlertRecorder.h"
#include "support/MessagePump.h"
#include "support/SampleResults.h"
#include "support/SimulatedLoopbackDeviceType.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace
{
// The panel's labels in the order it creates them.
enum PanelLabel
{
    // These values are used as child indices of the result panel through label(), so their order
    // must match the order in which the panel adds its labels. Reordering either side shifts every
    // index. suspectLabel must stay last, because the screenshot test loops from 0 up to it.
    sampleRateLabel,
    bufferSizeLabel,
    latencySamplesLabel,
    returnLevelLabel,
    noiseFloorLabel,
    latencyMsLabel,
    reportedLatencyLabel,
    suspectLabel
};

// Buttons are found by comparing these captions exactly; if a caption changes, button() throws "no
// button" and every test that presses that button fails.
constexpr auto measureText = "Measure VEXO";
constexpr auto nextSampleRateText = "Next sample rate";
constexpr auto nextBufferSizeText = "Next buffer size";
constexpr auto resetDeviceText = "Reset audio device";
constexpr auto storeCompareText = "Store/Compare";

// A device manager with the simulated loopback type as its only type, the engine as its audio
// callback and the Main tab, wired as the tab container wires them: every finished run is handed
// to MainTab::showResult.
struct MainTabRig : public juce::ChangeListener
{
    // Settings reach every device the simulated type creates, so a test changes a device's
    // behaviour by passing modified settings here, before anything is opened.
    explicit MainTabRig (SimulatedLoopbackDevice::Settings settings = defaultSettings())
    {
        // The manager takes ownership of the type; the raw pointer kept in deviceType stays valid
        // only as long as the manager exists.
        auto type = std::make_unique<SimulatedLoopbackDeviceType> ("Simulated Loopback", juce::StringArray { "Loopback" }, settings);
        deviceType = type.get();
        manager.addAudioDeviceType (std::move (type));
        // Selecting the type may open its default device; the close on the next line leaves no
        // current device, which the no-device tests assert.
        manager.setCurrentAudioDeviceType ("Simulated Loopback", true);
        manager.closeAudioDevice(); // each test opens what it needs
        // The rig passes itself to the engine; changeListenerCallback then checks that the source
        // is this engine.
        engine = std::make_unique<SweepTester> (this, manager);
        // Registered once here, the engine receives the audio of whichever device a test opens
        // later.
        manager.addAudioCallback (engine.get());
        // Built last, because the tab takes references to both the manager and the engine.
        tab = std::make_unique<MainTab> (manager, *engine);
        tab->setVisible (true);
    }

    // Alerts are dismissed first so that no modal window outlives the tab. The tab is destroyed
    // before the engine it refers to. The engine is removed from the manager before it is freed,
    // so the manager never calls into a deleted callback.
    ~MainTabRig() override
    {
        AlertRecorder::dismissAll();
        tab.reset();
        manager.removeAudioCallback (engine.get());
        engine.reset();
    }

    // 224 + 256 reported samples add up to the 480-sample loop delay, so a correct run shows 480
    // for both measured and reported latency. At 48 kHz that is 10.000 ms.
    static SimulatedLoopbackDevice::Settings defaultSettings()
    {
        SimulatedLoopbackDevice::Settings s;
        s.loopDelaySamples = 480;
        s.inputLatencySamples = 224;
        s.outputLatencySamples = 256;
        return s;
    }

    // Returns the error text from opening; an empty string means the device opened, which is what
    // the tests assert.
    juce::String open (int numInputs = 1, int numOutputs = 1, double sampleRate = 48000.0, int bufferSize = 256)
    {
        return SimulatedLoopbackDeviceType::openDevice (manager, numInputs, numOutputs, sampleRate, bufferSize);
    }

    SimulatedLoopbackDevice& device()
    {
        // Callers must have opened a device first; the cast assumes the current device is the
        // simulated one.
        auto* d = dynamic_cast<SimulatedLoopbackDevice*> (manager.getCurrentAudioDevice());
        jassert (d != nullptr);
        return *d;
    }

    // Replaces the lists that the open device offers, leaving it running as it is.
    void offer (juce::Array<double> rates, juce::Array<int> sizes)
    {
        // The whole settings are read back and rewritten so that latencies, delay and gain stay as
        // they were and only the two lists change.
        auto s = device().getSettings();
        s.sampleRates = std::move (rates);
        s.bufferSizes = std::move (sizes);
        device().setSettings (s);
    }

    juce::TextButton& button (const juce::String& text)
    {
        // Only direct children of the tab are searched, and the first button with matching text
        // wins.
        for (auto* child : tab->getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child))
                if (b->getButtonText() == text)
                    return *b;

        throw std::runtime_error ("no button " + text.toStdString());
    }

    void click (const juce::String& text)
    {
        // As a real click would: through the button, which ignores clicks while disabled.
        auto& b = button (text);
        // A disabled button or one without a handler does nothing, which lets the tests show that
        // clicks made while the tab is busy have no effect.
        if (b.isEnabled() && b.onClick != nullptr)
            b.onClick();
    }

    MostRecentResultPanel& panel()
    {
        for (auto* child : tab->getChildren())
            if (auto* p = dynamic_cast<MostRecentResultPanel*> (child))
                return *p;

        throw std::runtime_error ("no result panel");
    }

    // The cast is not checked, so index must be one of the PanelLabel values.
    juce::Label& label (int index) { return *dynamic_cast<juce::Label*> (panel().getChildComponent (index)); }
    juce::String text (int index) { return label (index).getText(); }

    // Returns null until the tab has created its selector, which happens some time after
    // construction; tests poll this through pumpUntil.
    juce::AudioDeviceSelectorComponent* selector()
    {
        for (auto* child : tab->getChildren())
            if (auto* s = dynamic_cast<juce::AudioDeviceSelectorComponent*> (child))
                return s;

        return nullptr;
    }

    bool overlayShown()
    {
        // The busy cover is recognised as the topmost child that shows a wait cursor. With no
        // children, the index is -1, getChildComponent gives null, and the check below returns
        // false.
        auto* top = tab->getChildComponent (tab->getNumChildComponents() - 1);
        return top != nullptr && top->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::WaitCursor);
    }

    bool controlsEnabled()
    {
        // Reset and Store/Compare are left out on purpose: they stay enabled while a run is busy.
        return button (measureText).isEnabled() && button (nextSampleRateText).isEnabled()
               && button (nextBufferSizeText).isEnabled() && ! overlayShown();
    }

    bool waitForResults (int count, int timeoutMs = 10000)
    {
        // Results arrive as change messages on the message thread, so the count only rises while
        // messages are being pumped.
        return pumpUntil ([&]
                          { return resultsReceived >= count; },
                          timeoutMs);
    }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override
    {
        // Change messages from any other broadcaster are ignored and not counted.
        if (source != engine.get())
            return;

        ++resultsReceived;
        // lastResult is read on the message thread, after the engine has broadcast that the run
        // finished.
        tab->showResult (engine->lastResult);
    }

    // Declared first, so it is destroyed last, after the tab, engine and manager.
    AlertRecorder alerts;
    juce::AudioDeviceManager manager;
    // Not owned; the manager owns the type.
    SimulatedLoopbackDeviceType* deviceType = nullptr;
    std::unique_ptr<SweepTester> engine;
    std::unique_ptr<MainTab> tab;
    // Raised only by changeListenerCallback, so it counts finished runs and nothing else.
    int resultsReceived = 0;
};
} // namespace

//==============================================================================
TEST (MainTab, ButtonsCarryTheirTextsTooltipsAndPlaces)
{
    // No setSize call is made, so the dimensions checked below are the tab's own default size.
    MainTabRig rig;

    struct Expected
    {
        const char* text;
        juce::Rectangle<int> bounds;
        const char* tooltipStart;
    };

    // Despite the field's name, each tooltip is compared for equality, so the whole tooltip must
    // match.
    const Expected cases[] = {
        { measureText, { 16, 352, 288, 32 }, "Use this to make a measurement based on the current device selection and settings - results will be added to the log" },
        { nextSampleRateText, { 16, 396, 144, 24 }, "Use this to reconfigure to the next highest sample rate (note that this may fail if the current buffer size is not supported at the next highest sample rate)" },
        { nextBufferSizeText, { 168, 396, 136, 24 }, "Use this to reconfigure to the next buffer size (does not work for ASIO devices from Steinberg or RME which strictly adhere to the ASIO spec)" },
        { resetDeviceText, { 16, 432, 144, 24 }, "Use this to reset the audio device to defaults" },
        { storeCompareText, { 168, 432, 136, 24 }, "Store the current measurement so comparison with future measurements can be shown in tooltips" },
    };

    EXPECT_EQ (rig.tab->getWidth(), 800);
    EXPECT_EQ (rig.tab->getHeight(), 466);
    // The panel sits at x 16 with width 288. Below it, the buttons fill two half-width columns: x
    // 16 to 160 and x 168 to 304.
    EXPECT_EQ (rig.panel().getBounds(), juce::Rectangle<int> (16, 8, 288, 334));

    for (const auto& c : cases)
    {
        auto& b = rig.button (c.text);
        EXPECT_EQ (b.getBounds(), c.bounds) << c.text;
        EXPECT_EQ (b.getTooltip(), juce::String (c.tooltipStart)) << c.text;
        EXPECT_TRUE (b.getName().isEmpty()) << c.text;
        // Clicking must not flip the toggle state; Store/Compare's toggle is set only by the tab's
        // own code, as the store tests show.
        EXPECT_FALSE (b.getClickingTogglesState()) << c.text;
    }

    EXPECT_TRUE (rig.controlsEnabled());
}

TEST (MainTab, DeviceSelectorArrivesAfterAShortDelay)
{
    MainTabRig rig;
    rig.open();
    // At width 1000, the selector expected below starts at x 320 and is 660 wide, ending at x 980.
    rig.tab->setSize (1000, 466);

    // Immediately after construction there is no selector yet.
    EXPECT_EQ (rig.selector(), nullptr);
    ASSERT_TRUE (pumpUntil ([&]
                            { return rig.selector() != nullptr; },
                            5000));

    EXPECT_TRUE (rig.selector()->isVisible());
    // The selector trims its own height to its content.
    EXPECT_EQ (rig.selector()->getBounds().withHeight (448), juce::Rectangle<int> (320, 8, 660, 448));
}

//==============================================================================
TEST (MainTab, MeasureDoesNothingWithoutADeviceOrActiveChannels)
{
    struct Case
    {
        const char* what;
        bool openDevice;
        int numInputs, numOutputs;
        // The device goes away while the manager keeps it as its current one.
        void (*goAway) (juce::AudioIODevice&) = nullptr;
    };

    // Each case gets a fresh rig, so no state carries over from one case to the next.
    const Case cases[] = {
        { "no device", false, 1, 1 },
        { "no inputs", true, 0, 1 },
        { "no outputs", true, 1, 0 },
        { "device closed itself", true, 1, 1, [] (juce::AudioIODevice& d)
          { d.close(); } },
        { "device stopped", true, 1, 1, [] (juce::AudioIODevice& d)
          { d.stop(); } },
    };

    for (const auto& c : cases)
    {
        MainTabRig rig;

        if (c.openDevice)
            ASSERT_TRUE (rig.open (c.numInputs, c.numOutputs).isEmpty()) << c.what;
        else
            ASSERT_EQ (rig.manager.getCurrentAudioDevice(), nullptr);

        if (c.goAway != nullptr)
        {
            c.goAway (rig.device());
            // The manager still reports the closed or stopped device as current, so the tab sees a
            // non-null device that is not running.
            ASSERT_EQ (rig.manager.getCurrentAudioDevice(), &rig.device()) << c.what;
        }

        // Waiting for the selector keeps the child count stable and lets its enabled state be
        // checked.
        ASSERT_TRUE (pumpUntil ([&]
                                { return rig.selector() != nullptr; },
                                5000));
        // Showing a result first proves the click did not clear the panel: the latency label must
        // still read 480.
        rig.tab->showResult (makeValidResult (480));
        const auto childrenBefore = rig.tab->getNumChildComponents();

        rig.click (measureText);
        // A short pump gives any stray run, result or alert time to appear before the checks.
        pumpFor (300);

        EXPECT_EQ (rig.text (latencySamplesLabel), "480") << c.what;
        EXPECT_TRUE (rig.controlsEnabled()) << c.what;
        // An unchanged child count means no busy cover was added.
        EXPECT_EQ (rig.tab->getNumChildComponents(), childrenBefore) << c.what;
        EXPECT_TRUE (rig.selector()->isEnabled()) << c.what;
        EXPECT_EQ (rig.resultsReceived, 0) << c.what;
        EXPECT_TRUE (rig.alerts.alerts.empty()) << c.what;
    }
}

TEST (MainTab, MeasureGoesBusyThenShowsTheEnginesResult)
{
    MainTabRig rig;
    ASSERT_TRUE (rig.open().isEmpty());
    ASSERT_TRUE (pumpUntil ([&]
                            { return rig.selector() != nullptr; },
                            5000));
    // 100 differs from the engine's 480, so the final label proves that the engine's result
    // replaced this one.
    rig.tab->showResult (makeValidResult (100));

    rig.click (measureText);

    // Busy: the panel is cleared, the controls are off, a wait-cursor cover lies over the whole tab.
    EXPECT_EQ (rig.text (latencySamplesLabel), "--");
    EXPECT_EQ (rig.text (sampleRateLabel), "--");
    EXPECT_FALSE (rig.button (measureText).isEnabled());
    EXPECT_FALSE (rig.button (nextSampleRateText).isEnabled());
    EXPECT_FALSE (rig.button (nextBufferSizeText).isEnabled());
    EXPECT_FALSE (rig.selector()->isEnabled());
    EXPECT_TRUE (rig.button (resetDeviceText).isEnabled());
    EXPECT_TRUE (rig.button (storeCompareText).isEnabled());
    ASSERT_TRUE (rig.overlayShown());
    EXPECT_TRUE (rig.tab->getChildComponent (rig.tab->getNumChildComponents() - 1)->getBounds().contains (rig.tab->getLocalBounds()));
    // Point (200, 440) lies on the Store/Compare button (x 168 to 304, y 432 to 456), yet the
    // cover is hit, so mouse clicks cannot reach the enabled buttons either.
    EXPECT_EQ (rig.tab->getComponentAt (200, 440), rig.tab->getChildComponent (rig.tab->getNumChildComponents() - 1));

    // A second click while busy reaches nothing.
    rig.click (measureText);

    ASSERT_TRUE (rig.waitForResults (1));
    pumpFor (200);
    // After extra pumping, still exactly one result arrives, so the second click started no second
    // run.
    EXPECT_EQ (rig.resultsReceived, 1);

    ASSERT_TRUE (rig.engine->lastResult.validMeasurement);
    EXPECT_EQ (rig.text (latencySamplesLabel), "480");
    // 480 samples at 48 kHz is 480 / 48000 s = 10 ms, shown with three decimals.
    EXPECT_EQ (rig.text (latencyMsLabel), "10.000");
    EXPECT_EQ (rig.text (reportedLatencyLabel), "480");
    // The sample rate is shown in kHz with one decimal.
    EXPECT_EQ (rig.text (sampleRateLabel), "48.0");
    EXPECT_EQ (rig.text (bufferSizeLabel), "256");
    EXPECT_TRUE (rig.controlsEnabled());
    EXPECT_TRUE (rig.selector()->isEnabled());
}

// However the device fails during a run, the run ends and the tab is usable again.
TEST (MainTab, DeviceLostDuringARunStillFreesTheTab)
{
    struct Case
    {
        const char* what;
        void (*goAway) (SimulatedLoopbackDevice&);
    };

    const Case cases[] = {
        { "falls silent", [] (SimulatedLoopbackDevice& d)
          { d.setStalled (true); } },
        { "closes itself", [] (SimulatedLoopbackDevice& d)
          { d.close(); } },
    };

    for (const auto& c : cases)
    {
        auto settings = MainTabRig::defaultSettings();
        settings.speedFactor = 1.0;
        MainTabRig rig (settings);
        ASSERT_TRUE (rig.open().isEmpty()) << c.what;
        ASSERT_TRUE (pumpUntil ([&]
                                { return rig.selector() != nullptr; },
                                5000));

        rig.click (measureText);
        ASSERT_TRUE (rig.overlayShown()) << c.what;
        // The device fails while the cover is up, in the middle of the run.
        c.goAway (rig.device());

        ASSERT_TRUE (rig.waitForResults (1)) << c.what;
        pumpFor (200);
        EXPECT_EQ (rig.resultsReceived, 1) << c.what;
        // The run still finishes and is reported, flagged as stopped by the device.
        EXPECT_TRUE (rig.engine->lastResult.deviceStopped) << c.what;

        EXPECT_TRUE (rig.controlsEnabled()) << c.what;
        EXPECT_FALSE (rig.overlayShown()) << c.what;
        EXPECT_TRUE (rig.selector()->isEnabled()) << c.what;
        // Point (20, 440) lies on the Reset button (x 16 to 160, y 432 to 456), so a hit there
        // shows the cover no longer intercepts clicks.
        EXPECT_EQ (rig.tab->getComponentAt (20, 440), &rig.button (resetDeviceText)) << c.what;
        EXPECT_EQ (rig.text (sampleRateLabel), "48.0") << c.what;
        // The sample rate is still shown, but no latency is shown for the stopped run.
        EXPECT_EQ (rig.text (latencySamplesLabel), "--") << c.what;
    }
}

TEST (MainTab, BusyCoverIsKeptAfterEnablingAndReplacedOnTheNextDisable)
{
    MainTabRig rig;
    const auto idleChildren = rig.tab->getNumChildComponents();

    rig.tab->setControlsEnabled (false);
    ASSERT_TRUE (rig.overlayShown());
    // The cover is the child added right after the idle children.
    juce::Component::SafePointer<juce::Component> first (rig.tab->getChildComponent (idleChildren));

    rig.tab->setControlsEnabled (true);
    EXPECT_EQ (rig.tab->getNumChildComponents(), idleChildren);
    // Enabling removes the cover from the tab's children without deleting it.
    EXPECT_NE (first.getComponent(), nullptr); // still owned by the tab

    rig.tab->setControlsEnabled (false);
    // The next disable deletes the kept cover and adds a new one, so the count grows by one again
    // rather than two.
    EXPECT_EQ (first.getComponent(), nullptr);
    EXPECT_EQ (rig.tab->getNumChildComponents(), idleChildren + 1);
    EXPECT_TRUE (rig.overlayShown());
}

//==============================================================================
TEST (MainTab, NextBufferSizeStepsThroughTheDeviceList)
{
    struct Case
    {
        const char* what;
        juce::Array<int> sizes;
        int current, expected;
    };

    // With the list {64, 128, 128, 512} and current size 128, the step goes past every equal entry
    // and lands on 512. With a current size that is not listed, or with an empty list, the size
    // stays as it was.
    const Case cases[] = {
        { "wraps from the last entry", { 64, 128, 256, 512 }, 512, 64 },
        { "next entry", { 64, 128, 256, 512 }, 128, 256 },
        { "last of equal entries", { 64, 128, 128, 512 }, 128, 512 },
        { "device order, not sorted", { 512, 64, 256 }, 64, 256 },
        { "current not listed", { 64, 128, 512 }, 256, 256 },
        { "empty list", {}, 256, 256 },
    };

    for (const auto& c : cases)
    {
        MainTabRig rig;
        ASSERT_TRUE (rig.open (1, 1, 48000.0, c.current).isEmpty()) << c.what;
        // The lists are replaced after opening, so the device keeps running at c.current even when
        // c.sizes does not contain it.
        rig.offer ({ 44100.0, 48000.0 }, c.sizes);

        rig.click (nextBufferSizeText);

        EXPECT_EQ (rig.manager.getCurrentAudioDevice()->getCurrentBufferSizeSamples(), c.expected) << c.what;
        // Changing the buffer size must leave the sample rate unchanged.
        EXPECT_EQ (rig.manager.getAudioDeviceSetup().sampleRate, 48000.0) << c.what;
        EXPECT_TRUE (rig.controlsEnabled()) << c.what;
        EXPECT_TRUE (rig.alerts.alerts.empty()) << c.what;
    }
}

TEST (MainTab, NextSampleRateStepsThroughTheDeviceList)
{
    struct Case
    {
        const char* what;
        juce::Array<double> openedWith;
        double current;
        juce::Array<double> rates;
        double expected;
    };

    // At 44100.3 Hz with the list {44100, 48000}, the current rate matches 44100 when rounded to
    // whole hertz, so the step goes to 48000. A listed 47999.6 is then applied exactly, not
    // rounded.
    const Case cases[] = {
        { "last of equal entries", { 48000.0, 96000.0 }, 48000.0, { 48000.0, 48000.0, 96000.0 }, 96000.0 },
        { "wraps from the last entry", { 44100.0, 48000.0, 96000.0 }, 96000.0, { 44100.0, 48000.0, 96000.0 }, 44100.0 },
        { "matched to the nearest hertz", { 44100.3, 48000.0 }, 44100.3, { 44100.0, 48000.0 }, 48000.0 },
        { "takes the listed value itself", { 44100.0, 47999.6 }, 44100.0, { 44100.0, 47999.6 }, 47999.6 },
        { "current not listed", { 44100.0, 48000.0 }, 48000.0, { 44100.0, 96000.0 }, 48000.0 },
        { "empty list", { 44100.0, 48000.0 }, 48000.0, {}, 48000.0 },
    };

    for (const auto& c : cases)
    {
        MainTabRig rig;
        ASSERT_TRUE (rig.open().isEmpty()) << c.what;
        // The first list only lets the device open at c.current, even at 44100.3. The device is
        // then reopened at that rate, and the list the tab steps through is offered last.
        rig.offer (c.openedWith, { 256 });
        ASSERT_TRUE (rig.open (1, 1, c.current).isEmpty()) << c.what;
        ASSERT_EQ (rig.manager.getCurrentAudioDevice()->getCurrentSampleRate(), c.current) << c.what;
        rig.offer (c.rates, { 256 });

        rig.click (nextSampleRateText);

        EXPECT_EQ (rig.manager.getCurrentAudioDevice()->getCurrentSampleRate(), c.expected) << c.what;
        // Changing the sample rate keeps the 256-sample buffer.
        EXPECT_EQ (rig.manager.getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 256) << c.what;
        EXPECT_TRUE (rig.controlsEnabled()) << c.what;
        EXPECT_TRUE (rig.alerts.alerts.empty()) << c.what;
    }
}

TEST (MainTab, ReconfiguringWithoutADeviceWarnsAndStaysEnabled)
{
    for (auto* buttonText : { nextSampleRateText, nextBufferSizeText })
    {
        MainTabRig rig;
        ASSERT_EQ (rig.manager.getCurrentAudioDevice(), nullptr);

        rig.click (buttonText);
        // The alert is shown through the message loop, so it only appears after pumping.
        AlertRecorder::pumpMessages();

        ASSERT_EQ (rig.alerts.alerts.size(), 1u) << buttonText;
        EXPECT_EQ (rig.alerts.alerts[0].title, "Tarnwick");
        EXPECT_EQ (rig.alerts.alerts[0].message, "No audio device selected!");
        EXPECT_EQ (rig.alerts.alerts[0].icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ (rig.alerts.alerts[0].buttons, juce::StringArray ("OK"));
        EXPECT_EQ (AlertRecorder::openAlertWindows().size(), 1);
        EXPECT_TRUE (rig.controlsEnabled()) << buttonText;

        // Each pass closes its alert, so the next pass starts without an open window.
        AlertRecorder::dismissAll();
        EXPECT_TRUE (AlertRecorder::openAlertWindows().isEmpty());
    }
}

TEST (MainTab, ResetReopensTheDefaultDeviceWithTheFirstInputChosen)
{
    auto settings = MainTabRig::defaultSettings();
    // A default buffer size of 128 differs from the 512 opened below, so the reset shows up in the
    // buffer size.
    settings.defaultBufferSize = 128;
    MainTabRig rig (settings);
    ASSERT_TRUE (rig.open (2, 2, 96000.0, 512).isEmpty());

    rig.click (resetDeviceText);

    auto* device = rig.manager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    const auto setup = rig.manager.getAudioDeviceSetup();
    // Reset chooses channels explicitly rather than using defaults: only input 0 and one output
    // are active, even though the device was open with two of each.
    EXPECT_FALSE (setup.useDefaultInputChannels);
    EXPECT_TRUE (setup.inputChannels[0]);
    EXPECT_TRUE (device->getActiveInputChannels()[0]);
    EXPECT_EQ (device->getActiveInputChannels().countNumberOfSetBits(), 1);
    EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 1);
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), 128);
    EXPECT_TRUE (rig.alerts.alerts.empty());
    EXPECT_TRUE (rig.controlsEnabled());
}

TEST (MainTab, ResetWithoutAnyDeviceOpensTheDefaultOne)
{
    MainTabRig rig;
    ASSERT_EQ (rig.manager.getCurrentAudioDevice(), nullptr);

    // Reset also works when no device is open yet.
    rig.click (resetDeviceText);

    ASSERT_NE (rig.manager.getCurrentAudioDevice(), nullptr);
    EXPECT_TRUE (rig.manager.getCurrentAudioDevice()->getActiveInputChannels()[0]);
    EXPECT_TRUE (rig.alerts.alerts.empty());
}

//==============================================================================
TEST (MainTab, StoreCompareOnlyStoresAValidResult)
{
    MainTabRig rig;
    auto& store = rig.button (storeCompareText);

    // Before any result.
    rig.click (storeCompareText);
    // With nothing shown yet, the click leaves the toggle off.
    EXPECT_FALSE (store.getToggleState());
    rig.tab->showResult (makeValidResult (500));
    // An empty tooltip on the next valid result shows that nothing was stored.
    EXPECT_TRUE (rig.label (latencySamplesLabel).getTooltip().isEmpty()) << "comparison must be off";

    // After an invalid one.
    VexoResult invalid;
    // A default result flagged suspect cannot be stored either.
    invalid.suspectResult = true;
    rig.tab->showResult (invalid);
    rig.click (storeCompareText);
    EXPECT_FALSE (store.getToggleState());
    rig.tab->showResult (makeValidResult (500));
    EXPECT_TRUE (rig.label (latencySamplesLabel).getTooltip().isEmpty()) << "comparison must be off";
}

TEST (MainTab, StoreCompareTwiceKeepsTheNewerResult)
{
    MainTabRig rig;
    auto& store = rig.button (storeCompareText);

    rig.tab->showResult (makeValidResult (500));
    rig.click (storeCompareText);
    EXPECT_TRUE (store.getToggleState());

    // The panel compares only from the next result on.
    EXPECT_TRUE (rig.label (latencySamplesLabel).getTooltip().isEmpty());

    rig.tab->showResult (makeValidResult (512));
    // Stored 500, shown 512: 512 - 500 gives the delta +12.
    EXPECT_EQ (rig.label (latencySamplesLabel).getTooltip(), "Stored: 500\nDelta: +12");

    rig.click (storeCompareText);
    // A second click with a valid result shown stores that result (512) and keeps the toggle on.
    EXPECT_TRUE (store.getToggleState());

    rig.tab->showResult (makeValidResult (530));
    // 530 - 512 gives +18, so the second click replaced the stored 500.
    EXPECT_EQ (rig.label (latencySamplesLabel).getTooltip(), "Stored: 512\nDelta: +18");

    // An invalid current result switches comparison off but keeps the stored one for later.
    VexoResult invalid;
    // A default-constructed result is invalid, so the next click switches comparison off.
    rig.tab->showResult (invalid);
    rig.click (storeCompareText);
    EXPECT_FALSE (store.getToggleState());
    rig.tab->showResult (makeValidResult (530));
    EXPECT_TRUE (rig.label (latencySamplesLabel).getTooltip().isEmpty());
}

//==============================================================================
TEST (MainTab, ScreenshotWithAResultShown)
{
    MainTabRig rig;
    ASSERT_TRUE (rig.open().isEmpty());
    ASSERT_TRUE (pumpUntil ([&]
                            { return rig.selector() != nullptr; },
                            5000));

    auto stored = makeValidResult (470);
    auto shown = makeValidResult (480);
    shown.suspectResult = true;
    rig.tab->showResult (stored);
    rig.click (storeCompareText);
    // The shown result is suspect yet is still compared with the stored one, so both the tooltip
    // and the suspect label are present in the picture.
    rig.tab->showResult (shown);

    const struct
    {
        int label;
        const char* text;
    } values[] = {
        { latencySamplesLabel, "480" },
        { latencyMsLabel, "10.000" },
        { reportedLatencyLabel, "500" },
        { sampleRateLabel, "48.0" },
        { bufferSizeLabel, "256" },
        { returnLevelLabel, "-3.5" },
        { noiseFloorLabel, "-96.2" },
    };

    for (const auto& v : values)
        EXPECT_EQ (rig.text (v.label), juce::String (v.text)) << v.label;

    // 480 - 470 gives +10.
    EXPECT_EQ (rig.label (latencySamplesLabel).getTooltip(), "Stored: 470\nDelta: +10");
    EXPECT_TRUE (rig.label (suspectLabel).isVisible());

    // Painted on the tab container's dark background, as in the program.
    auto paintTab = [&]
    {
        juce::Image image (juce::Image::ARGB, rig.tab->getWidth(), rig.tab->getHeight(), true);
        juce::Graphics g (image);
        // The tab is drawn over this fill rather than over transparency, matching the container's
        // background.
        g.fillAll (juce::Colour (0xff303030));
        rig.tab->paintEntireComponent (g, true);
        return image;
    };

    const auto image = paintTab();
    // Clearing the panel gives a reference picture; any pixel that differs from it was drawn
    // because of the result.
    rig.panel().clear();
    const auto cleared = paintTab();

    auto areaOf = [&] (int label)
    { return rig.label (label).getBounds() + rig.panel().getPosition(); };
    auto differs = [&] (juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y) != cleared.getPixelAt (x, y))
                    return true;

        return false;
    };

    // What the picture shows of the result: every value, and the yellow warning.
    for (const auto& v : values)
        EXPECT_TRUE (differs (areaOf (v.label))) << "value " << v.text << " is not drawn";

    auto yellowPixels = [&] (const juce::Image& picture)
    {
        int count = 0;
        const auto area = areaOf (suspectLabel);

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = picture.getPixelAt (x, y);
                // A pixel counts as yellow when red and green are above 200 and blue is below 80.
                count += c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() < 80 ? 1 : 0;
            }

        return count;
    };

    // More than 20 such pixels appear with the suspect warning shown, and none appear once the
    // panel is cleared.
    EXPECT_GT (yellowPixels (image), 20);
    EXPECT_EQ (yellowPixels (cleared), 0);

    // Nothing outside the panel's labels depends on the result.
    juce::RectangleList<int> labelAreas;

    // Every panel label, from 0 to suspectLabel inclusive, may change with the result.
    for (int i = 0; i <= suspectLabel; ++i)
        labelAreas.add (areaOf (i));

    juce::RectangleList<int> rest (image.getBounds());
    // What remains is the whole picture minus the label areas, which must match the cleared
    // picture pixel for pixel.
    rest.subtract (labelAreas);

    for (const auto& r : rest)
        EXPECT_FALSE (differs (r)) << r.toString();

    // The picture itself, for a person to look at.
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile ("screenshots");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("MainTab.png");
    // The old file is deleted first, because a JUCE FileOutputStream appends to an existing file
    // instead of replacing it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}
