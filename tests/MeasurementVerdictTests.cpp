#include "engine/SweepTester.h"
#include "support/SimulatedLoopbackDevice.h"
#include "support/SweepTesterTestAccess.h"
#include "support/TestLogger.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

// The verdict of a run must never call a failure a measurement: no loop, a lone click or a bad
// sample gives an invalid result with nothing non-finite in it, while every loop that clears the
// level margin stays valid with its exact latency.

namespace
{
using Access = SweepTesterTestAccess;
constexpr auto inf = std::numeric_limits<float>::infinity();
constexpr auto nan = std::numeric_limits<float>::quiet_NaN();

// Where a fault lands in the capture.
enum class Region
{
    noise, // before the pattern
    atTheReturn, // inside the returned pattern
    inTheWindow, // searched, far from the return
    pastTheSearch // beyond everything the analysis reads
};

struct Fault
{
    Region region;
    float value;
    int length = 1;
};

struct VerdictCase
{
    const char* name;
    double rate;
    int reportedEachWay;
    float loopGain; // 0: the cable is unplugged
    int delay;
    float noiseDbfs; // Gaussian; below -200: exact silence
    std::vector<Fault> faults;
    int runs;
    bool valid; // every run valid with the exact delay, or none valid
};

void PrintTo (const VerdictCase& c, std::ostream* os) { *os << c.name; }

float dbfs (float db) { return std::pow (10.0f, db / 20.0f); }

juce::int64 captureIndexOf (Region region, int patternStart, int delay, int reportedEachWay, int captureLength)
{
    switch (region)
    {
        case Region::noise:
            return patternStart / 2;
        case Region::atTheReturn:
            return patternStart + delay + 100;
        case Region::inTheWindow:
            return patternStart + delay + 2 * reportedEachWay + 300;
        case Region::pastTheSearch:
            break;
    }

    // The last lag is 10 x reportedEachWay + 200 after the pattern's start; the pattern ends 199 after it.
    return juce::jmin<juce::int64> (captureLength - 1, patternStart + 10 * reportedEachWay + 200 + 199 + 50);
}

bool isFinite (const VexoResult& r)
{
    return std::isfinite (r.returnLevelDb) && std::isfinite (r.noiseFloorDb) && std::isfinite (r.correlationFactor)
           && std::isfinite (r.sampleRateHz);
}

// One run: the engine armed on the simulated loopback device, which renders the whole capture
// through the engine's audio callback on this thread, then the analysis.
VexoResult measureOnce (const VerdictCase& c, int run)
{
    SimulatedLoopbackDevice::Settings settings;
    settings.inputLatencySamples = settings.outputLatencySamples = c.reportedEachWay;
    settings.loopDelaySamples = c.delay;
    settings.gain = c.loopGain;
    settings.sampleRates = { c.rate };

    juce::AudioDeviceManager manager;
    SimulatedLoopbackDevice device ("Loopback", "ASIO", settings);
    SweepTester engine (nullptr, manager);
    juce::BigInteger inputs, outputs;
    inputs.setBit (0);
    outputs.setBit (0);
    device.open (inputs, outputs, c.rate, 256);
    device.setGaussianNoise (c.noiseDbfs < -200.0f ? 0.0f : dbfs (c.noiseDbfs), 7919 * run + 17);
    Access::arm (engine, device);

    const auto captureLength = Access::captureLength (engine);
    std::vector<SimulatedLoopbackDevice::InputFault> faults;

    for (const auto& f : c.faults)
        faults.push_back ({ captureIndexOf (f.region, Access::testPatternStart (engine), c.delay, c.reportedEachWay, captureLength), f.length, f.value });

    device.setInputFaults (faults);
    device.renderWithoutThread (engine, captureLength);
    return Access::analyse (engine);
}

const VerdictCase verdictCases[] = {
    // No loop: noise alone passes the level margin over long windows.
    { "NoLoop96kHz4096", 96000.0, 4096, 0.0f, 700, -60.0f, {}, 40, false },
    { "NoLoop192kHz8192", 192000.0, 8192, 0.0f, 700, -60.0f, {}, 20, false },
    { "NoLoop192kHz16384", 192000.0, 16384, 0.0f, 700, -60.0f, {}, 20, false },
    // The cable plugged in during the run: one 8-sample click at -30 dBFS over -90 dBFS noise.
    { "ClickWithoutLoop", 48000.0, 1024, 0.0f, 700, -90.0f, { { Region::inTheWindow, dbfs (-30.0f), 8 } }, 1, false },

    // Real loops, from 0 to -60 dB, clean or at noise levels that clear the margin.
    { "LoopSilent", 48000.0, 320, 1.0f, 700, -250.0f, {}, 1, true },
    { "Loop0dB192kHzLongWindow", 192000.0, 16384, 1.0f, 3000, -60.0f, {}, 3, true },
    { "LoopMinus20dB96kHz", 96000.0, 4096, dbfs (-20.0f), 5000, -50.0f, {}, 3, true },
    { "LoopMinus40dB44kHz", 44100.0, 1024, dbfs (-40.0f), 2100, -70.0f, {}, 3, true },
    { "LoopMinus60dB48kHz", 48000.0, 256, dbfs (-60.0f), 513, -90.0f, {}, 3, true },
    { "LoopInvertedMinus6dB", 48000.0, 320, -dbfs (-6.0f), 700, -40.0f, {}, 3, true },
    { "LoopMinus6dBNearTheMargin", 48000.0, 320, dbfs (-6.0f), 700, -19.0f, {}, 10, true },

    // Bad samples in every region the analysis reads make the run invalid.
    { "InfInNoise", 48000.0, 1024, 1.0f, 700, -70.0f, { { Region::noise, inf } }, 1, false },
    { "InfAtReturn", 48000.0, 1024, 1.0f, 700, -70.0f, { { Region::atTheReturn, inf } }, 1, false },
    { "InfInWindow", 48000.0, 1024, 1.0f, 700, -70.0f, { { Region::inTheWindow, inf } }, 1, false },
    { "MinusInfInNoise", 48000.0, 1024, 1.0f, 700, -70.0f, { { Region::noise, -inf } }, 1, false },
    { "MinusInfAtReturn", 48000.0, 1024, 1.0f, 700, -70.0f, { { Region::atTheReturn, -inf } }, 1, false },
    { "MinusInfInWindow", 48000.0, 1024, 1.0f, 700, -70.0f, { { Region::inTheWindow, -inf } }, 1, false },
    { "HugeInNoise", 48000.0, 1024, 1.0f, 700, -70.0f, { { Region::noise, 3.0e38f, 2 } }, 1, false },
    { "HugeAtReturn", 48000.0, 1024, 1.0f, 700, -70.0f, { { Region::atTheReturn, 3.0e38f, 2 } }, 1, false },
    { "HugeInWindow", 48000.0, 1024, 1.0f, 700, -70.0f, { { Region::inTheWindow, 3.0e38f, 2 } }, 1, false },
    { "NanInNoise", 48000.0, 1024, 1.0f, 700, -70.0f, { { Region::noise, nan } }, 1, false },
    { "NanAtReturn", 48000.0, 1024, 1.0f, 700, -70.0f, { { Region::atTheReturn, nan } }, 1, false },
    { "NanInWindow", 48000.0, 1024, 1.0f, 700, -70.0f, { { Region::inTheWindow, nan } }, 1, false },
    // What the analysis never reads cannot spoil it.
    { "NanPastTheSearch", 48000.0, 1024, 1.0f, 700, -70.0f, { { Region::pastTheSearch, nan }, { Region::pastTheSearch, inf, 3 } }, 1, true },
};

class MeasurementVerdict : public testing::TestWithParam<VerdictCase>
{
};
} // namespace

