/*
 * Tests the sweep tester's measurement engine: the shape and placement of its test pattern, delay
 * detection by correlating the capture against that pattern, the suspicion and validity rules, the
 * logged correlation chart, hostile inputs and the audio callback. ArmedEngine opens a simulated
 * loopback device and arms the engine on it through the test-access class without starting audio.
 * Each test then writes a delayed copy of the pattern straight into the capture buffer. Each test
 * calls analyse through the same access class and checks the returned result and the lines caught
 * by TestLogger. FastCorrelation holds the engine's correlate to a plain reference loop bit for
 * bit, and LevelHelpers rebuilds the exact summation order of sumOfSquares.
 */
#include "engine/SweepTester.h"
#include "support/MessagePump.h"
#include "support/PlainCorrelation.h"
#include "support/SimulatedLoopbackDevice.h"
#include "support/SweepTesterTestAccess.h"
#include "support/TestLogger.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace
{
using Access = SweepTesterTestAccess;

// An engine armed on a device that is opened but never started, with a capture the test fills.
struct ArmedEngine : public juce::ChangeListener
{
    // The defaults give a reported latency of 128 + 128 = 256 samples at 48 kHz with one input;
    // typeName sets the device type that the result reports, which BaseResult uses to switch the
    // CoreAudio fields on.
    explicit ArmedEngine (int inputLatency = 128,
                          int outputLatency = 128,
                          double sampleRate = 48000.0,
                          int numInputs = 1,
                          const juce::String& typeName = "ASIO")
        : device ("Loopback", typeName, makeSettings (inputLatency, outputLatency))
    {
        // Inputs 0 to numInputs − 1 and only output 0 are enabled; the capture's channel count
        // follows the enabled inputs, so three inputs give the three-channel capture checked in
        // the sample-rate test.
        juce::BigInteger inputs, outputs;
        inputs.setRange (0, numInputs, true);
        outputs.setBit (0);
        device.open (inputs, outputs, sampleRate, 256);
        // Arming comes after open, so the engine is armed on the device's opened rate and channel
        // set; the tests read capture and signal lengths from it afterwards.
        Access::arm (engine, device);
    }

    static SimulatedLoopbackDevice::Settings makeSettings (int inputLatency, int outputLatency)
    {
        SimulatedLoopbackDevice::Settings s;
        s.inputLatencySamples = inputLatency;
        s.outputLatencySamples = outputLatency;
        // Four names let a test enable inputs 1 and 3 and still find "In B" and "In D" in the
        // result.
        s.inputChannelNames = { "In A", "In B", "In C", "In D" };
        return s;
    }

    int patternStart() const { return Access::testPatternStart (engine); }
    juce::AudioBuffer<float>& capture() { return Access::capture (engine); }

    // What a clean loopback with this delay and gain returns on channel ch.
    void returnPattern (int ch, int delay, float gain = 1.0f)
    {
        const auto& signal = Access::testSignal (engine);
        auto* out = capture().getWritePointer (ch);

        // This adds rather than overwrites, so calls on one channel sum; samples whose shifted
        // index falls outside the capture are dropped, so a negative delay loses the pattern's
        // first samples and a large delay loses its tail.
        for (int i = 0; i < signal.getNumSamples(); ++i)
            if (i + delay >= 0 && i + delay < capture().getNumSamples())
                out[i + delay] += gain * signal.getSample (0, i);
    }

    // Passing true makes the analysis treat the run as overrun, as XRunMakesAnyResultInvalid
    // checks.
    VexoResult analyse (bool xRun = false) { return Access::analyse (engine, xRun); }

    // Counts the change messages from the engine, which gets this object as its listener.
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++resultsReceived; }

    // These are declared before engine, so the manager and the device are built before the engine
    // that uses them and are destroyed after it.
    juce::AudioDeviceManager manager;
    SimulatedLoopbackDevice device;
    SweepTester engine { this, manager };
    int resultsReceived = 0;
};

