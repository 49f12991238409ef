/*
 * Measures an audio interface's round-trip latency. It plays a short pattern of alternating sine
 * half-lobes, records the inputs at the same time, and finds by cross-correlation where the
 * pattern comes back. audioDeviceAboutToStart sizes the capture for the device's rate, and
 * startMeasurement builds the signal and arms a run. The audio callback then copies inputs into
 * the capture while playing the signal from the same sample. The timer waits for a full capture,
 * after which analyseCapture measures noise, return level and correlation on each channel and
 * keeps the channel with the highest peak. Device stops, errors and restarts instead end the run
 * with a flagged result. Each outcome reaches listeners as a change message.
 */
#include "engine/SweepTester.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <juce_gui_basics/juce_gui_basics.h>
#include <limits>
#include <vector>

namespace
{
// How often the timer checks whether the capture is full or the run has overrun its deadline.
constexpr int runTimerIntervalMs = 50;
// How long a run may outlast its capture before the device counts as gone.
constexpr double runGraceMs = 1000.0;

// Logged both when a restart interrupts a running measurement and when the rate or buffer size
// changed under a finished capture.
constexpr auto deviceRestartMessage = "VEXO: Audio Device about to start or restart during test";

// One lag at a time, terms outside the samples left out.
float correlateOneLag (const float* pattern, int patternLength, const float* samples, int numSamples, juce::int64 base) noexcept
{
    // Only terms with 0 ≤ base + j < numSamples are summed. For example, base -3 starts at j = 3,
    // and base numSamples - 5 sums five terms. With no overlap the result is 0.
    const auto firstTerm = (int) juce::jlimit<juce::int64> (0, patternLength, -base);
    const auto endTerm = (int) juce::jlimit<juce::int64> (0, patternLength, (juce::int64) numSamples - base);

    float sum = 0.0f;

    for (int j = firstTerm; j < endTerm; ++j)
        sum += pattern[j] * samples[base + j];

    return sum;
}

// Counts the samples that are not finite or lie beyond limit (NaN fails every comparison).
int countUnusableSamples (const float* samples, int numSamples, float limit) noexcept
{
    int count = 0;

    // Infinities exceed any finite limit, so they are counted along with NaN.
    for (int i = 0; i < numSamples; ++i)
        count += std::abs (samples[i]) <= limit ? 0 : 1;

    return count;
}

// The normalised correlation of the pattern with the samples from base on: the correlation
// divided by the pattern's norm and the norm of the samples under it, in double precision so
// that neither sum can overflow. Samples past the end count as silence.
float correlationCoefficient (const float* pattern, int patternLength, const float* samples, int numSamples, juce::int64 base) noexcept
{
    double dot = 0.0, patternEnergy = 0.0, segmentEnergy = 0.0;

    for (int j = 0; j < patternLength; ++j)
    {
        const auto p = (double) pattern[j];
        patternEnergy += p * p;

        if (base + j >= 0 && base + j < numSamples)
        {
            const auto x = (double) samples[base + j];
            dot += p * x;
            segmentEnergy += x * x;
        }
    }

    // A silent pattern or a silent segment gives 0 instead of a division by zero.
    if (patternEnergy <= 0.0 || segmentEnergy <= 0.0)
        return 0.0f;

    // Clamped so that rounding cannot push the result just past ±1.
    return (float) juce::jlimit (-1.0, 1.0, dot / std::sqrt (patternEnergy * segmentEnergy));
}

// Maps a magnitude to one of nine characters, testing from the top down. Exactly 1, the peak
// itself after normalising, gets its own glyph, and values from peakThreshold upward get the next
// one. Below that the fixed steps run from 0.8 down to 0.05. For example, 0.5 gives "o" when
// peakThreshold is above 0.5.
const juce::String& chartGlyph (float magnitude, float peakThreshold)
{
    static const juce::String full = juce::String::charToString ((juce::juce_wchar) 0x2588);
    static const juce::String dark = juce::String::charToString ((juce::juce_wchar) 0x2593);
    static const juce::String hash ("#"), bigO ("O"), smallO ("o"), equals ("="), dash ("-");
    static const juce::String dot = juce::String::charToString ((juce::juce_wchar) 0x00b7);
    static const juce::String blank (" ");

    if (magnitude == 1.0f)
        return full;
    if (magnitude >= peakThreshold)
        return dark;
    if (magnitude >= 0.8f)
        return hash;
    if (magnitude >= 0.6f)
        return bigO;
    if (magnitude >= 0.45f)
        return smallO;
    if (magnitude >= 0.3f)
        return equals;
    if (magnitude >= 0.15f)
        return dash;
    if (magnitude >= 0.05f)
        return dot;

    return blank; // also for a value that is not a number
}
} // namespace

