// Seeded sweep of the measurement verdicts: runs the engine over the simulated loopback device
// with and without a loop, under Gaussian noise, clicks and bad samples, and prints per rate and
// noise level how many runs were valid and how many valid runs had a wrong latency.
//
//   TarnwickVerdictSweep [runs per row, default 100]

#include "engine/SweepTester.h"
#include "support/SimulatedLoopbackDevice.h"
#include "support/SweepTesterTestAccess.h"

#include <cmath>
#include <cstdio>
#include <juce_gui_basics/juce_gui_basics.h>
#include <limits>

namespace
{
using Access = SweepTesterTestAccess;

// Discards every engine log line, so that only the table reaches standard output.
struct QuietLogger : public juce::Logger
{
    QuietLogger() { juce::Logger::setCurrentLogger (this); }
    ~QuietLogger() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String&) override {}
};

// One table line of the sweep: the device conditions that runRow simulates for each of its runs.
struct Row
{
    const char* kind;
    double rate;
    // Used as both the input and the output latency, so the reported round trip is twice this
    // value.
    int reportedEachWay;
    float loopGainDb; // -inf: no loop
    // The loop's delay in samples, which is also the latency a valid run must report when there is
    // a loop.
    int delay;
    // Converted to a linear amplitude for the device's Gaussian noise.
    float noiseDbfs;
    bool click; // one 8-sample click at -30 dBFS inside the search window
};

// wrong counts valid runs whose latency is not the expected one, and offByOne counts those that
// miss by exactly one sample. The coefficient extremes start outside the range 0 to 1, so the
// first valid run sets both.
struct Tally
{
    int runs = 0, valid = 0, wrong = 0, offByOne = 0, suspectValid = 0;
    double lowestValidCoefficient = 2.0, highestValidCoefficient = -1.0;
};

// |normalised correlation| of the pattern with the capture under it at this lag, worked out
// here in double precision, independently of the engine.
double coefficientAt (SweepTester& engine, int lag)
{
    const auto& signal = Access::testSignal (engine);
    const auto& capture = Access::capture (engine);
    const auto start = Access::testPatternStart (engine);
    double dot = 0.0, patternEnergy = 0.0, segmentEnergy = 0.0;

    for (int j = 0; j < 200; ++j)
    {
        const double p = signal.getSample (0, start + j);
        patternEnergy += p * p;

        if (start + lag + j < capture.getNumSamples())
        {
            const double x = capture.getSample (0, start + lag + j);
            dot += p * x;
            segmentEnergy += x * x;
        }
    }

    return patternEnergy > 0.0 && segmentEnergy > 0.0 ? std::abs (dot) / std::sqrt (patternEnergy * segmentEnergy) : 0.0;
}

// One device and one engine serve every run of the row. Each run reopens the device, reseeds its
// noise, arms the engine and renders exactly one capture without an audio thread, then analyses
// it.
Tally runRow (const Row& row, int runs, int rowIndex)
{
    SimulatedLoopbackDevice::Settings settings;
    settings.inputLatencySamples = settings.outputLatencySamples = row.reportedEachWay;
    settings.loopDelaySamples = row.delay;
    // Negative infinity dB gives a gain of 0, which means no loop; -6 dB gives about 0.501.
    settings.gain = std::isfinite (row.loopGainDb) ? std::pow (10.0f, row.loopGainDb / 20.0f) : 0.0f;
    settings.sampleRates = { row.rate };

    juce::AudioDeviceManager manager;
    SimulatedLoopbackDevice device ("Loopback", "ASIO", settings);
    SweepTester engine (nullptr, manager);
    juce::BigInteger inputs, outputs;
    inputs.setBit (0);
    outputs.setBit (0);

    Tally tally;

    for (int run = 0; run < runs; ++run)
    {
        device.open (inputs, outputs, row.rate, 256);
        // The seed 1000003 × rowIndex + run gives every run of every row its own noise, and the
        // same noise on each invocation.
        device.setGaussianNoise (std::pow (10.0f, row.noiseDbfs / 20.0f), 1000003 * rowIndex + run);
        Access::arm (engine, device);

        const auto start = Access::testPatternStart (engine);
        std::vector<SimulatedLoopbackDevice::InputFault> faults;

        if (row.click)
            faults.push_back ({ start + 500 + 37 * run, 8, std::pow (10.0f, -30.0f / 20.0f) });

        device.setInputFaults (faults);
        device.renderWithoutThread (engine, Access::captureLength (engine));

        const auto r = Access::analyse (engine);
        ++tally.runs;

        if (r.validMeasurement)
        {
            ++tally.valid;
            tally.suspectValid += r.suspectResult ? 1 : 0;

            // With no loop, -1 is expected, so any valid result counts as wrong.
            const auto expected = std::isfinite (row.loopGainDb) ? row.delay : -1;

            if (r.latencySamples != expected)
            {
                ++tally.wrong;
                tally.offByOne += std::abs (r.latencySamples - expected) == 1 ? 1 : 0;
            }

            // Checks the reported lag against a double-precision coefficient worked out outside
            // the engine.
            const auto coefficient = coefficientAt (engine, r.latencySamples);
            tally.lowestValidCoefficient = std::min (tally.lowestValidCoefficient, coefficient);
            tally.highestValidCoefficient = std::max (tally.highestValidCoefficient, coefficient);
        }
    }

    device.close();
    return tally;
}

