/*
 * Drives the tab container end to end under gtest. A result planted in the sweep tester's
 * lastResult is handed over by calling changeListenerCallback directly. It is then checked in the
 * Main tab's panel and button, in the Log tab's table model, archive and results file, and in the
 * boxes an AlertRecorder captures. Device tests build the container with a callback that registers
 * simulated loopback device types, then pump past TabComponent::deviceResetDelayMs before
 * inspecting the open device. Layout tests read the tabbed component's names, colours, content and
 * deletion order.
 */
#include "app/MostRecentResultPanel.h"
#include "app/TabComponent.h"
#include "support/AlertRecorder.h"
#include "support/MessagePump.h"
#include "support/SimulatedLoopbackDeviceType.h"

#include <gtest/gtest.h>

namespace
{
// Splits the file into lines and drops the empty ones, so a trailing newline does not count as a
// row; a missing file loads as an empty string and yields no lines.
juce::StringArray nonEmptyLines (const juce::File& file)
{
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    lines.removeEmptyStrings();
    return lines;
}

// Searches only the tab's direct children. Throwing rather than returning makes gtest report a
// failure of the calling test when no panel exists.
MostRecentResultPanel& panelOf (MainTab& tab)
{
    for (auto* child : tab.getChildren())
        if (auto* panel = dynamic_cast<MostRecentResultPanel*> (child))
            return *panel;

    throw std::runtime_error ("no result panel");
}

// Matches a direct child button by its exact caption and throws when none matches.
juce::TextButton& buttonOf (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            if (button->getButtonText() == text)
                return *button;

    throw std::runtime_error ("no button " + text.toStdString());
}

// An empty device list models a type that offers no device. Each device reports 100 samples of
// input and output latency around a 240-sample loop; the measurement test expects 240, the loop
// delay alone, not the 440-sample total.
std::unique_ptr<juce::AudioIODeviceType> simulatedType (const juce::String& name, juce::StringArray devices = { "Loopback" })
{
    SimulatedLoopbackDevice::Settings settings;
    settings.inputLatencySamples = 100;
    settings.outputLatencySamples = 100;
    settings.loopDelaySamples = 240;
    return std::make_unique<SimulatedLoopbackDeviceType> (name, devices, settings);
}
} // namespace