//==============================================================================
SweepTester::SweepTester (juce::ChangeListener* resultListener, juce::AudioDeviceManager& deviceManager)
{
    // Each entry is a lobe's start offset from the pattern start. generateTestSignal ends the last
    // lobe at testPatternLength, and measureReturnLevel keeps one largest magnitude per entry, 12
    // here.
    lobeBoundaries.addArray ({ 0, 7, 17, 29, 43, 59, 67, 79, 107, 139, 163, 179 });

    if (resultListener != nullptr)
        addChangeListener (resultListener);

    // Listening to the device manager lets a device change show the Windows Audio warning once and
    // drop the cached CoreAudio properties.
    deviceManager.addChangeListener (this);
}

// The owner removes the engine as audio callback first and destroys the device manager right
// after it, so nothing is left to undo here.
SweepTester::~SweepTester() = default;

//==============================================================================
void SweepTester::generateTestSignal()
{
    // Builds a signal as long as the capture and silent except for the pattern, so that playing
    // and capturing cover the same samples. Each lobe is a half sine over its own length, with the
    // sign alternating from positive. For example, the first lobe spans offsets 0 to 6 as
    // sin(πk/7), and the second spans 7 to 16, negative, as sin(πk/10).
    const auto amplitude = dbToGain (testLevelDb);

    // Placing the pattern a quarter of the way in leaves the samples before it as the noise
    // region, and most of the capture after it for the return.
    testPatternStart = captureLengthSamples / 4;
    testSignal.setSize (1, captureLengthSamples);
    testSignal.clear();

    auto* signal = testSignal.getWritePointer (0);
    const auto signalLength = testSignal.getNumSamples();
    const auto numLobes = lobeBoundaries.size();

    for (int lobe = 0; lobe < numLobes; ++lobe)
    {
        const auto start = testPatternStart + lobeBoundaries[lobe];
        const auto end = testPatternStart + (lobe + 1 < numLobes ? lobeBoundaries[lobe + 1] : testPatternLength);
        const auto length = end - start;
        const auto sign = (lobe % 2 == 0) ? amplitude : -amplitude;

        // A capture too short for the pattern (a device that never started) keeps what fits.
        for (int k = 0; k < length && start + k < signalLength; ++k)
            signal[start + k] = (float) std::sin (juce::MathConstants<double>::twoPi / (2.0 * length) * k) * sign;
    }
}

void SweepTester::startMeasurement()
{
    // Held for the whole reset, so the audio callback never sees a half-built signal or stale
    // positions.
    const juce::ScopedLock sl (engineLock);

    generateTestSignal();
    captureBuffer.clear();
    playPosition = 0;
    capturePosition.store (0);
    restartPending.store (false);
    measurementRunning.store (true);

    // -2 marks that no device was present at arming; the timer then counts the run as having an
    // xrun, so it cannot be valid.
    xRunCountAtStart = -2;
    xRunDuringTest = false;
    // Zeroed, so that a device that appears after arming without one reads as a format change.
    sampleRateAtArming = 0.0;
    bufferSizeAtArming = 0;

    if (currentDevice != nullptr)
    {
        xRunCountAtStart = currentDevice->getXRunCount();
        sampleRateAtArming = currentDevice->getCurrentSampleRate();
        bufferSizeAtArming = currentDevice->getCurrentBufferSizeSamples();
    }

    // The deadline is the capture's duration plus the grace time. For example, 24200 samples at 48
    // kHz take about 504 ms, so the run may last about 1504 ms. With no known rate, only the grace
    // time applies.
    const auto captureMs = sampleRate > 0.0 ? 1000.0 * captureLengthSamples / sampleRate : 0.0;
    runDeadlineMs = juce::Time::getMillisecondCounterHiRes() + captureMs + runGraceMs;

    startTimer (runTimerIntervalMs);
}