// Builds 144 rows in all: 20 without a loop (4 rates × 5 reported latencies), 4 with a click, and
// 120 with a loop (4 rates × 2 latencies × 15 noise levels).
std::vector<Row> makeRows()
{
    const auto none = -std::numeric_limits<float>::infinity();
    const double rates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };
    std::vector<Row> rows;

    for (auto rate : rates)
        for (auto reported : { 128, 1024, 4096, 8192, 16384 })
            rows.push_back ({ "no loop", rate, reported, none, 700, -60.0f, false });

    for (auto rate : rates)
        rows.push_back ({ "click", rate, 1024, none, 700, -90.0f, true });

    for (auto rate : rates)
        for (auto reported : { 320, 8192 })
            for (auto noise : { -60.0f, -30.0f, -24.0f, -22.0f, -20.0f, -19.0f, -18.0f, -17.0f, -16.0f, -15.0f, -14.0f, -12.0f, -10.0f, -8.0f, -6.0f })
                rows.push_back ({ "loop -6 dB", rate, reported, -6.0f, 700, noise, false });

    return rows;
}
} // namespace

int main (int argc, char** argv)
{
    // std::atoi returns 0 for text that is not a number, and jmax then raises that, or any
    // negative count, to one run.
    const auto runs = argc > 1 ? juce::jmax (1, std::atoi (argv[1])) : 100;

    // Keeps JUCE initialised while the engines and device managers of every row are created and
    // destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    QuietLogger quiet;

    // "%%" prints a literal percent sign in the header.
    std::printf ("| kind | rate Hz | reported | noise dBFS | runs | valid | valid %% | wrong latency (of which +-1) | valid and suspect | coefficient of valid runs, lowest - highest |\n");
    std::printf ("|---|---|---|---|---|---|---|---|---|---|\n");

    const auto rows = makeRows();

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        const auto t = runRow (row, runs, (int) i);

        // Stays "-" when no run was valid, because the extremes would still hold their starting
        // values.
        char coefficients[64] = "-";

        if (t.valid > 0)
            std::snprintf (coefficients, sizeof (coefficients), "%.3f - %.3f", t.lowestValidCoefficient, t.highestValidCoefficient);

        std::printf ("| %s | %.0f | %d + %d | %.0f | %d | %d | %.1f | %d (%d) | %d | %s |\n",
                     row.kind,
                     row.rate,
                     row.reportedEachWay,
                     row.reportedEachWay,
                     row.noiseDbfs,
                     t.runs,
                     t.valid,
                     100.0 * t.valid / t.runs,
                     t.wrong,
                     t.offByOne,
                     t.suspectValid,
                     coefficients);
        // Flushed after each line so that the table shows up while a long sweep is still running.
        std::fflush (stdout);
    }

    // Deletes the registered singletons while the JUCE initialiser is still alive.
    juce::DeletedAtShutdown::deleteAll();
    return 0;
}