// Logs a chart through a bare engine with no listener and returns the text after the first "chart
// " of the first logged line, which starts with "| " and ends with " |".
juce::String chartOf (const std::vector<float>& values, int first, int count)
{
    TestLogger log;
    juce::AudioDeviceManager manager;
    SweepTester engine (nullptr, manager);
    Access::logChart (engine, values.data(), (int) values.size(), first, count);
    return log.getLines()[0].fromFirstOccurrenceOf ("chart ", false, false);
}
} // namespace

//==============================================================================
TEST (TestPattern, TwelveHalfSineLobesOfAlternatingSignAtMinusThreeDb)
{
    ArmedEngine e;
    const auto& signal = Access::testSignal (e.engine);
    const auto start = e.patternStart();
    // −3 dB as a gain: 10^(−3/20) ≈ 0.70795.
    const auto amplitude = std::pow (10.0f, -3.0f / 20.0f);

    struct Lobe
    {
        int start, length;
    };

    // The lobe lengths sum to 200, and each lobe starts where the previous one ends: 0 + 7 = 7, 7
    // + 10 = 17, and so on up to 179 + 21 = 200.
    const Lobe lobes[] = { { 0, 7 }, { 7, 10 }, { 17, 12 }, { 29, 14 }, { 43, 16 }, { 59, 8 }, { 67, 12 }, { 79, 28 }, { 107, 32 }, { 139, 24 }, { 163, 16 }, { 179, 21 } };

    int total = 0;

    for (int lobe = 0; lobe < 12; ++lobe)
    {
        const auto [lobeStart, length] = lobes[lobe];
        // Even lobes are positive and odd lobes negative.
        const auto sign = lobe % 2 == 0 ? amplitude : -amplitude;

        // Sample k of a lobe of length L is sin(πk / L), half a period, so its first sample is
        // exactly zero and its sample L would be the next lobe's zero.
        EXPECT_EQ (signal.getSample (0, start + lobeStart), 0.0f) << lobe;

        for (int k = 0; k < length; ++k)
        {
            // The expected value is computed in double and then cast, and EXPECT_EQ compares it to
            // the last bit.
            EXPECT_EQ (signal.getSample (0, start + lobeStart + k),
                       (float) std::sin (juce::MathConstants<double>::twoPi / (2.0 * length) * k) * sign)
                << lobe << " " << k;
        }

        // The middle sample (k = L / 2, e.g. 3 for a 7-sample lobe) must carry the lobe's sign,
        // which rules out a lobe drawn upside down.
        EXPECT_GT (signal.getSample (0, start + lobeStart + length / 2) * sign, 0.0f) << lobe;
        total += length;
    }

    EXPECT_EQ (total, 200);
    EXPECT_NEAR (amplitude, 0.7079458f, 1e-7f);

    // Outside the 200 pattern samples, the whole signal buffer, which is as long as the capture,
    // is silent.
    for (int i = 0; i < signal.getNumSamples(); ++i)
    {
        if (i < start || i >= start + 200)
        {
            ASSERT_EQ (signal.getSample (0, i), 0.0f) << i;
        }
    }
}

TEST (TestPattern, CaptureLengthAndPatternStartFollowTheSampleRate)
{
    struct Case
    {
        double rate;
        int captureLength, patternStart;
    };

    // Each pattern start is a quarter of its capture length, truncated: 22250 / 4 = 5562.5 gives
    // 5562, and 24200 / 4 = 6050.
    for (auto c : { Case { 44100.0, 22250, 5562 }, Case { 48000.0, 24200, 6050 }, Case { 96000.0, 48200, 12050 } })
    {
        ArmedEngine e (0, 0, c.rate, 3);

        EXPECT_EQ (Access::captureLength (e.engine), c.captureLength);
        EXPECT_EQ (e.patternStart(), c.patternStart);
        EXPECT_EQ (Access::testSignal (e.engine).getNumSamples(), c.captureLength);
        EXPECT_EQ (e.capture().getNumSamples(), c.captureLength);
        EXPECT_EQ (e.capture().getNumChannels(), 3);
    }
}