//==============================================================================
void SweepTester::audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                                    int numInputChannels,
                                                    float* const* outputChannelData,
                                                    int numOutputChannels,
                                                    int numSamples,
                                                    const juce::AudioIODeviceCallbackContext&)
{
    const juce::ScopedLock sl (engineLock);

    // While idle, or when given no samples, the outputs are silenced so that nothing stale plays;
    // jmax keeps a negative count from reaching clear.
    if (! measurementRunning.load (std::memory_order_relaxed) || numSamples <= 0)
    {
        for (int ch = 0; ch < numOutputChannels; ++ch)
            if (auto* out = outputChannelData[ch])
                juce::FloatVectorOperations::clear (out, juce::jmax (0, numSamples));

        return;
    }

    // Capture first: play and capture start on the same sample, so the index at which the
    // pattern comes back, minus its start, is the round trip.
    const auto captureLength = captureBuffer.getNumSamples();
    const auto position = capturePosition.load (std::memory_order_relaxed);

    if (position >= 0 && position < captureLength)
    {
        // The last block may be only partly copied. For example, at position 24064 in a
        // 24200-sample capture, 136 of 256 samples are copied. The position still advances by the
        // whole block, which takes it past the end and ends copying.
        const auto numToCopy = juce::jmin (numSamples, captureLength - position);
        // Device inputs beyond the capture's channels are ignored. A null input pointer leaves
        // that part of the capture as it was cleared at arming.
        const auto numChannels = juce::jmin (numInputChannels, captureBuffer.getNumChannels());

        for (int ch = 0; ch < numChannels; ++ch)
            if (auto* in = inputChannelData[ch])
                std::memcpy (captureBuffer.getWritePointer (ch, position), in, (size_t) numToCopy * sizeof (float));

        // Published after the samples, so the timer that sees a full buffer sees all of them.
        capturePosition.store (position + numSamples, std::memory_order_release);
    }

    const auto signalLength = testSignal.getNumSamples();
    // Clamped at 0 once playPosition reaches or passes the signal's end, so from then on each
    // block is pure silence.
    const auto numToPlay = juce::jlimit (0, numSamples, signalLength - playPosition);
    const auto* signal = testSignal.getReadPointer (0);

    for (int ch = 0; ch < numOutputChannels; ++ch)
    {
        if (auto* out = outputChannelData[ch])
        {
            if (numToPlay > 0)
                std::memcpy (out, signal + playPosition, (size_t) numToPlay * sizeof (float));

            juce::FloatVectorOperations::clear (out + numToPlay, numSamples - numToPlay);
        }
    }

    // Stops advancing once the signal has been played, so the position no longer grows during the
    // rest of the run.
    if (playPosition < signalLength)
        playPosition += numSamples;
}

void SweepTester::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // Kept for the result's metadata, the xrun count, format checks and channel names.
    currentDevice = device;

    if (measurementRunning.load())
    {
        // Marked before the run is cleared, so a tick in between cannot miss the restart.
        restartPending.store (true);

        // The exchange lets only one party end the run. If a stop, error or timer got there first,
        // the pending flag is withdrawn so that the timer does not report a restart as well.
        if (measurementRunning.exchange (false))
            logMeasurementMessage (deviceRestartMessage);
        else
            restartPending.store (false);
    }

    // The rate and channel counts are read again on every start, and the capture is resized from
    // them.
    sampleRate = device->getCurrentSampleRate();
    numActiveInputs = device->getActiveInputChannels().countNumberOfSetBits();
    numActiveOutputs = device->getActiveOutputChannels().countNumberOfSetBits();

    playPosition = 0;
    capturePosition.store (0);

    // The capture holds the pattern plus half a second. For a 200-sample pattern at 48 kHz that is
    // 24200 samples; fractional sample counts are truncated.
    captureLengthSamples = (int) (testPatternLength + sampleRate * 0.5);
    // At least one channel, so that a device without inputs still leaves a buffer for the analysis
    // to read.
    captureBuffer.setSize (juce::jmax (numActiveInputs, 1), captureLengthSamples);
    captureBuffer.clear();
}

void SweepTester::audioDeviceStopped()
{
    // Only the caller that actually ends a running measurement logs and publishes; later calls do
    // nothing.
    if (measurementRunning.exchange (false))
    {
        logMeasurementMessage ("VEXO: Audio Device stopped during test");
        publishDeviceEvent (&VexoResult::deviceStopped);
    }
}

void SweepTester::audioDeviceError (const juce::String& errorMessage)
{
    if (measurementRunning.exchange (false))
    {
        logMeasurementMessage ("VEXO: Audio Device error: " + errorMessage);
        publishDeviceEvent (&VexoResult::deviceError);
    }
}

