/*
 * Tests drive the sweep engine through a real juce::AudioDeviceManager whose only device is a
 * simulated loopback device, then check the published result, the log lines and any alert windows.
 * LoopbackRig owns the manager and the engine and counts each change broadcast it receives as one
 * published result. Tests arm a run, pump the message loop until the count rises, then read the
 * engine's lastResult. Device events such as xruns, restarts, stops, errors, format changes and
 * stalls are injected mid-run to check that exactly one flagged result comes out and that the next
 * run still measures. The Windows Audio tests check that selecting a device type alone raises the
 * engine's warning alert.
 */
#include "engine/SweepTester.h"
#include "support/AlertRecorder.h"
#include "support/MessagePump.h"
#include "support/SimulatedLoopbackDeviceType.h"
#include "support/TestLogger.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// A device manager with one simulated loopback device open and the engine as its audio callback,
// as the program's tab container sets it up.
struct LoopbackRig : public juce::ChangeListener
{
    // The defaults (an ASIO type, one input and one output, 48 kHz, 256-sample buffer) are exactly
    // what the LoopbackDelay test expects to see copied into the result.
    explicit LoopbackRig (SimulatedLoopbackDevice::Settings settings = {},
                          const juce::String& typeName = "ASIO",
                          int numInputs = 1,
                          int numOutputs = 1,
                          double sampleRate = 48000.0,
                          int bufferSize = 256)
    {
        // The type offers a single device called "Loopback", which is the name every result is
        // expected to carry.
        manager.addAudioDeviceType (std::make_unique<SimulatedLoopbackDeviceType> (typeName, juce::StringArray { "Loopback" }, settings));
        // The engine is created before the type is selected, so it already exists when the manager
        // switches type and opens the device. The Windows Audio tests show the engine reacts to
        // that selection. Passing this makes the rig's changeListenerCallback the counter of
        // published results.
        engine = std::make_unique<SweepTester> (this, manager);
        manager.setCurrentAudioDeviceType (typeName, true);
        // An empty string means the device opened; tests assert on it and print it on failure.
        openError = SimulatedLoopbackDeviceType::openDevice (manager, numInputs, numOutputs, sampleRate, bufferSize);

        // The engine is attached only after the device is open, so its first callback already sees
        // the final set-up.
        manager.addAudioCallback (engine.get());
    }

    ~LoopbackRig() override
    {
        // The callback is detached before the engine is destroyed, so no audio block can reach a
        // deleted engine.
        manager.removeAudioCallback (engine.get());
        engine.reset();
    }

    SimulatedLoopbackDevice& device()
    {
        // The cast only succeeds while the manager's current device is the simulated one; the
        // assertion fires in debug builds only.
        auto* d = dynamic_cast<SimulatedLoopbackDevice*> (manager.getCurrentAudioDevice());
        jassert (d != nullptr);
        return *d;
    }

    // Tests treat a false return as a timeout. Results are counted cumulatively, so pass the total
    // expected so far, not the number of new ones.
    bool waitForResults (int count, int timeoutMs = 10000)
    {
        return pumpUntil ([&]
                          { return resultsReceived >= count; },
                          timeoutMs);
    }

    VexoResult measure()
    {
        // The count is taken before arming so the same helper serves second runs: with one result
        // already in, it waits for two.
        const auto before = resultsReceived;
        engine->startMeasurement();
        // This is EXPECT rather than ASSERT because the function returns a value. On a timeout the
        // test goes on with whatever lastResult already held.
        EXPECT_TRUE (waitForResults (before + 1));
        return engine->lastResult;
    }

    // Each broadcast counts as one result, which lets tests catch a run that publishes twice.
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++resultsReceived; }

    juce::AudioDeviceManager manager;
    std::unique_ptr<SweepTester> engine;
    juce::String openError;
    int resultsReceived = 0;
};