TEST_P (MeasurementVerdict, IsValidWithTheExactDelayOnlyForARealLoop)
{
    const auto& c = GetParam();

    for (int run = 0; run < c.runs; ++run)
    {
        TestLogger log;
        const auto r = measureOnce (c, run);

        EXPECT_EQ (r.validMeasurement, c.valid) << "run " << run;
        EXPECT_EQ (r.latencySamples, c.valid ? c.delay : -1) << "run " << run;
        EXPECT_TRUE (isFinite (r)) << "run " << run << ": return " << r.returnLevelDb << ", noise " << r.noiseFloorDb
                                   << ", factor " << r.correlationFactor;

        const auto badSampleLines = log.linesStartingWith ("VEXO Measurement: Ch = 0, ").joinIntoString ("\n");
        const auto readsBadSamples = std::any_of (c.faults.begin(), c.faults.end(), [] (const Fault& f)
                                                  { return f.region != Region::pastTheSearch && ! (std::abs (f.value) < 1.0e9f); });

        EXPECT_EQ (badSampleLines.contains (" samples not finite or out of range - no VEXO measurement"), readsBadSamples) << badSampleLines;

        // Levels are measured on what is usable: a bad sample does not hide the noise or the return.
        if (readsBadSamples)
        {
            EXPECT_NEAR (r.noiseFloorDb, c.noiseDbfs, 1.0f);
            EXPECT_NEAR (r.returnLevelDb, 0.0f, 1.0f);
            EXPECT_NEAR (r.correlationFactor, 50.12f, 0.5f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Cases,
                          MeasurementVerdict,
                          testing::ValuesIn (verdictCases),
                          [] (const testing::TestParamInfo<VerdictCase>& verdictCase)
                          { return std::string (verdictCase.param.name); });