// Stops the timer and publishes a result that carries the device's metadata and the one given flag
// set.
void SweepTester::publishDeviceEvent (bool VexoResult::*flag)
{
    stopTimer();
    lastResult = makeBaseResult();
    lastResult.*flag = true;
    sendChangeMessage();
}

//==============================================================================
void SweepTester::timerCallback()
{
    if (measurementRunning.load())
    {
        // The acquire load pairs with the callback's release store, so a full count guarantees
        // that every copied sample is visible here.
        if (capturePosition.load (std::memory_order_acquire) < captureBuffer.getNumSamples())
        {
            // A device that went silent without a word (a JACK server killed mid-run) would
            // leave the run armed for good: it counts as stopped.
            if (juce::Time::getMillisecondCounterHiRes() > runDeadlineMs)
                audioDeviceStopped();

            return;
        }

        // A device event on another thread may have ended the run meanwhile; it reports it.
        if (! measurementRunning.exchange (false))
            return;

        // A capture that spans two set-ups measures neither, so it is not analysed.
        if (deviceFormatChangedSinceArming())
        {
            logMeasurementMessage (deviceRestartMessage);
            publishDeviceEvent (&VexoResult::deviceRestarted);
            return;
        }

        // A run armed without a device (-2) counts as having an xrun, as does any change in the
        // device's count since arming.
        xRunDuringTest = xRunCountAtStart == -2
                         || (currentDevice != nullptr && currentDevice->getXRunCount() != xRunCountAtStart);

        stopTimer();
        lastResult = analyseCapture();
    }
    else
    {
        stopTimer();

        // Reached when the run ended outside the timer. restartPending tells a restart, which is
        // reported here, apart from a stop or error, which has already been reported.
        if (! restartPending.exchange (false))
            return; // ended by a stop or error, which has reported it already

        lastResult = makeBaseResult();
        lastResult.deviceRestarted = true;
    }

    sendChangeMessage();
}

// Compares against the values read at arming. With no current device it reports no change.
bool SweepTester::deviceFormatChangedSinceArming()
{
    return currentDevice != nullptr
           && (currentDevice->getCurrentSampleRate() != sampleRateAtArming
               || currentDevice->getCurrentBufferSizeSamples() != bufferSizeAtArming);
}

void SweepTester::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* manager = dynamic_cast<juce::AudioDeviceManager*> (source);

    if (manager == nullptr)
        return;

    // Shown at most once per engine, and only when the manager's current device type name contains
    // "Windows".
    if (! windowsWarningShown)
    {
        if (auto* device = manager->getCurrentAudioDevice())
        {
            if (device->getTypeName().containsIgnoreCase ("Windows"))
            {
                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                                        "Tarnwick",
                                                        "You are unlikely to get consistent latency measurements with Windows Audio "
                                                        "(especially if you use built-in speakers & microphones).\n\n"
                                                        "We recommend using an ASIO driver instead.",
                                                        "OK",
                                                        nullptr,
                                                        nullptr);
                windowsWarningShown = true;
            }
        }
    }

    // The cached properties describe the previous set-up, so they are dropped on any change the
    // manager broadcasts.
    clearCoreAudioProperties();
}

void SweepTester::clearCoreAudioProperties()
{
    coreAudioProperties.clear();
}

//==============================================================================
VexoResult SweepTester::makeBaseResult()
{
    VexoResult r;

    // Without a device, the name, buffer, latency and bit-depth fields keep their defaults.
    if (currentDevice != nullptr)
    {
        r.deviceTypeName = currentDevice->getTypeName();
        r.deviceName = currentDevice->getName();
    }

    r.sampleRateHz = sampleRate;

    if (currentDevice != nullptr)
    {
        r.bufferSizeSamples = currentDevice->getCurrentBufferSizeSamples();
        r.deviceInputLatencySamples = currentDevice->getInputLatencyInSamples();
        r.deviceOutputLatencySamples = currentDevice->getOutputLatencyInSamples();
    }

    if (r.deviceTypeName == "CoreAudio")
    {
        // Each property name is paired with the result member it fills. Only the names present in
        // coreAudioProperties are copied, and only for a CoreAudio device.
        const std::pair<const char*, int VexoResult::*> properties[] = {
            { "inputDeviceLatency", &VexoResult::coreAudioDeviceInputLatency },
            { "inputSafetyOffset", &VexoResult::coreAudioInputSafetyOffset },
            { "inputBufferFrameSize", &VexoResult::coreAudioInputBufferFrameSize },
            { "inputStreamLatency", &VexoResult::coreAudioInputStreamLatency },
            { "outputDeviceLatency", &VexoResult::coreAudioDeviceOutputLatency },
            { "outputSafetyOffset", &VexoResult::coreAudioOutputSafetyOffset },
            { "outputBufferFrameSize", &VexoResult::coreAudioOutputBufferFrameSize },
            { "outputStreamLatency", &VexoResult::coreAudioOutputStreamLatency },
        };

        for (const auto& [name, field] : properties)
            if (coreAudioProperties.hasProperty (name))
                r.*field = (int) coreAudioProperties.getProperty (name);
    }

    if (currentDevice != nullptr)
        r.bitDepth = currentDevice->getCurrentBitDepth();

    r.dateTime = juce::Time::currentTimeMillis();
    r.numInputs = numActiveInputs;
    r.numOutputs = numActiveOutputs;

    return r;
}