// Only the loop delay and the two reported latencies are set; every other setting keeps its
// default.
SimulatedLoopbackDevice::Settings loopback (int delay, int inputLatency, int outputLatency)
{
    SimulatedLoopbackDevice::Settings s;
    s.loopDelaySamples = delay;
    s.inputLatencySamples = inputLatency;
    s.outputLatencySamples = outputLatency;
    return s;
}

} // namespace

//==============================================================================
struct DelayCase
{
    // delay is the true loop in samples; the two latencies are what the device reports, kept
    // separate from the delay.
    int delay, inputLatency, outputLatency;
};

class LoopbackDelay : public testing::TestWithParam<DelayCase>
{
};

// Checks the sample-exact delay and that every piece of device metadata reaches the result. The
// noise floor is -250 dB because the default loop adds no noise.
TEST_P (LoopbackDelay, IsMeasuredExactlyThroughTheDeviceManager)
{
    const auto c = GetParam();
    TestLogger log;
    LoopbackRig rig (loopback (c.delay, c.inputLatency, c.outputLatency));
    ASSERT_TRUE (rig.openError.isEmpty()) << rig.openError;

    const auto r = rig.measure();

    EXPECT_TRUE (r.validMeasurement);
    EXPECT_EQ (r.latencySamples, c.delay);
    EXPECT_FALSE (r.suspectResult);
    EXPECT_FALSE (r.xRunOccurred);
    EXPECT_EQ (r.deviceTypeName, "ASIO");
    EXPECT_EQ (r.deviceName, "Loopback");
    EXPECT_EQ (r.sampleRateHz, 48000.0);
    EXPECT_EQ (r.bufferSizeSamples, 256);
    EXPECT_EQ (r.deviceInputLatencySamples, c.inputLatency);
    EXPECT_EQ (r.deviceOutputLatencySamples, c.outputLatency);
    EXPECT_EQ (r.numInputs, 1);
    EXPECT_EQ (r.numOutputs, 1);
    EXPECT_EQ (r.bitDepth, 24);
    EXPECT_EQ (r.activeInput, "Input 1");
    EXPECT_NEAR (r.correlationFactor, 50.12f, 0.01f);
    EXPECT_EQ (r.noiseFloorDb, -250.0f);
    EXPECT_NEAR (r.returnLevelDb, 0.0f, 0.01f);
    EXPECT_NEAR ((double) r.dateTime, (double) juce::Time::currentTimeMillis(), 60000.0);
    // Each analysed run logs exactly one line for channel 0 with the delay it measured.
    EXPECT_EQ (log.countLines ("VEXO Measurement: Ch = 0, measured VEXO = " + juce::String (c.delay)), 1);
}

// The reported latencies are picked so that each delay lies inside the search window and within
// the non-suspect band.
INSTANTIATE_TEST_SUITE_P (Delays,
                          LoopbackDelay,
                          testing::Values (DelayCase { 1, 0, 1 },
                                           DelayCase { 37, 17, 20 },
                                           DelayCase { 480, 224, 256 },
                                           DelayCase { 2047, 1000, 1000 }),
                          [] (const testing::TestParamInfo<DelayCase>& delayCase)
                          { return std::to_string (delayCase.param.delay) + "Samples"; });

TEST (LoopbackDevice, BufferSizeAndRateDoNotChangeTheMeasuredDelay)
{
    // The delay is counted in samples, so it must stay 333 at 44.1, 96 and 48 kHz, including with
    // a 2048-sample buffer much larger than the delay itself.
    for (auto [rate, buffer] : { std::pair { 44100.0, 64 }, std::pair { 96000.0, 1024 }, std::pair { 48000.0, 2048 } })
    {
        LoopbackRig rig (loopback (333, 150, 180), "ASIO", 1, 1, rate, buffer);
        const auto r = rig.measure();

        EXPECT_TRUE (r.validMeasurement) << rate << " " << buffer;
        EXPECT_EQ (r.latencySamples, 333) << rate << " " << buffer;
        EXPECT_EQ (r.sampleRateHz, rate);
        EXPECT_EQ (r.bufferSizeSamples, buffer);
    }
}