//==============================================================================
TEST (DelayDetection, CleanReturnGivesTheDelayThePatternEnergyAndOneSharpPeak)
{
    TestLogger log;
    // The reported 128 + 128 = 256 matches the returned delay of 256, so the result is not
    // suspect.
    ArmedEngine e (128, 128);
    e.returnPattern (0, 256);

    const auto r = e.analyse();

    EXPECT_TRUE (r.validMeasurement);
    EXPECT_FALSE (r.suspectResult);
    EXPECT_EQ (r.latencySamples, 256);
    // 50.12 is the pattern's energy: the squares of each half-sine lobe of L samples sum to L/2,
    // so 200 samples give 0.70795² × 100 ≈ 0.5012 × 100 = 50.12, the correlation peak for a return
    // at gain one.
    EXPECT_NEAR (r.correlationFactor, 50.12f, 0.01f);
    EXPECT_NEAR (r.returnLevelDb, -0.004f, 0.001f);
    // With nothing but the pattern in the capture, the noise reads as the −250 dB floor that
    // gainToDb gives for zero.
    EXPECT_EQ (r.noiseFloorDb, -250.0f);
    EXPECT_EQ (r.activeInput, "In A");

    const auto lines = log.getLines();
    ASSERT_EQ (lines.size(), 5);
    EXPECT_EQ (lines[0], "VEXO Measurement: Auto-correlation detection method, reported VEXO = 256, return level = -0.0dB, noise floor = -250.0dB");
    EXPECT_TRUE (lines[1].startsWith ("VEXO Measurement: Ch = 0, correlation avg = "));
    // The peak index, 257, is one more than the delay, and a clean return counts a single peak.
    EXPECT_TRUE (lines[1].endsWith (", correlation peak index = 257, number of peaks = 1, test pattern start = 6050, test pattern length = 200"));
    EXPECT_TRUE (lines[1].contains (", correlation peak = 50.1"));
    EXPECT_EQ (lines[2], "VEXO Measurement: Ch = 0, measured VEXO = 256");
    // A perfect copy gives a coefficient of 1.0; the log states 0.50 as the lowest valid value.
    EXPECT_EQ (lines[3], "VEXO Measurement: Ch = 0, correlation coefficient = 1.00000 (valid from 0.50)");

    // 200 glyphs from window index 156: the peak at glyph 101, its neighbours (about 0.978) just below it.
    const auto chart = lines[4].fromFirstOccurrenceOf ("VEXO Measurement: Ch = 0, correlation chart: | ", false, false);
    ASSERT_TRUE (chart.endsWith (" |"));
    const auto glyphs = chart.dropLastCharacters (2);
    EXPECT_EQ (glyphs.length(), 200);
    EXPECT_EQ (glyphs.substring (100, 103), juce::String::fromUTF8 ("#\xe2\x96\x88#"));
}

TEST (DelayDetection, SuspicionLimitsAreTheTruncatedProductsOfTheReportedLatency)
{
    struct Case
    {
        int inputLatency, outputLatency, delay;
        bool suspect;
    };

    // For a reported 100 (40 + 60), delays 99 to 125 pass while 98 and 126 are suspect. For a
    // reported 101 (50 + 51) the bounds become 99 and 126, so the upper bound grows while the
    // lower one stays, as truncation gives.
    const Case cases[] = {
        { 40, 60, 98, true }, { 40, 60, 99, false }, { 40, 60, 125, false }, { 40, 60, 126, true }, { 50, 51, 98, true }, { 50, 51, 99, false }, { 50, 51, 126, false }, { 50, 51, 127, true }, { 0, 0, 150, true }, // a device reporting nothing makes every result suspect
    };

    for (auto c : cases)
    {
        // Each case gets a fresh engine because the device's reported latencies are fixed when it
        // is constructed.
        ArmedEngine e (c.inputLatency, c.outputLatency);
        e.returnPattern (0, c.delay);

        const auto r = e.analyse();

        EXPECT_TRUE (r.validMeasurement) << c.delay;
        EXPECT_EQ (r.latencySamples, c.delay);
        // validMeasurement stays true even for suspect results: suspicion flags a delay far from
        // the reported one without discarding it.
        EXPECT_EQ (r.suspectResult, c.suspect) << c.inputLatency + c.outputLatency << " " << c.delay;
    }
}