VexoResult SweepTester::analyseCapture()
{
    auto r = makeBaseResult();

    // Summed in 64 bits: drivers may report anything, and the window must stay inside the capture.
    const auto reportedLatency = (juce::int64) r.deviceInputLatencySamples + r.deviceOutputLatencySamples;
    const auto captureLength = captureBuffer.getNumSamples();
    // The window starts one sample before the pattern, so lag index i means a latency of i - 1 and
    // zero latency sits at index 1.
    const auto searchWindowStart = testPatternStart - 1;
    // The window ends at the pattern start plus the reported round trip times searchRangeFactor
    // plus the pattern length, clipped to the capture. For example, with start 6050, 2048
    // reported, factor 5 and a 200-sample pattern, it ends at 16490.
    const auto searchWindowEnd = (int) juce::jmin<juce::int64> (captureLength,
                                                                (juce::int64) testPatternStart + reportedLatency * searchRangeFactor + testPatternLength);

    const auto numChannels = captureBuffer.getNumChannels();
    std::vector<float> noiseFloors ((size_t) numChannels), returnLevels ((size_t) numChannels);
    std::vector<CorrelationResult> correlations ((size_t) numChannels);

    // Everything the analysis reads: the noise region, then the window and the pattern's
    // length beyond its last lag.
    const auto noiseLength = juce::jmin (testPatternStart - 1, captureLength);
    // Reaches the end of the pattern at the last lag, for example 16490 + 199 = 16689. If the
    // window is empty, only the noise region is checked.
    const auto readEnd = searchWindowEnd > searchWindowStart
                             ? (int) juce::jlimit<juce::int64> (0, captureLength, (juce::int64) searchWindowEnd + testPatternLength - 1)
                             : noiseLength;
    bool unusableSamples = false;
    std::vector<float> usable;

    int bestChannel = -1;
    float bestPeak = -1.0f;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto* samples = captureBuffer.getReadPointer (ch);
        // Both the noise region and the window are read, so the scan covers whichever reaches
        // further.
        const auto numUnusable = countUnusableSamples (samples, juce::jmax (noiseLength, readEnd), largestUsableSample);

        if (numUnusable == 0)
        {
            noiseFloors[(size_t) ch] = gainToDb (rmsLevel (samples, noiseLength));
        }
        else
        {
            // One such sample would turn every level and factor into infinity or NaN, and NaN
            // reads as silence: the run is invalid, and what is usable is measured without it.
            unusableSamples = true;
            logMeasurementMessage ("Ch = " + juce::String (ch) + ", " + juce::String (numUnusable)
                                   + " samples not finite or out of range - no VEXO measurement");

            // A copy of the whole capture in which unusable samples in the scanned range are set
            // to 0. The noise floor is then divided by the count of usable noise samples only.
            usable.assign (samples, samples + captureLength);
            int numUsableNoise = 0;

            for (int i = 0; i < juce::jmax (noiseLength, readEnd); ++i)
            {
                if (! (std::abs (usable[(size_t) i]) <= largestUsableSample))
                    usable[(size_t) i] = 0.0f;
                else if (i < noiseLength)
                    ++numUsableNoise;
            }

            samples = usable.data();
            // If no noise sample was usable, the floor is gainToDb(0), which is -250 dB.
            noiseFloors[(size_t) ch] = gainToDb (numUsableNoise > 0 ? std::sqrt (sumOfSquares (samples, noiseLength) / (float) numUsableNoise) : 0.0f);
        }

        returnLevels[(size_t) ch] = measureReturnLevel (samples, searchWindowStart, searchWindowEnd);

        logMeasurementMessage ("Auto-correlation detection method, reported VEXO = " + juce::String (reportedLatency) + ", "
                               + "return level = " + juce::String (returnLevels[(size_t) ch], 1) + "dB, "
                               + "noise floor = " + juce::String (noiseFloors[(size_t) ch], 1) + "dB");

        correlations[(size_t) ch] = correlateChannel (samples, searchWindowStart, searchWindowEnd, ch);

        // Strictly greater, so on equal peaks the lower channel wins. bestPeak starts at -1, so
        // the first channel with a peak of 0 or more is taken.
        if (correlations[(size_t) ch].peak > bestPeak)
        {
            bestChannel = ch;
            bestPeak = correlations[(size_t) ch].peak;
        }
    }

    // With no channel chosen, a default CorrelationResult stands in and every level reads as 0.
    const auto best = bestChannel >= 0 ? correlations[(size_t) bestChannel] : CorrelationResult {};

    r.xRunOccurred = xRunDuringTest;
    r.returnLevelDb = bestChannel >= 0 ? returnLevels[(size_t) bestChannel] : 0.0f;
    r.noiseFloorDb = bestChannel >= 0 ? noiseFloors[(size_t) bestChannel] : 0.0f;
    r.correlationFactor = bestChannel >= 0 ? best.peak : 0.0f;
    r.activeInput = getActiveInputChannelName (bestChannel);

    // A result is valid only if all of these hold: the return is more than minimumSnrDb above the
    // noise, the lag is positive, no xrun occurred, no samples were unusable, and the
    // coefficient's magnitude reaches minimumCorrelationCoefficient.
    if (r.returnLevelDb > r.noiseFloorDb + minimumSnrDb && bestChannel >= 0 && best.lagSamples > 0 && ! xRunDuringTest
        && ! unusableSamples && std::abs (best.coefficient) >= minimumCorrelationCoefficient)
    {
        r.latencySamples = best.lagSamples;
        r.validMeasurement = true;
    }

    // The expected band runs from 0.99 to 1.25 times the reported round trip. For 2048 that is
    // 2027 (2027.52 truncated) to 2560.
    const auto lowestExpected = (juce::int64) ((double) reportedLatency * 0.99);
    const auto highestExpected = (juce::int64) ((double) reportedLatency * 1.25);

    // Set independently of validity. A result is suspect if its latency is negative or outside the
    // band, or if more than three correlation values passed peakThreshold.
    r.suspectResult = ! (r.latencySamples >= 0
                         && r.latencySamples >= lowestExpected
                         && r.latencySamples <= highestExpected
                         && best.numPeaks <= 3);

    return r;
}