// Input gains 0.2, 0.9 and 0.5 make index 1 the strongest, so its name "Mic R" is reported. The
// return level is 20*log10(0.9), about -0.92 dB.
TEST (LoopbackDevice, StrongestInputIsChosenAndNamed)
{
    auto settings = loopback (300, 150, 150);
    settings.inputChannelNames = { "Mic L", "Mic R", "Line 3" };
    settings.outputChannelNames = { "Out 1", "Out 2" };
    settings.inputGains = { 0.2f, 0.9f, 0.5f };
    LoopbackRig rig (settings, "ASIO", 3, 2);

    const auto r = rig.measure();

    EXPECT_TRUE (r.validMeasurement);
    EXPECT_EQ (r.latencySamples, 300);
    EXPECT_EQ (r.activeInput, "Mic R");
    EXPECT_EQ (r.numInputs, 3);
    EXPECT_EQ (r.numOutputs, 2);
    EXPECT_NEAR (r.returnLevelDb, 20.0f * std::log10 (0.9f), 0.01f);
}

TEST (LoopbackDevice, NoiseNearTheMarginDecidesValidity)
{
    // White noise at -60 dBFS RMS; the return must stand more than 15 dB above it.
    bool sawValid = false, sawInvalid = false;

    // Since the noise is at -60 dB, the 15 dB margin puts the boundary near -45 dB. From -44 dB
    // upward (16 dB clear) a run must be valid, and from -56 dB downward (4 dB) it must be
    // invalid. The values in between may go either way and are only checked for consistency.
    for (auto gainDb : { -30.0f, -40.0f, -44.0f, -46.0f, -48.0f, -50.0f, -52.0f, -56.0f, -60.0f })
    {
        auto settings = loopback (500, 250, 250);
        settings.gain = juce::Decibels::decibelsToGain (gainDb);
        settings.noiseRms = juce::Decibels::decibelsToGain (-60.0f);
        // A fixed seed makes the noise identical on every run, so the borderline cases are
        // repeatable.
        settings.noiseSeed = 1234;
        LoopbackRig rig (settings);

        const auto r = rig.measure();

        EXPECT_NEAR (r.noiseFloorDb, -60.0f, 0.5f) << gainDb;
        // Invalid results report -1 rather than a guessed delay.
        EXPECT_EQ (r.latencySamples, r.validMeasurement ? 500 : -1) << gainDb;

        sawValid |= r.validMeasurement;
        sawInvalid |= ! r.validMeasurement;

        if (gainDb >= -44.0f)
        {
            EXPECT_TRUE (r.validMeasurement) << gainDb;
        }

        if (gainDb <= -56.0f)
        {
            EXPECT_FALSE (r.validMeasurement) << gainDb;
        }
    }

    // This guards against the sweep of gains never crossing the validity boundary at all.
    EXPECT_TRUE (sawValid && sawInvalid);
}

//==============================================================================
enum class Injected
{
    // The order must match the eventNames array used to name the test instances.
    xRun,
    restart,
    stop,
    error
};

class DeviceEventDuringRun : public testing::TestWithParam<Injected>
{
};

std::string eventName (const testing::TestParamInfo<Injected>& info)
{
    const char* eventNames[] = { "XRun", "Restart", "Stop", "Error" };
    // This indexes by the enum's value, so a new enumerator needs a matching name here.
    return eventNames[(int) info.param];
}