TEST (DelayDetection, ReportedZeroSearchesTwoHundredAndOneLags)
{
    TestLogger log;
    ArmedEngine e (0, 0);
    e.analyse();

    // Silence: the failed correlation draws every value of the window, one blank each.
    const auto chart = log.getLines()[3].fromFirstOccurrenceOf ("chart: | ", false, false).dropLastCharacters (2);
    // 201 blanks, because with a reported 0 the window holds lags 0 to 200, one more than the
    // pattern's 200 samples.
    EXPECT_EQ (chart, juce::String::repeatedString (" ", 201));

    // The correlation reaches the last lag, though the level window then holds only the
    // pattern's first (zero) sample, so the result is not valid.
    log.clear();
    ArmedEngine edge (0, 0);
    edge.returnPattern (0, 199);
    EXPECT_FALSE (edge.analyse().validMeasurement);
    EXPECT_EQ (log.countLines ("VEXO Measurement: Ch = 0, measured VEXO = 199"), 1);
}

TEST (DelayDetection, SilentCaptureIsInvalidAndSuspectOnTheFirstInput)
{
    TestLogger log;
    // Two inputs, both silent: channel 0 logs empty correlation figures and channel 1 logs a
    // failure.
    ArmedEngine e (128, 128, 48000.0, 2);

    const auto r = e.analyse();

    EXPECT_FALSE (r.validMeasurement);
    EXPECT_TRUE (r.suspectResult);
    // No delay is found: latency −1, correlation 0, and the result is both invalid and suspect.
    EXPECT_EQ (r.latencySamples, -1);
    EXPECT_EQ (r.noiseFloorDb, -250.0f);
    // −247 is the −250 dB floor of gainToDb plus 3 dB.
    EXPECT_EQ (r.returnLevelDb, -247.0f);
    EXPECT_EQ (r.correlationFactor, 0.0f);
    // Even with no channel winning, the result still names the first input.
    EXPECT_EQ (r.activeInput, "In A");
    EXPECT_EQ (log.countLines ("VEXO Measurement: Ch = 0, correlation avg = 0.00000, correlation peak = 0.00000, correlation peak index = -1, number of peaks = 0, test pattern start = 6050, test pattern length = 200"), 1);
    EXPECT_EQ (log.countLines ("VEXO Measurement: Ch = 1, correlation failed - no VEXO measurement"), 1);
}

TEST (DelayDetection, StrongestChannelWinsAndEqualPeaksKeepTheLowerChannel)
{
    struct Case
    {
        float gain0, gain1;
        const char* expectedInput;
    };

    // Equal gains keep channel 0 ("In B"); otherwise the louder channel wins, whichever side it is
    // on.
    for (auto c : { Case { 1.0f, 1.0f, "In B" }, Case { 0.5f, 0.9f, "In D" }, Case { 0.9f, 0.5f, "In B" } })
    {
        // Inputs 1 and 3 active: capture channels 0 and 1 are named "In B" and "In D".
        ArmedEngine e (128, 128, 48000.0, 0);
        // ArmedEngine opened with no inputs; here the device is reopened and the engine armed
        // again, so capture channels 0 and 1 map to device inputs 1 and 3.
        juce::BigInteger inputs, outputs;
        inputs.setBit (1);
        inputs.setBit (3);
        outputs.setBit (0);
        e.device.open (inputs, outputs, 48000.0, 256);
        Access::arm (e.engine, e.device);
        e.returnPattern (0, 300, c.gain0);
        e.returnPattern (1, 300, c.gain1);

        const auto r = e.analyse();

        EXPECT_EQ (r.activeInput, c.expectedInput);
        EXPECT_EQ (r.latencySamples, 300);
        // The peak scales with the return's gain: 0.9 × 50.12 ≈ 45.11 for the louder channel.
        EXPECT_NEAR (r.correlationFactor, 50.12f * juce::jmax (c.gain0, c.gain1), 0.01f);
    }
}

