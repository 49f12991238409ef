/*
 * Benchmarks the latency engine on a simulated loopback interface: the whole capture analysis, two
 * correlation routines over the same data, and the audio callback through one run.
 * ArmedAtFortyEightKilohertz opens the simulated device and arms the engine through the
 * test-access helper. It then overwrites the capture with a known noisy return, so each benchmark
 * starts from a full capture without running any audio. correlateEveryChannel hands both
 * correlation routines the same arguments. setMultiplyAddRate turns iteration counts into a
 * multiply-add rate, so the analysis and the bare correlations can be compared on one scale.
 */
#include "engine/SweepTester.h"
#include "support/PlainCorrelation.h"
#include "support/SimulatedLoopbackDevice.h"
#include "support/SweepTesterTestAccess.h"

#include <benchmark/benchmark.h>

namespace
{
using Access = SweepTesterTestAccess;

// Set on both directions, so the engine sees a reported round trip of 2048 samples, which sets how
// wide its search window is.
constexpr int reportedLatencyEachWay = 1024;
// Used both to slice the pattern out of the test signal and to count multiply-adds per lag.
constexpr int patternLength = 200;

// Installs itself as the global logger for its lifetime and drops every message, so the analysis
// and re-arming log lines cost only their formatting. On destruction the global logger is set back
// to none.
struct QuietLogger : public juce::Logger
{
    QuietLogger() { juce::Logger::setCurrentLogger (this); }
    ~QuietLogger() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String&) override {}
};

// An engine armed at 48 kHz on a device reporting 1024 + 1024 samples, its capture holding the
// pattern returned after 2000 samples under light noise on every channel.
struct ArmedAtFortyEightKilohertz
{
    // Arming must come before the fill, because arming rebuilds the test signal that the loop
    // copies from. With a 200-sample pattern at 48 kHz, the capture is 24200 samples and the
    // pattern starts at 6050. The loop places it at 8050, which the engine reads at lag index
    // 2001, a round trip of 2000.
    explicit ArmedAtFortyEightKilohertz (int numChannels)
        : device ("Loopback", "ASIO", settingsFor (numChannels))
    {
        juce::BigInteger inputs, outputs;
        inputs.setRange (0, numChannels, true);
        outputs.setRange (0, numChannels, true);
        device.open (inputs, outputs, 48000.0, 256);
        Access::arm (engine, device);

        const auto& signal = Access::testSignal (engine);
        auto& capture = Access::capture (engine);
        // A fixed seed gives the same noise in every run, so timings compare like with like.
        juce::Random random (7);

        // Noise of at most ±0.0005 goes on every channel, and the delayed signal only from sample
        // 2000 on, so samples before it are pure noise.
        for (int ch = 0; ch < capture.getNumChannels(); ++ch)
            for (int i = 0; i < capture.getNumSamples(); ++i)
                capture.setSample (ch, i, (random.nextFloat() - 0.5f) * 0.001f + (i >= 2000 ? signal.getSample (0, i - 2000) : 0.0f));
    }

    // Replaces the default channel names, so the device offers exactly numChannels inputs and
    // outputs, matching the bits the constructor sets.
    static SimulatedLoopbackDevice::Settings settingsFor (int numChannels)
    {
        SimulatedLoopbackDevice::Settings s;
        s.inputLatencySamples = s.outputLatencySamples = reportedLatencyEachWay;
        s.inputChannelNames.clear();
        s.outputChannelNames.clear();

        for (int ch = 0; ch < numChannels; ++ch)
        {
            s.inputChannelNames.add ("In " + juce::String (ch + 1));
            s.outputChannelNames.add ("Out " + juce::String (ch + 1));
        }

        return s;
    }

    // Starts one sample before the pattern, as the engine's window does, so lag index i stands for
    // a round trip of i - 1.
    int windowStart() const { return Access::testPatternStart (engine) - 1; }
    // The lag count for a search factor of 5: 5 × 2048 + 200 + 1 = 10441.
    int numLags() const { return 5 * 2 * reportedLatencyEachWay + patternLength + 1; }

    // Copies the 200 samples the engine correlates against, taken from the pattern's start in the
    // test signal.
    std::vector<float> pattern()
    {
        const auto& signal = Access::testSignal (engine);
        return { signal.getReadPointer (0, Access::testPatternStart (engine)),
                 signal.getReadPointer (0, Access::testPatternStart (engine)) + patternLength };
    }

    // Declaration order matters: the manager and device are constructed before the engine, which
    // takes the manager.
    juce::AudioDeviceManager manager;
    SimulatedLoopbackDevice device;
    SweepTester engine { nullptr, manager };
};

// Counts one multiply-add per pattern term, per lag, per channel and per iteration, reported as a
// rate. For example, 8 channels give 8 × 10441 × 200, about 16.7 million per iteration.
void setMultiplyAddRate (benchmark::State& state, int numChannels, int numLags)
{
    state.counters["multiply-adds/s"] = benchmark::Counter ((double) state.iterations() * numChannels * numLags * patternLength,
                                                            benchmark::Counter::kIsRate);
}