// Correlates the pattern over every lag of the window and finds the largest magnitude. It counts
// the values near that peak, logs statistics and a chart, and returns the lag, peak, peak count
// and coefficient, or a default result when no peak index qualifies.
SweepTester::CorrelationResult SweepTester::correlateChannel (const float* samples, int windowStart, int windowEnd, int channel)
{
    const auto numValues = juce::jmax (0, windowEnd - windowStart);
    const auto prefix = "Ch = " + juce::String (channel);

    // The pattern as the test signal holds it; nothing is read outside the signal.
    std::vector<float> pattern ((size_t) testPatternLength, 0.0f);

    for (int j = 0; j < testPatternLength; ++j)
        if (testPatternStart + j >= 0 && testPatternStart + j < testSignal.getNumSamples())
            pattern[(size_t) j] = testSignal.getSample (0, testPatternStart + j);

    std::vector<float> c ((size_t) numValues);
    // The full capture length is passed, so lags near the window's end can read pattern terms
    // beyond windowEnd.
    correlate (pattern.data(), testPatternLength, samples, captureBuffer.getNumSamples(), windowStart, numValues, c.data());

    float peak = 0.0f;
    int peakIndex = -1;
    float sum = 0.0f;

    for (int i = 0; i < numValues; ++i)
    {
        const auto magnitude = std::abs (c[(size_t) i]);

        if (i == 0)
            peak = magnitude;
        else if (magnitude > peak)
        {
            peak = magnitude;
            peakIndex = i;
        }

        // The signed values are summed for the average that is logged.
        sum += c[(size_t) i];
    }

    // An empty window (reported latencies summing to -41 or less) averages to 0.
    const auto average = numValues > 0 ? sum / (float) numValues : 0.0f;

    int numPeaks = 0;

    for (auto& value : c)
    {
        // Divided by the peak, so the peak's magnitude becomes 1. The peak count then measures
        // values above peakThreshold relative to the peak.
        value /= peak;

        if (std::abs (value) > peakThreshold)
            ++numPeaks;
    }

    logMeasurementMessage (prefix + ", correlation avg = " + juce::String (average, 5)
                           + ", correlation peak = " + juce::String (peak, 5)
                           + ", correlation peak index = " + juce::String (peakIndex)
                           + ", number of peaks = " + juce::String (numPeaks)
                           + ", test pattern start = " + juce::String (testPatternStart)
                           + ", test pattern length = " + juce::String (testPatternLength));

    const auto chartPrefix = prefix + ", correlation chart: ";

    // Index 1 means zero latency, so only peaks from index 2 onward give a measurement.
    if (1 < peakIndex && peakIndex < numValues)
    {
        // Worked out at base windowStart + peakIndex, in double precision, on the same samples the
        // correlation used.
        const auto coefficient = correlationCoefficient (pattern.data(), testPatternLength, samples, captureBuffer.getNumSamples(), (juce::int64) windowStart + peakIndex);

        logMeasurementMessage (prefix + ", measured VEXO = " + juce::String (peakIndex - 1));
        logMeasurementMessage (prefix + ", correlation coefficient = " + juce::String (coefficient, 5)
                               + " (valid from " + juce::String (minimumCorrelationCoefficient, 2) + ")");
        // The chart starts half a pattern before the lag and spans one pattern length. For
        // peakIndex 2001 and a 200-sample pattern, it shows indexes 1900 to 2099.
        logCorrelationChart (chartPrefix, c.data(), numValues, peakIndex - 1 - testPatternLength / 2, testPatternLength);
        return { peakIndex - 1, peak, numPeaks, coefficient };
    }

    logMeasurementMessage (prefix + ", correlation failed - no VEXO measurement");
    // When the correlation fails, the whole window is charted.
    logCorrelationChart (chartPrefix, c.data(), numValues, 0, numValues);
    return {};
}