TEST_P (DeviceEventDuringRun, EndsTheRunWithOneFlaggedResult)
{
    TestLogger log;
    auto settings = loopback (500, 250, 250);
    settings.speedFactor = 1.0; // a half-second run, so the event surely lands inside it
    LoopbackRig rig (settings);
    auto& device = rig.device();

    // The event is injected right after arming so that it lands inside the half-second run.
    rig.engine->startMeasurement();

    switch (GetParam())
    {
        case Injected::xRun:
            device.injectXRuns();
            break;
        case Injected::restart:
            ASSERT_TRUE (device.injectRestart());
            break;
        case Injected::stop:
            ASSERT_TRUE (device.injectStop());
            break;
        case Injected::error:
            ASSERT_TRUE (device.injectError ("cable pulled"));
            break;
    }

    // After the first result arrives, another 300 ms of pumping gives a second, unwanted
    // publication time to show up.
    ASSERT_TRUE (rig.waitForResults (1));
    pumpFor (300);
    EXPECT_EQ (rig.resultsReceived, 1);

    const auto r = rig.engine->lastResult;
    const auto p = GetParam();

    // Each flag is set only by its own event, never by another.
    EXPECT_EQ (r.xRunOccurred, p == Injected::xRun);
    EXPECT_EQ (r.deviceRestarted, p == Injected::restart);
    EXPECT_EQ (r.deviceStopped, p == Injected::stop);
    EXPECT_EQ (r.deviceError, p == Injected::error);
    EXPECT_FALSE (r.validMeasurement);
    EXPECT_EQ (r.latencySamples, -1);
    EXPECT_EQ (r.deviceName, "Loopback");
    EXPECT_EQ (r.deviceInputLatencySamples, 250);

    const juce::String prefix ("VEXO Measurement: VEXO: ");
    EXPECT_EQ (log.countLines (prefix + "Audio Device about to start or restart during test"), p == Injected::restart ? 1 : 0);
    EXPECT_EQ (log.countLines (prefix + "Audio Device stopped during test"), p == Injected::stop ? 1 : 0);
    EXPECT_EQ (log.countLines (prefix + "Audio Device error: cable pulled"), p == Injected::error ? 1 : 0);

    if (p == Injected::xRun)
    {
        // Analysed, so suspect as every invalid analysed result, though the loop was fine.
        EXPECT_TRUE (r.suspectResult);
        EXPECT_EQ (log.countLines ("VEXO Measurement: Ch = 0, measured VEXO = 500"), 1);
    }
    else
    {
        // Runs that were never analysed keep the defaults: "N/A", -200 dB return, -250 dB floor
        // and zero correlation.
        EXPECT_FALSE (r.suspectResult);
        EXPECT_EQ (r.activeInput, "N/A");
        EXPECT_EQ (r.returnLevelDb, -200.0f);
        EXPECT_EQ (r.noiseFloorDb, -250.0f);
        EXPECT_EQ (r.correlationFactor, 0.0f);
        EXPECT_TRUE (log.linesStartingWith ("VEXO Measurement: Ch = ").isEmpty());
    }

    // A stopped device is not restarted, so only the other events are followed by a second run,
    // which must measure 500 normally.
    if (p != Injected::stop)
    {
        const auto next = rig.measure();
        EXPECT_TRUE (next.validMeasurement);
        EXPECT_EQ (next.latencySamples, 500);
        EXPECT_EQ (rig.resultsReceived, 2);
    }
}

INSTANTIATE_TEST_SUITE_P (Events,
                          DeviceEventDuringRun,
                          testing::Values (Injected::xRun, Injected::restart, Injected::stop, Injected::error),
                          eventName);

TEST (LoopbackDevice, SeveralEventsInOneRunStillGiveOneResultFlaggedByTheFirst)
{
    struct Sequence
    {
        std::vector<Injected> events;
        // This points to the one flag the first event in the sequence should set.
        bool VexoResult::*expectedFlag;
    };

    const Sequence sequences[] = {
        { { Injected::restart, Injected::stop }, &VexoResult::deviceRestarted },
        { { Injected::restart, Injected::error, Injected::restart }, &VexoResult::deviceRestarted },
        { { Injected::error, Injected::stop }, &VexoResult::deviceError },
        { { Injected::error, Injected::restart, Injected::error }, &VexoResult::deviceError },
    };

    for (const auto& sequence : sequences)
    {
        auto settings = loopback (500, 250, 250);
        settings.speedFactor = 1.0;
        LoopbackRig rig (settings);
        auto& device = rig.device();

        rig.engine->startMeasurement();

        for (auto e : sequence.events)
        {
            if (e == Injected::restart)
                device.injectRestart();
            else if (e == Injected::stop)
                device.injectStop();
            else
                device.injectError ("glitch");
        }

        ASSERT_TRUE (rig.waitForResults (1));
        pumpFor (300);
        EXPECT_EQ (rig.resultsReceived, 1);

        const auto& r = rig.engine->lastResult;
        EXPECT_TRUE (r.*sequence.expectedFlag);
        EXPECT_EQ ((int) r.deviceRestarted + (int) r.deviceStopped + (int) r.deviceError, 1);
    }
}