TEST (DelayDetection, XRunMakesAnyResultInvalid)
{
    ArmedEngine e;
    e.returnPattern (0, 256);

    // The correlation is still computed (50.12 below), but an overrun forces latency −1 and marks
    // the result invalid and suspect.
    const auto r = e.analyse (true);

    EXPECT_TRUE (r.xRunOccurred);
    EXPECT_FALSE (r.validMeasurement);
    EXPECT_EQ (r.latencySamples, -1);
    EXPECT_TRUE (r.suspectResult);
    EXPECT_NEAR (r.correlationFactor, 50.12f, 0.01f);
}

TEST (DelayDetection, DelayOfZeroOrOneSampleBeforeTheWindowFails)
{
    // Delay 0 puts the pattern's first sample at the pattern start, and −1 puts it one sample
    // earlier; both fail with a zero correlation even though the copy is clean.
    for (auto delay : { -1, 0 })
    {
        ArmedEngine e;
        e.returnPattern (0, delay);
        const auto r = e.analyse();

        EXPECT_FALSE (r.validMeasurement) << delay;
        EXPECT_EQ (r.correlationFactor, 0.0f) << delay;
    }
}

//==============================================================================
TEST (CorrelationChart, GlyphsFollowTheMagnitudeSteps)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> values { 1.0f, -1.0f, 0.99f, -0.98f, 0.9799f, 0.8f, 0.7999f, 0.6f, 0.45f, 0.3f, 0.15f, 0.05f, 0.0499f, 0.0f, nan };

    EXPECT_EQ (chartOf (values, 0, (int) values.size()),
               juce::String::fromUTF8 ("| \xe2\x96\x88\xe2\x96\x88\xe2\x96\x93\xe2\x96\x93##OOo=-\xc2\xb7    |"));
}

TEST (CorrelationChart, NeverDrawsOutsideTheValues)
{
    const std::vector<float> values (10, 0.5f);

    EXPECT_EQ (chartOf (values, -5, 8), "| ooo |");
    EXPECT_EQ (chartOf (values, 7, 200), "| ooo |");
    EXPECT_EQ (chartOf (values, 3, 0), "| o |");
    EXPECT_EQ (chartOf (values, 12, 5), "|  |");
}

//==============================================================================
TEST (AnalysisBadInput, WindowNeverLeavesTheCaptureWhateverTheReportedLatency)
{
    struct Case
    {
        int inputLatency, outputLatency;
        const char* reported;
        int expectedLatency;
        bool suspect;
    };

    // The reported sums, such as 2 × 2147483647 = 4294967294, do not fit in an int, yet the log
    // must print them exactly.
    const auto big = std::numeric_limits<int>::max();
    const auto small = std::numeric_limits<int>::min();

    const Case cases[] = {
        { big, big, "4294967294", 3000, true }, // beyond 32 bits: the window runs to the capture end
        { big, 0, "2147483647", 3000, true },
        { 1000000, 1000000, "2000000", 3000, true },
        { -20, -20, "-40", -1, true }, // one lag left
        { -20, -21, "-41", -1, true }, // empty window
        { small, small, "-4294967296", -1, true },
    };

    for (auto c : cases)
    {
        TestLogger log;
        ArmedEngine e (c.inputLatency, c.outputLatency);
        // The return sits at 3000 samples in every case, inside the capture, so only the window
        // decides whether it is found.
        e.returnPattern (0, 3000);

        const auto r = e.analyse();

        EXPECT_EQ (r.latencySamples, c.expectedLatency) << c.reported;
        // A result is valid only where a positive delay is found; every case is suspect because
        // 3000 is far from each reported value.
        EXPECT_EQ (r.validMeasurement, c.expectedLatency > 0) << c.reported;
        EXPECT_EQ (r.suspectResult, c.suspect) << c.reported;
        EXPECT_TRUE (log.getLines()[0].contains (juce::String ("reported VEXO = ") + c.reported + ",")) << log.getLines()[0];
    }
}