// Runs a correlation over every channel's capture for the lags the engine searches.
template <typename Correlate>
void correlateEveryChannel (benchmark::State& state, Correlate correlate)
{
    // The benchmark argument is the channel count. Building the fixture happens before the timed
    // loop.
    const auto numChannels = (int) state.range (0);
    ArmedAtFortyEightKilohertz armed (numChannels);
    const auto pattern = armed.pattern();
    const auto& capture = Access::capture (armed.engine);
    std::vector<float> result ((size_t) armed.numLags());

    for (auto _ : state)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            correlate (pattern.data(), patternLength, capture.getReadPointer (ch), capture.getNumSamples(), armed.windowStart(), armed.numLags(), result.data());
            // Both barriers run after every channel, so the compiler cannot drop a result that the
            // next channel overwrites.
            benchmark::DoNotOptimize (result.data());
            benchmark::ClobberMemory();
        }
    }

    setMultiplyAddRate (state, numChannels, armed.numLags());
}
} // namespace

// The whole analysis: noise floor, return level, correlation, chart and log lines per channel.
static void BM_AnalyseCapture (benchmark::State& state)
{
    // The analysis writes several log lines per channel; they are still built, but not written
    // anywhere.
    QuietLogger quiet;
    const auto numChannels = (int) state.range (0);
    ArmedAtFortyEightKilohertz armed (numChannels);

    for (auto _ : state)
    {
        auto r = Access::analyse (armed.engine);
        benchmark::DoNotOptimize (r.latencySamples);
    }

    // Uses the correlation's multiply-add count, so the whole analysis can be set beside the
    // correlation-only benchmarks.
    setMultiplyAddRate (state, numChannels, armed.numLags());
}
// The arguments are channel counts: 1, 8 and 64.
BENCHMARK (BM_AnalyseCapture)->Arg (1)->Arg (8)->Arg (64)->Unit (benchmark::kMillisecond);

// The correlation alone, one lag after another: the reference for the engine's.
static void BM_PlainCorrelationLoop (benchmark::State& state)
{
    correlateEveryChannel (state, plainCorrelation);
}
BENCHMARK (BM_PlainCorrelationLoop)->Arg (1)->Arg (8)->Arg (64)->Unit (benchmark::kMillisecond);

// The engine's correlation alone, lags side by side.
static void BM_EngineCorrelation (benchmark::State& state)
{
    correlateEveryChannel (state, SweepTester::correlate);
}
BENCHMARK (BM_EngineCorrelation)->Arg (1)->Arg (8)->Arg (64)->Unit (benchmark::kMillisecond);

// The audio callback through one whole run (capture filling, pattern playing), 256-sample blocks;
// the counter is the time per sample and channel (inputs and outputs counted once each pair).
static void BM_AudioCallbackDuringRun (benchmark::State& state)
{
    QuietLogger quiet; // re-arming on the device logs a restart
    const auto numChannels = (int) state.range (0);
    constexpr int blockSize = 256;
    ArmedAtFortyEightKilohertz armed (numChannels);
    // The capture length in samples; the inner loop hands over whole blocks until at least this
    // many have passed.
    const auto runLength = Access::captureLength (armed.engine);

    juce::AudioBuffer<float> inputs (numChannels, blockSize), outputs (numChannels, blockSize);
    inputs.clear();
    juce::int64 sampleChannels = 0;

    for (auto _ : state)
    {
        // Re-arming rebuilds the signal and resets the positions, and is kept out of the measured
        // time.
        state.PauseTiming();
        Access::arm (armed.engine, armed.device);
        state.ResumeTiming();

        // The last block may overrun the capture. With a 24200-sample capture, 95 blocks of 256
        // are played, which is 24320 samples.
        for (int done = 0; done < runLength; done += blockSize)
            armed.engine.audioDeviceIOCallbackWithContext (inputs.getArrayOfReadPointers(), numChannels, outputs.getArrayOfWritePointers(), numChannels, blockSize, {});

        benchmark::ClobberMemory();
        // Rounds up to whole blocks, as the loop does. For example, 95 × 256 × 2 = 48640 for two
        // channels.
        sampleChannels += (juce::int64) ((runLength + blockSize - 1) / blockSize) * blockSize * numChannels;
    }

    // Every arm started the engine's run timer; it is stopped here once timing is over.
    armed.engine.stopTimer();
    // kIsRate combined with kInvert reports seconds per sample-channel instead of sample-channels
    // per second.
    state.counters["time per sample-channel"] = benchmark::Counter ((double) sampleChannels, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_AudioCallbackDuringRun)->Arg (2)->Arg (64)->Unit (benchmark::kMicrosecond);