// Events arriving while no run is armed must neither publish nor log anything.
TEST (LoopbackDevice, StopOrErrorWhileIdlePublishesNothing)
{
    TestLogger log;
    LoopbackRig rig (loopback (500, 250, 250));
    auto& device = rig.device();

    EXPECT_TRUE (device.injectError ("idle error"));
    EXPECT_TRUE (device.injectRestart());
    EXPECT_TRUE (device.injectStop());
    pumpFor (200);

    EXPECT_EQ (rig.resultsReceived, 0);
    EXPECT_TRUE (log.linesStartingWith ("VEXO Measurement:").isEmpty());
}

// A device that cannot count xruns must not be treated as having had one.
TEST (LoopbackDevice, DeviceThatCannotCountXRunsStillGivesValidResults)
{
    auto settings = loopback (700, 350, 350);
    settings.countsXRuns = false;
    LoopbackRig rig (settings);

    const auto r = rig.measure();

    EXPECT_FALSE (r.xRunOccurred);
    EXPECT_TRUE (r.validMeasurement);
    EXPECT_EQ (r.latencySamples, 700);
}

TEST (LoopbackDevice, RestartOntoAnotherDeviceTakesTheResultFromThatDevice)
{
    SimulatedLoopbackDevice::Settings otherSettings;
    otherSettings.inputLatencySamples = 96;
    otherSettings.outputLatencySamples = 112;
    otherSettings.bitDepth = 16;
    otherSettings.inputChannelNames = { "A", "B", "C" };
    SimulatedLoopbackDevice other ("Other interface", "DirectSound", otherSettings);
    // Masks 0b111 and 0b1 open three inputs and one output at 96 kHz with a 512-sample buffer,
    // which the result must then report.
    ASSERT_TRUE (other.open (juce::BigInteger (0b111), juce::BigInteger (0b1), 96000.0, 512).isEmpty());

    auto settings = loopback (500, 250, 250);
    settings.speedFactor = 1.0;
    LoopbackRig rig (settings);

    rig.engine->startMeasurement();
    // The restart moves the rig onto the other device, and the result's metadata is taken from
    // that device rather than from "Loopback".
    ASSERT_TRUE (rig.device().injectRestart (&other));
    ASSERT_TRUE (rig.waitForResults (1));

    const auto r = rig.engine->lastResult;
    EXPECT_TRUE (r.deviceRestarted);
    EXPECT_EQ (r.deviceTypeName, "DirectSound");
    EXPECT_EQ (r.deviceName, "Other interface");
    EXPECT_EQ (r.sampleRateHz, 96000.0);
    EXPECT_EQ (r.bufferSizeSamples, 512);
    EXPECT_EQ (r.deviceInputLatencySamples, 96);
    EXPECT_EQ (r.deviceOutputLatencySamples, 112);
    EXPECT_EQ (r.bitDepth, 16);
    EXPECT_EQ (r.numInputs, 3);
    EXPECT_EQ (r.numOutputs, 1);
}