// Every result, flagged or not, becomes the Main tab's result, a table row, an archive row and a
// results-file line before at most one box, chosen by the first flag that holds.
TEST (TabHandOver, EachResultIsStoredEverywhereThenGetsAtMostOneBox)
{
    // The make function sets flags on a fresh result. An empty title means no box is expected.
    struct Case
    {
        const char* name;
        std::function<void (VexoResult&)> make;
        juce::String title, message;
    };

    const juce::String waitLonger ("If you just changed device settings (e.g. sample rate) then try waiting longer until you start a measurement");
    const juce::String checkConnections ("Check connections and channel gains\n\n");

    // The first case sets both an xrun and a return level yet expects the xrun box, because the
    // first flag that holds wins. Default levels add no level lines. A level that is set adds a
    // line rounded to one decimal: -35.27 gives -35.3 dB and -80.06 gives -80.1 dB.
    const Case cases[] = {
        { "xrun beats invalid", [] (auto& r) { r.xRunOccurred = true; r.returnLevelDb = -3.0f; }, "Buffer under/overrun detected", "Audio is glitching, try changing the buffer size" },
        { "restart", [] (auto& r) { r.deviceRestarted = true; }, "Device was restarted during test", waitLonger },
        { "stop", [] (auto& r) { r.deviceStopped = true; }, "Device was stopped during test", waitLonger },
        { "error", [] (auto& r) { r.deviceError = true; }, "Device error occurred during test", "Some sort of device error occurred. Check that power is OK and device drivers are up to date" },
        { "invalid, default levels", [] (auto&) {}, "Couldn't reliably detect test signal", checkConnections },
        { "invalid, return level only", [] (auto& r) { r.returnLevelDb = -35.27f; }, "Couldn't reliably detect test signal", checkConnections + "Return level: -35.3 dB\n" },
        { "invalid, both levels", [] (auto& r) { r.returnLevelDb = -12.34f; r.noiseFloorDb = -80.06f; }, "Couldn't reliably detect test signal", checkConnections + "Return level: -12.3 dB\nNoise floor: -80.1 dB\n" },
        { "valid", [] (auto& r) { r.validMeasurement = true; r.latencySamples = 480; r.returnLevelDb = -1.0f; r.noiseFloorDb = -90.0f; }, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AlertRecorder alerts;
        TabComponent tabs;
        auto& logTab = tabs.getLogTab();
        // The results file is not cleared first, so growth is measured from its current line
        // count.
        const auto linesBefore = nonEmptyLines (logTab.getResultsFile()).size();

        VexoResult result;
        result.dateTime = juce::Time::currentTimeMillis();
        result.deviceName = "Loopback";
        result.sampleRateHz = 48000.0;
        c.make (result);
        // Planting lastResult and then calling the listener with the sweep tester as source stands
        // in for the tester broadcasting a finished measurement.
        tabs.getSweepTester().lastResult = result;

        auto& panel = panelOf (tabs.getMainTab());
        // Controls start disabled, as during a measurement. The hand-over must enable them again,
        // which is checked through the Measure VEXO button.
        tabs.getMainTab().setControlsEnabled (false);

        // Checked at the moment the box is built: by then everything else must be written.
        bool storedBeforeBox = true;
        // Runs when AlertRecorder records a box. If any store were deferred past the box, the flag
        // would end false.
        alerts.onAlert = [&]
        {
            storedBeforeBox = logTab.resultsModel.results.size() == 1
                           && logTab.resultsModel.getArchiveFile().loadFileAsString().contains ("<ROW ")
                           && nonEmptyLines (logTab.getResultsFile()).size() == linesBefore + 1;
        };

        tabs.changeListenerCallback (&tabs.getSweepTester());
        // Lets posted messages run so that a box shown asynchronously is recorded before the
        // checks.
        AlertRecorder::pumpMessages (60);

        ASSERT_EQ (logTab.resultsModel.results.size(), 1);
        EXPECT_EQ (logTab.resultsModel.results[0]->dateTime, result.dateTime);
        EXPECT_EQ (nonEmptyLines (logTab.getResultsFile()).size(), linesBefore + 1);
        // The new line sits at the old end of the file and equals the model's CSV rendering of the
        // same result.
        EXPECT_EQ (nonEmptyLines (logTab.getResultsFile())[linesBefore], logTab.resultsModel.csvRowLine (&result));
        EXPECT_TRUE (buttonOf (tabs.getMainTab(), "Measure VEXO").isEnabled());
        // The panel's third label is the measured latency in samples.
        auto* latencyLabel = dynamic_cast<juce::Label*> (panel.getChildComponent (2));
        ASSERT_NE (latencyLabel, nullptr);
        // An invalid result shows "--" in place of a number; the valid case shows 480.
        EXPECT_EQ (latencyLabel->getText(), result.validMeasurement ? juce::String (result.latencySamples) : juce::String ("--"));

        if (c.title.isEmpty())
        {
            EXPECT_TRUE (alerts.alerts.empty());
        }
        else
        {
            // Exactly one box is expected even when several flags hold, as in the xrun case.
            ASSERT_EQ (alerts.alerts.size(), 1u);
            EXPECT_EQ (alerts.alerts[0].title, c.title);
            EXPECT_EQ (alerts.alerts[0].message, c.message);
            EXPECT_EQ (alerts.alerts[0].icon, juce::MessageBoxIconType::WarningIcon);
            EXPECT_EQ (alerts.alerts[0].buttons, juce::StringArray ("OK"));
            EXPECT_TRUE (storedBeforeBox);
        }

        // The archive outlives the container: start the next case with an empty table.
        logTab.resultsModel.getArchiveFile().deleteFile();
        logTab.getResultsFile().deleteFile();
    }
}

// Only the sweep tester's broadcasts carry results. An unrelated broadcaster and the device
// manager must produce neither a row nor a box.
TEST (TabHandOver, ChangesFromOtherBroadcastersAreIgnored)
{
    AlertRecorder alerts;
    TabComponent tabs;
    juce::ChangeBroadcaster other;

    tabs.changeListenerCallback (&other);
    tabs.changeListenerCallback (&tabs.getDeviceManager());
    AlertRecorder::pumpMessages (60);

    EXPECT_TRUE (alerts.alerts.empty());
    EXPECT_EQ (tabs.getLogTab().resultsModel.results.size(), 0);
}

// Bottom tabs 30 pixels deep, with Main first and selected. Every tab has the same dark
// background, and the outline is fully transparent.
TEST (TabComponentLayout, TabsAtTheBottomInTheirOrderAndColour)
{
    TabComponent tabs;
    auto& t = tabs.getTabs();

    EXPECT_EQ (t.getOrientation(), juce::TabbedButtonBar::TabsAtBottom);
    EXPECT_EQ (t.getTabBarDepth(), 30);
    EXPECT_EQ (t.getTabNames(), juce::StringArray ({ "Main", "Log", "About" }));
    EXPECT_EQ (t.getCurrentTabIndex(), 0);
    EXPECT_EQ (t.getTabContentComponent (0), &tabs.getMainTab());
    EXPECT_EQ (t.getTabContentComponent (1), &tabs.getLogTab());

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (t.getTabBackgroundColour (i), juce::Colour (0xff303030));

    EXPECT_EQ (t.findColour (juce::TabbedComponent::outlineColourId), juce::Colour (0x00000000));
    // Before any setSize the container already has a 200 by 200 size. After a resize, the tabbed
    // component fills it exactly.
    EXPECT_EQ (tabs.getBounds(), juce::Rectangle<int> (0, 0, 200, 200));
    tabs.setSize (840, 528);
    EXPECT_EQ (t.getBounds(), tabs.getLocalBounds());
}

// ASIO is registered second, yet it becomes the current type straight away, before any message is
// pumped.
TEST (TabComponentDevices, PrefersAsioAndOpensItsDefaultDeviceShortlyAfter)
{
    TabComponent tabs ([] (juce::AudioDeviceManager& manager)
                       {
                           manager.addAudioDeviceType (simulatedType ("Windows Audio"));
                           manager.addAudioDeviceType (simulatedType ("ASIO", { "ASIO Loopback" }));
                       });
    auto& manager = tabs.getDeviceManager();

    EXPECT_EQ (manager.getCurrentAudioDeviceType(), "ASIO");

    // The selection may already open a device; the reset then reopens it with one input and output.
    ASSERT_TRUE (pumpPastCallsDueWithin (TabComponent::deviceResetDelayMs));
    auto* device = manager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getTypeName(), "ASIO");
    EXPECT_EQ (device->getName(), "ASIO Loopback");
    // After the reset, exactly one input and one output channel are active.
    EXPECT_EQ (device->getActiveInputChannels().countNumberOfSetBits(), 1);
    EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 1);
}