// Holds up to K magnitudes in an unsorted array, and threshold is always the smallest of them.
// Until the array is full every sample is added. After that, a larger sample replaces the held
// copy of the smallest value. K is the lobe count clamped to 1 to 32.
float SweepTester::measureReturnLevel (const float* samples, int windowStart, int windowEnd) const
{
    // The mean of the K largest magnitudes, one per lobe of a clean return.
    static constexpr int maxLobes = 32;
    const auto numLargest = juce::jlimit (1, maxLobes, lobeBoundaries.size());

    float largest[maxLobes] {};
    int numHeld = 0;
    float threshold = 0.0f;

    const auto first = juce::jmax (0, windowStart);
    const auto end = juce::jmin (windowEnd, captureBuffer.getNumSamples());

    for (int i = first; i < end; ++i)
    {
        const auto v = std::abs (samples[i]);

        if (! (v > threshold || numHeld < numLargest))
            continue;

        if (numHeld == numLargest)
        {
            auto* match = std::find (largest, largest + numHeld, threshold);

            if (match == largest + numHeld)
                continue;

            std::move (match + 1, largest + numHeld, match);
            --numHeld;
        }

        largest[numHeld++] = v;

        // Recomputes the smallest held value; at most 32 comparisons are needed.
        threshold = largest[0];

        for (int k = 1; k < numHeld; ++k)
            if (largest[k] < threshold)
                threshold = largest[k];
    }

    float sum = 0.0f;

    for (int k = 0; k < numHeld; ++k)
        sum += largest[k];

    // An empty window reads as silence.
    const auto mean = numHeld > 0 ? sum / (float) numHeld : 0.0f;

    // Relative to the played level, so a return at full test amplitude reads 0 dB and one at half
    // amplitude about -6 dB.
    return gainToDb (mean) - testLevelDb;
}