// The device's rate or buffer size changes between two blocks without a restart, as a JACK
// server's period does: the capture then mixes two set-ups.
TEST (LoopbackDevice, FormatChangedDuringARunIsReportedAsARestart)
{
    struct Case
    {
        const char* what;
        double sampleRate;
        int bufferSize;
        bool restart;
    };

    // "same values again" repeats the rig's own 48 kHz and 256 set-up, so nothing changes and the
    // run stays valid.
    const Case cases[] = {
        { "buffer size", 48000.0, 1024, true },
        { "sample rate", 96000.0, 256, true },
        { "both", 44100.0, 64, true },
        { "same values again", 48000.0, 256, false },
    };

    for (const auto& c : cases)
    {
        TestLogger log;
        auto settings = loopback (500, 250, 250);
        settings.speedFactor = 1.0;
        LoopbackRig rig (settings);

        rig.engine->startMeasurement();
        ASSERT_TRUE (rig.device().injectFormatChange (c.sampleRate, c.bufferSize)) << c.what;
        ASSERT_TRUE (rig.waitForResults (1)) << c.what;
        pumpFor (100);
        EXPECT_EQ (rig.resultsReceived, 1) << c.what;

        const auto r = rig.engine->lastResult;
        EXPECT_EQ (r.deviceRestarted, c.restart) << c.what;
        EXPECT_EQ (r.validMeasurement, ! c.restart) << c.what;
        EXPECT_FALSE (r.deviceStopped || r.deviceError) << c.what;
        // The reported buffer is the one in force at the end, so it equals the injected value in
        // every case.
        EXPECT_EQ (r.bufferSizeSamples, c.bufferSize) << c.what;
        EXPECT_EQ (log.countLines ("VEXO Measurement: VEXO: Audio Device about to start or restart during test"), c.restart ? 1 : 0) << c.what;
        // Only runs that were analysed log a channel line, so a reported restart leaves none.
        EXPECT_EQ (log.linesStartingWith ("VEXO Measurement: Ch = ").isEmpty(), c.restart) << c.what;

        // The next run is armed with the new set-up and measures normally.
        const auto next = rig.measure();
        EXPECT_TRUE (next.validMeasurement) << c.what;
        EXPECT_EQ (next.latencySamples, 500) << c.what;
    }
}

// A device that goes quiet without reporting anything: the run still ends, as a stop, once the
// capture is well overdue (half a second of capture plus one second).
TEST (LoopbackDevice, RunOnADeviceThatFallsSilentEndsAsAStop)
{
    enum class Silence
    {
        stallsDuringTheRun,
        stalledBeforeArming,
        closedItselfBeforeArming
    };

    const std::pair<Silence, const char*> cases[] = {
        { Silence::stallsDuringTheRun, "stalls during the run" },
        { Silence::stalledBeforeArming, "stalled before arming" },
        { Silence::closedItselfBeforeArming, "closed itself before arming" },
    };

    for (const auto& [silence, what] : cases)
    {
        TestLogger log;
        auto settings = loopback (500, 250, 250);
        settings.speedFactor = 1.0;
        LoopbackRig rig (settings);
        auto& device = rig.device();

        if (silence == Silence::stalledBeforeArming)
            device.setStalled (true);
        else if (silence == Silence::closedItselfBeforeArming)
            device.close();

        // The time is taken before arming, so the measured wait covers the whole run.
        const auto armedAt = juce::Time::getMillisecondCounterHiRes();
        rig.engine->startMeasurement();

        if (silence == Silence::stallsDuringTheRun)
        {
            pumpFor (100);
            device.setStalled (true);
        }

        ASSERT_TRUE (rig.waitForResults (1)) << what;
        const auto endedAfterMs = juce::Time::getMillisecondCounterHiRes() - armedAt;
        pumpFor (200);
        EXPECT_EQ (rig.resultsReceived, 1) << what;
        // 24200 samples at 48 kHz is about 504 ms, plus one second gives roughly 1504 ms as the
        // earliest allowed end.
        EXPECT_GE (endedAfterMs, 1000.0 * 24200 / 48000 + 1000.0) << what;

        const auto r = rig.engine->lastResult;
        EXPECT_TRUE (r.deviceStopped) << what;
        EXPECT_FALSE (r.deviceRestarted || r.deviceError || r.xRunOccurred || r.validMeasurement) << what;
        EXPECT_EQ (r.latencySamples, -1) << what;
        EXPECT_EQ (r.deviceName, "Loopback") << what;
        EXPECT_EQ (log.countLines ("VEXO Measurement: VEXO: Audio Device stopped during test"), 1) << what;
        EXPECT_TRUE (log.linesStartingWith ("VEXO Measurement: Ch = ").isEmpty()) << what;

        // A device that closed itself stays closed, so it cannot run a second measurement.
        if (silence != Silence::closedItselfBeforeArming)
        {
            // Nothing of the abandoned run is left behind when the device comes back.
            device.setStalled (false);
            const auto next = rig.measure();
            EXPECT_TRUE (next.validMeasurement) << what;
            EXPECT_EQ (next.latencySamples, 500) << what;
            EXPECT_EQ (rig.resultsReceived, 2) << what;
        }
    }
}