// The empty ASIO type is still current right after construction. Once a device opens, the type has
// moved to DirectSound, the only type listing a device.
TEST (TabComponentDevices, AnAsioTypeWithoutDevicesGivesWayToTheFirstTypeWithDevices)
{
    TabComponent tabs ([] (juce::AudioDeviceManager& manager)
                       {
                           manager.addAudioDeviceType (simulatedType ("DirectSound"));
                           manager.addAudioDeviceType (simulatedType ("ASIO", {}));
                       });
    auto& manager = tabs.getDeviceManager();

    EXPECT_EQ (manager.getCurrentAudioDeviceType(), "ASIO");
    pumpUntil ([&]
               { return manager.getCurrentAudioDevice() != nullptr; },
               5000);
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (manager.getCurrentAudioDeviceType(), "DirectSound");
}

// Without ASIO, JACK wins over the types listed before it, but only while a server runs (the type
// lists devices); ASIO, even without a driver, still wins over JACK.
TEST (TabComponentDevices, JackIsPreferredWhenThereIsNoAsioAndItListsADevice)
{
    struct Type
    {
        const char* name;
        juce::StringArray devices;
    };

    struct Case
    {
        const char* name;
        std::vector<Type> types;
        juce::String typeAtConstruction, openedType;
    };

    const juce::StringArray loopback { "Loopback" };

    // An empty typeAtConstruction means no type is current after the constructor, as when JACK
    // lists nothing and there is no ASIO type. openedType is the type of the device open after the
    // deferred reset.
    const Case cases[] = {
        { "JACK running", { { "ALSA", loopback }, { "JACK", loopback } }, "JACK", "JACK" },
        { "no JACK server", { { "ALSA", loopback }, { "JACK", {} } }, {}, "ALSA" },
        { "ASIO beats JACK", { { "ALSA", loopback }, { "JACK", loopback }, { "ASIO", loopback } }, "ASIO", "ASIO" },
        { "ASIO without a driver", { { "ALSA", loopback }, { "JACK", loopback }, { "ASIO", {} } }, "ASIO", "ALSA" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TabComponent tabs ([&] (juce::AudioDeviceManager& manager)
                           {
                               for (const auto& type : c.types)
                                   manager.addAudioDeviceType (simulatedType (type.name, type.devices));
                           });
        auto& manager = tabs.getDeviceManager();
        EXPECT_EQ (manager.getCurrentAudioDeviceType(), c.typeAtConstruction);

        // Past the deferred reset, which may switch to another type.
        ASSERT_TRUE (pumpPastCallsDueWithin (TabComponent::deviceResetDelayMs));
        // The device may open later than the reset, so the test waits until one exists.
        pumpUntil ([&]
                   { return manager.getCurrentAudioDevice() != nullptr; },
                   5000);
        auto* device = manager.getCurrentAudioDevice();
        ASSERT_NE (device, nullptr);
        EXPECT_EQ (device->getTypeName(), c.openedType);
        EXPECT_EQ (manager.getCurrentAudioDeviceType(), c.openedType);
    }
}

// The whole chain inside the program: the Main tab arms the engine, the device plays and records,
// the engine publishes, and the container hands the result to both tabs.
TEST (TabComponentMeasurement, AMeasureClickEndsAsAResultInBothTabsWithoutABox)
{
    AlertRecorder alerts;
    // A single ASIO type whose device loops after 240 samples.
    TabComponent tabs ([] (juce::AudioDeviceManager& manager)
                       { manager.addAudioDeviceType (simulatedType ("ASIO")); });
    auto& manager = tabs.getDeviceManager();
    ASSERT_TRUE (pumpPastCallsDueWithin (TabComponent::deviceResetDelayMs));
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);

    // Calls the handler a click would run, so the Main tab arms the sweep tester on the open
    // device.
    buttonOf (tabs.getMainTab(), "Measure VEXO").onClick();
    // A row appears only after audio has run and the result has been handed over.
    pumpUntil ([&]
               { return tabs.getLogTab().resultsModel.results.size() == 1; },
               5000);

    ASSERT_EQ (tabs.getLogTab().resultsModel.results.size(), 1);
    const auto& row = *tabs.getLogTab().resultsModel.results[0];
    EXPECT_TRUE (row.validMeasurement);
    EXPECT_EQ (row.latencySamples, 240);
    EXPECT_EQ (row.deviceTypeName, "ASIO");
    EXPECT_TRUE (buttonOf (tabs.getMainTab(), "Measure VEXO").isEnabled());

    // Pumping further gives a late box time to appear; a valid result must raise none.
    AlertRecorder::pumpMessages (60);
    EXPECT_TRUE (alerts.alerts.empty());
}