TEST (AnalysisBadInput, EmptyWindowAveragesToZeroAndReadsAsSilence)
{
    TestLogger log;
    // A reported −200 leaves the window empty, as −41 does above.
    ArmedEngine e (-100, -100);
    e.returnPattern (0, 100);

    const auto r = e.analyse();

    // An empty window gives zero level, so −250 + 3 = −247 dB, and the correlation figures log as
    // zero with peak index −1 and an empty chart.
    EXPECT_EQ (r.returnLevelDb, -247.0f);
    EXPECT_FALSE (r.validMeasurement);
    EXPECT_EQ (log.countLines ("VEXO Measurement: Ch = 0, correlation avg = 0.00000, correlation peak = 0.00000, correlation peak index = -1, number of peaks = 0, test pattern start = 6050, test pattern length = 200"), 1);
    EXPECT_EQ (log.countLines ("VEXO Measurement: Ch = 0, correlation chart: |  |"), 1);
}

TEST (AnalysisBadInput, CaptureOfNanOrInfinityIsInvalidNotACrash)
{
    // Each non-finite value fills both channels completely; the checks require an invalid, suspect
    // result with latency −1 rather than a crash or a false delay.
    for (auto value : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() })
    {
        ArmedEngine e (128, 128, 48000.0, 2);

        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (e.capture().getWritePointer (ch), value, e.capture().getNumSamples());

        const auto r = e.analyse();

        EXPECT_FALSE (r.validMeasurement) << value;
        EXPECT_EQ (r.latencySamples, -1) << value;
        EXPECT_TRUE (r.suspectResult) << value;
    }

    // Nor does a single bad sample in the noise region slip through as valid.
    ArmedEngine e;
    e.returnPattern (0, 256);
    // Sample 10 lies long before the pattern start of 6050, in the capture's noise region.
    e.capture().setSample (0, 10, std::numeric_limits<float>::infinity());
    EXPECT_FALSE (e.analyse().validMeasurement);
}

TEST (AnalysisBadInput, RunArmedWithNoDeviceKnownEndsInvalid)
{
    struct Listener : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } listener;

    // The engine is never armed, so it knows no device; startMeasurement and one 64-sample
    // callback still produce a run whose result has empty device and input names.
    juce::AudioDeviceManager manager;
    SweepTester engine (&listener, manager);
    engine.startMeasurement();

    float input[64] {}, output[64] {};
    const float* inputs[] = { input };
    float* outputs[] = { output };
    juce::FloatVectorOperations::fill (input, 0.5f, 64);
    // A single callback with a constant 0.5 input is enough: the engine ends the run itself and
    // sends exactly one change message, which pumpUntil waits for.
    engine.audioDeviceIOCallbackWithContext (inputs, 1, outputs, 1, 64, {});

    pumpUntil ([&]
               { return listener.count != 0; },
               5000);

    ASSERT_EQ (listener.count, 1);
    const auto& r = engine.lastResult;
    EXPECT_TRUE (r.xRunOccurred);
    EXPECT_FALSE (r.validMeasurement);
    EXPECT_TRUE (r.deviceName.isEmpty());
    EXPECT_TRUE (r.activeInput.isEmpty());
}