void SweepTester::logCorrelationChart (const juce::String& prefix,
                                       const float* values,
                                       int numValues,
                                       int firstIndex,
                                       int numToDraw) const
{
    const auto first = juce::jmax (firstIndex, 0);
    // Clipped to the values present. The jmax keeps a request for zero values from producing an
    // empty or reversed range.
    const auto end = (int) juce::jmin<juce::int64> (numValues, (juce::int64) firstIndex + juce::jmax (numToDraw, 1));

    juce::String glyphs;
    // Reserves up to three bytes per glyph, the longest glyph's size in UTF-8.
    glyphs.preallocateBytes ((size_t) juce::jmax (0, end - first) * 3);

    for (int i = first; i < end; ++i)
        glyphs << chartGlyph (std::abs (values[i]), peakThreshold);

    logMeasurementMessage (prefix + "| " + glyphs + " |");
}

// channel counts active inputs in order. The loop walks the device's input bits and returns the
// name at the (channel + 1)-th set bit. For example, with active bits 1 and 3, channel 1 returns
// names[3].
juce::String SweepTester::getActiveInputChannelName (int channel) const
{
    if (channel < 0 || currentDevice == nullptr)
        return {};

    const auto activeInputs = currentDevice->getActiveInputChannels();
    const auto names = currentDevice->getInputChannelNames();
    int found = 0;

    for (int bit = 0; bit <= names.size(); ++bit)
        if (activeInputs[bit] && ++found == channel + 1)
            return names[bit];

    return {};
}

//==============================================================================
void SweepTester::correlate (const float* pattern,
                             int patternLength,
                             const float* samples,
                             int numSamples,
                             int windowStart,
                             int numLags,
                             float* result) noexcept
{
    // Lags whose whole pattern lies inside the samples go through blocks of lagsPerBlock lags
    // side by side: every lag gets its own accumulator and the same order of terms as alone.
    static constexpr int lagsPerBlock = 32;

    int i = 0;

    // Lags below firstFullLag start before sample 0, and lags from endFullLag on run past the end;
    // both go one at a time. For windowStart 6049, 24200 samples, a 200-sample pattern and 10441
    // lags, 326 blocks cover lags 0 to 10431 and the last 9 go singly.
    auto firstFullLag = (juce::int64) -windowStart;
    auto endFullLag = (juce::int64) numSamples - patternLength - windowStart + 1;
    firstFullLag = juce::jlimit<juce::int64> (0, numLags, firstFullLag);
    endFullLag = juce::jlimit<juce::int64> (firstFullLag, numLags, endFullLag);

    for (; i < firstFullLag; ++i)
        result[i] = correlateOneLag (pattern, patternLength, samples, numSamples, (juce::int64) windowStart + i);

    for (; i + lagsPerBlock <= endFullLag; i += lagsPerBlock)
    {
        float acc[lagsPerBlock] {};
        const auto* x = samples + windowStart + i;

        for (int j = 0; j < patternLength; ++j)
        {
            const auto p = pattern[j];
            const auto* xj = x + j;

            for (int k = 0; k < lagsPerBlock; ++k)
                acc[k] += p * xj[k];
        }

        // Each block's 32 results are copied out at once; the accumulators start at zero for every
        // block.
        std::memcpy (result + i, acc, sizeof (acc));
    }

    for (; i < numLags; ++i)
        result[i] = correlateOneLag (pattern, patternLength, samples, numSamples, (juce::int64) windowStart + i);
}

//==============================================================================
void logMeasurementMessage (juce::String text)
{
    // Every engine message gets the same prefix in the log.
    juce::Logger::writeToLog ("VEXO Measurement: " + text);
}

// Squares are summed in float within 32-sample blocks, and the block sums are added in double. The
// leftover samples are added to the float total at the end. An n of 0 or less gives 0.
float sumOfSquares (const float* samples, int n)
{
    static constexpr int blockSize = 32;

    double total = 0.0;
    int i = 0;

    for (; i + blockSize <= n; i += blockSize)
    {
        float block = 0.0f;

        for (int k = 0; k < blockSize; ++k)
            block += samples[i + k] * samples[i + k];

        total += block;
    }

    auto result = (float) total;

    for (; i < n; ++i)
        result += samples[i] * samples[i];

    return result;
}

float rmsLevel (const float* samples, int n)
{
    // The square root of the mean square over the first n samples.
    return std::sqrt (sumOfSquares (samples, n) / (float) n);
}

float gainToDb (float gain)
{
    // Zero, negative and NaN gains all give -250 dB, so silence prints as a finite level.
    return gain > 0.0f ? 20.0f * std::log10 (gain) : -250.0f;
}

float dbToGain (float db)
{
    // The inverse of gainToDb for positive gains; for example, -6 dB gives about 0.501.
    return std::pow (10.0f, db / 20.0f);
}