// The Main tab hears of the result first: when its controls come back, the Log tab has no row yet.
TEST (TabHandOver, TheMainTabGetsTheResultBeforeTheLogTab)
{
    struct EnablementWatcher : public juce::ComponentListener
    {
        std::function<void()> onEnabled;
        void componentEnablementChanged (juce::Component& c) override
        {
            if (c.isEnabled())
                onEnabled();
        }
    };

    AlertRecorder alerts;
    TabComponent tabs;
    auto& measure = buttonOf (tabs.getMainTab(), "Measure VEXO");
    tabs.getMainTab().setControlsEnabled (false);

    // The value stays -1 if the button is never enabled during the hand-over, which fails the
    // check below.
    int rowsWhenEnabled = -1;
    EnablementWatcher watcher;
    watcher.onEnabled = [&] { rowsWhenEnabled = tabs.getLogTab().resultsModel.results.size(); };
    measure.addComponentListener (&watcher);

    VexoResult result;
    result.validMeasurement = true;
    result.latencySamples = 480;
    tabs.getSweepTester().lastResult = result;
    // No messages are pumped, so the re-enable and the new row both happen inside this call. That
    // is why the watcher can be removed right after it.
    tabs.changeListenerCallback (&tabs.getSweepTester());
    measure.removeComponentListener (&watcher);

    EXPECT_EQ (rowsWhenEnabled, 0);
    EXPECT_EQ (tabs.getLogTab().resultsModel.results.size(), 1);
    // Deleting the archive means later tests start with an empty table.
    tabs.getLogTab().resultsModel.getArchiveFile().deleteFile();
}