//==============================================================================
TEST (FastCorrelation, IsBitIdenticalToThePlainLoop)
{
    struct Case
    {
        int numSamples, windowStart, numLags;
    };

    // These cases cover windows that start before the samples, run past their end or lie wholly
    // beyond them, and lag counts just below, at and past 32 and 64.
    const Case cases[] = {
        { 24200, 6049, 10441 }, // the usual window
        { 5000, 100, 1000 },
        { 5000, 4900, 300 }, // passes the end of the samples
        { 5000, 4700, 33 },
        { 5000, -50, 200 }, // starts before the samples
        { 5000, -300, 40 },
        { 5000, 6000, 10 }, // wholly beyond
        { 5000, 10, 0 },
        { 5000, 10, 31 },
        { 5000, 10, 32 },
        { 5000, 10, 65 },
        { 150, -20, 200 }, // fewer samples than the pattern
    };

    // A fixed seed makes the inputs the same on every run, so a failure reproduces.
    juce::Random random (42);
    std::vector<float> pattern (200);

    for (auto& p : pattern)
        p = random.nextFloat() * 2.0f - 1.0f;

    for (auto c : cases)
    {
        std::vector<float> samples ((size_t) c.numSamples);

        // Magnitudes spread over six decades (10^−4 to 10^2), so any change in summation order
        // would show in the low bits.
        for (auto& s : samples)
            s = (random.nextFloat() * 2.0f - 1.0f) * std::pow (10.0f, random.nextFloat() * 6.0f - 4.0f);

        // Every slot starts at 123 and there is one slot past the lags asked for, so both a
        // missing write and an extra write show.
        std::vector<float> fast ((size_t) c.numLags + 1, 123.0f), plain ((size_t) c.numLags + 1, 123.0f);
        SweepTester::correlate (pattern.data(), 200, samples.data(), c.numSamples, c.windowStart, c.numLags, fast.data());
        plainCorrelation (pattern.data(), 200, samples.data(), c.numSamples, c.windowStart, c.numLags, plain.data());

        // memcmp compares bits, so NaN payloads and −0 against +0 also count, unlike ==.
        EXPECT_EQ (std::memcmp (fast.data(), plain.data(), fast.size() * sizeof (float)), 0)
            << c.numSamples << " " << c.windowStart << " " << c.numLags;
        EXPECT_EQ (fast.back(), 123.0f); // nothing written past the lags asked for
    }
}

//==============================================================================
TEST (AudioCallback, PlaysThePatternOnEveryOutputOnlyWhileARunIsActive)
{
    // Two inputs, so the capture has two channels while the callback is given three.
    ArmedEngine e (128, 128, 48000.0, 2);
    const auto& signal = Access::testSignal (e.engine);
    const auto length = signal.getNumSamples();

    std::vector<float> in0 (512, 0.25f), in1 (512, -0.5f), in2 (512, 0.75f), out0 (512), out1 (512);
    // The middle pointers are null on both sides, so the callback must skip absent channels.
    const float* inputs[] = { in0.data(), nullptr, in2.data() };
    float* outputs[] = { out0.data(), nullptr, out1.data() };

    int played = 0;

    // The loop runs 1000 samples past the pattern's end in 512-sample blocks; 24200 is not a
    // multiple of 512, so the outputs must turn silent in mid-block and stay silent.
    while (played < length + 1000)
    {
        e.engine.audioDeviceIOCallbackWithContext (inputs, 3, outputs, 3, 512, {});

        for (int i = 0; i < 512; ++i)
        {
            // Output sample n is the test signal's sample n while n lies within the signal, then
            // zero.
            const auto expected = played + i < length ? signal.getSample (0, played + i) : 0.0f;
            ASSERT_EQ (out0[(size_t) i], expected) << played + i;
            ASSERT_EQ (out1[(size_t) i], expected) << played + i;
        }

        played += 512;
    }

    // Channel 0 captured, channel 1 had no pointer (stays clear), the third input has no capture channel.
    EXPECT_EQ (e.capture().getSample (0, length - 1), 0.25f);
    EXPECT_EQ (e.capture().getMagnitude (1, 0, length), 0.0f);

    // The run ends at the timer; afterwards the outputs carry silence.
    Access::analyse (e.engine);
    // Filling out0 with 1.0 first makes the check prove that the callback writes silence rather
    // than leaving the buffer untouched.
    juce::FloatVectorOperations::fill (out0.data(), 1.0f, 512);
    e.engine.audioDeviceIOCallbackWithContext (inputs, 3, outputs, 3, 512, {});
    EXPECT_EQ (juce::FloatVectorOperations::findMaximum (out0.data(), 512), 0.0f);
    EXPECT_EQ (juce::FloatVectorOperations::findMinimum (out0.data(), 512), 0.0f);
}