//==============================================================================
TEST (WindowsAudioWarning, IsShownOncePerProgramRun)
{
    // The alert text must match this exactly, including the blank line.
    const juce::String message ("You are unlikely to get consistent latency measurements with Windows Audio "
                                "(especially if you use built-in speakers & microphones).\n\n"
                                "We recommend using an ASIO driver instead.");
    AlertRecorder recorder;
    juce::AudioDeviceManager manager;

    for (auto* name : { "Windows Audio", "Windows Audio (Exclusive Mode)", "Windows Audio (Low Latency Mode)" })
        manager.addAudioDeviceType (std::make_unique<SimulatedLoopbackDeviceType> (name));

    // No listener is given, so results are not counted here; only alerts matter.
    SweepTester engine (nullptr, manager);
    bool dismissedOnce = false;

    // Three distinct Windows types are selected, and then the first is selected again.
    for (auto* name : { "Windows Audio", "Windows Audio (Exclusive Mode)", "Windows Audio (Low Latency Mode)", "Windows Audio" })
    {
        manager.closeAudioDevice(); // switching types with a device open waits 1.5 s
        manager.setCurrentAudioDeviceType (name, true);
        ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
        pumpFor (100);

        // The total stays at one after every selection, so only the first Windows type raised the
        // alert.
        ASSERT_EQ (recorder.alerts.size(), 1u) << name;
        // A window is open only on the first pass, because every later pass has dismissedOnce set.
        EXPECT_EQ (AlertRecorder::openAlertWindows().size(), juce::String (name) == "Windows Audio" && recorder.alerts.size() == 1 && ! dismissedOnce ? 1 : 0);
        AlertRecorder::dismissAll();
        dismissedOnce = true;
    }

    const auto& alert = recorder.alerts.front();
    EXPECT_EQ (alert.title, "Tarnwick");
    EXPECT_EQ (alert.message, message);
    EXPECT_EQ (alert.icon, juce::MessageBoxIconType::WarningIcon);
    // The alert has a single OK button.
    EXPECT_EQ (alert.buttons, juce::StringArray ("OK"));

    manager.closeAudioDevice();
}

TEST (WindowsAudioWarning, FirstWindowsTypeShowsItAndOtherTypesNever)
{
    struct Case
    {
        const char* type;
        bool warns;
    };

    // The lowercase name still warns, so the match ignores case. ASIO, DirectSound and CoreAudio
    // never warn.
    for (auto c : { Case { "ASIO", false }, Case { "DirectSound", false }, Case { "CoreAudio", false }, Case { "Windows Audio (Exclusive Mode)", true }, Case { "windows audio (low latency mode)", true } })
    {
        // Each case has its own recorder, manager and engine, so a Windows type still warns after
        // an earlier case has done so.
        AlertRecorder recorder;
        juce::AudioDeviceManager manager;
        manager.addAudioDeviceType (std::make_unique<SimulatedLoopbackDeviceType> (c.type));
        SweepTester engine (nullptr, manager);
        manager.setCurrentAudioDeviceType (c.type, true);
        pumpFor (100);

        EXPECT_EQ (recorder.alerts.size(), c.warns ? 1u : 0u) << c.type;
        AlertRecorder::dismissAll();
        manager.closeAudioDevice();
    }
}