// Only the tab names pass through the translation function here.
TEST (TabComponentLayout, TabNamesAreTranslated)
{
    // Installs mappings parsed from text, with false keeping key matching case-sensitive. The
    // container lives inside the block so it is destroyed before the mappings are cleared.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings ("language: Test\n"
                                                                            "\"Main\" = \"Haupt\"\n"
                                                                            "\"Log\" = \"Protokoll\"\n"
                                                                            "\"About\" = \"Info\"\n",
                                                                            false));
    {
        TabComponent tabs;
        EXPECT_EQ (tabs.getTabs().getTabNames(), juce::StringArray ({ "Haupt", "Protokoll", "Info" }));
    }
    // Clearing the mappings lets later tests see untranslated names.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
}

// The Main and Log tabs carry the delete flag but go first as members; the tabbed component then
// deletes only the About tab.
TEST (TabComponentLayout, TheTabbedComponentDeletesOnlyTheAboutTab)
{
    struct DeletionWatcher : public juce::ComponentListener
    {
        juce::StringArray deleted;
        void componentBeingDeleted (juce::Component& c) override { deleted.add (c.getName()); }
    };

    DeletionWatcher watcher;
    {
        TabComponent tabs;
        auto& t = tabs.getTabs();

        for (int i = 0; i < 3; ++i)
        {
            auto* content = t.getTabContentComponent (i);
            ASSERT_NE (content, nullptr);
            // deleteByTabComp_ is the property juce::TabbedComponent sets on content it was told
            // to delete. All three tabs carry it.
            EXPECT_TRUE ((bool) content->getProperties()["deleteByTabComp_"]) << i;
            content->setName ("tab " + juce::String (i));
            content->addComponentListener (&watcher);
        }
    }

    // Log (tab 1) goes before Main (tab 0), so among the members the Log tab is destroyed first.
    // About (tab 2) goes last, deleted by the tabbed component.
    EXPECT_EQ (watcher.deleted, juce::StringArray ({ "tab 1", "tab 0", "tab 2" }));
}