TEST (BaseResult, CoreAudioFieldsAreFilledOnlyForCoreAudioDevices)
{
    for (auto* typeName : { "CoreAudio", "ASIO" })
    {
        ArmedEngine e (10, 20, 48000.0, 1, typeName);
        auto& properties = Access::coreAudioProperties (e.engine);
        // Each property gets a distinct value, so a field copied from the wrong property would
        // show; 7 is skipped for the unset output buffer frame size.
        properties.setProperty ("inputDeviceLatency", 1);
        properties.setProperty ("inputSafetyOffset", 2);
        properties.setProperty ("inputBufferFrameSize", 3);
        properties.setProperty ("inputStreamLatency", 4);
        properties.setProperty ("outputDeviceLatency", 5);
        properties.setProperty ("outputSafetyOffset", 6);
        properties.setProperty ("outputStreamLatency", 8);

        const auto r = Access::baseResult (e.engine);
        const auto isCoreAudio = juce::String (typeName) == "CoreAudio";

        EXPECT_EQ (r.deviceTypeName, typeName);
        EXPECT_EQ (r.coreAudioDeviceInputLatency, isCoreAudio ? 1 : 0);
        EXPECT_EQ (r.coreAudioInputSafetyOffset, isCoreAudio ? 2 : 0);
        EXPECT_EQ (r.coreAudioInputBufferFrameSize, isCoreAudio ? 3 : 0);
        EXPECT_EQ (r.coreAudioInputStreamLatency, isCoreAudio ? 4 : 0);
        EXPECT_EQ (r.coreAudioDeviceOutputLatency, isCoreAudio ? 5 : 0);
        EXPECT_EQ (r.coreAudioOutputSafetyOffset, isCoreAudio ? 6 : 0);
        EXPECT_EQ (r.coreAudioOutputBufferFrameSize, 0); // missing property
        EXPECT_EQ (r.coreAudioOutputStreamLatency, isCoreAudio ? 8 : 0);
        // The device latencies come from the simulated device (10 and 20) for either type, and
        // latencySamples is −1 because nothing has been measured.
        EXPECT_EQ (r.deviceInputLatencySamples, 10);
        EXPECT_EQ (r.deviceOutputLatencySamples, 20);
        EXPECT_EQ (r.latencySamples, -1);
    }
}

TEST (LevelHelpers, DecibelsAndSumsFollowTheirDefinitions)
{
    // gainToDb clamps zero and negative gains to −250 dB; 20·log10(0.5) ≈ −6.0206.
    EXPECT_EQ (gainToDb (0.0f), -250.0f);
    EXPECT_EQ (gainToDb (-1.0f), -250.0f);
    EXPECT_EQ (gainToDb (1.0f), 0.0f);
    EXPECT_NEAR (gainToDb (0.5f), -6.0206f, 1e-4f);
    EXPECT_NEAR (dbToGain (-3.0f), 0.7079458f, 1e-7f);
    EXPECT_EQ (dbToGain (0.0f), 1.0f);

    std::vector<float> x (70);

    // The values repeat with period 7: −0.3, −0.2, … 0.3.
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (float) (i % 7) * 0.1f - 0.3f;

    double expected = 0.0;

    // sumOfSquares is expected to sum blocks of 32 in float, add the block sums in double, cast
    // the total to float and then add the remaining 70 − 64 = 6 squares in float. This loop
    // rebuilds that order, so EXPECT_EQ can demand the exact bits.
    for (int block = 0; block < 2; ++block)
    {
        float partial = 0.0f;

        for (int k = 0; k < 32; ++k)
            partial += x[(size_t) (block * 32 + k)] * x[(size_t) (block * 32 + k)];

        expected += partial;
    }

    auto tail = (float) expected;

    for (size_t i = 64; i < 70; ++i)
        tail += x[i] * x[i];

    EXPECT_EQ (sumOfSquares (x.data(), 70), tail);
    // rmsLevel is the square root of that sum divided by the count, in float.
    EXPECT_EQ (rmsLevel (x.data(), 70), std::sqrt (tail / 70.0f));
    // Zero samples give a sum of 0 and an rms that reads as the −250 dB floor, not NaN.
    EXPECT_EQ (sumOfSquares (x.data(), 0), 0.0f);
    EXPECT_EQ (gainToDb (rmsLevel (x.data(), 0)), -250.0f);
}
