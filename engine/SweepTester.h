#pragma once

#include "engine/VexoResult.h"

#include <atomic>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

/** The measurement engine.

    Registered as the audio callback of a juce::AudioDeviceManager, it plays a 200-sample test
    pattern on every active output while it records every active input, then finds the round-trip
    delay by cross-correlation. Every run ends with exactly one new result in lastResult and one
    change message to the result listener; device restarts, stops and errors during a run end it
    early with a flagged result.
*/
class SweepTester : public juce::AudioIODeviceCallback,
                    public juce::Timer,
                    public juce::ChangeBroadcaster,
                    public juce::ChangeListener
{
public:
    /** Listens to the device manager's changes (for the Windows Audio warning); the result
        listener, when not null, gets the engine's own change messages. */
    SweepTester (juce::ChangeListener* resultListener, juce::AudioDeviceManager& deviceManager);
    ~SweepTester() override;

    /** Arms a run. The caller makes sure a device is open with at least one active input and
        one active output. */
    void startMeasurement();

    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                           int numInputChannels,
                                           float* const* outputChannelData,
                                           int numOutputChannels,
                                           int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void audioDeviceError (const juce::String& errorMessage) override;

    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Cross-correlates pattern with samples for numLags lags: result[i] is the sum, for j
        from 0 to patternLength - 1 with 0 <= windowStart + i + j < numSamples, of
        pattern[j] * samples[windowStart + i + j], added in single precision in increasing j.
        Several lags are computed side by side, each keeping that order, so the values are
        bit-identical to the one-lag-at-a-time loop. */
    static void correlate (const float* pattern,
                           int patternLength,
                           const float* samples,
                           int numSamples,
                           int windowStart,
                           int numLags,
                           float* result) noexcept;

    /** Result of the last finished run; read it on the message thread when the change message
        arrives. */
    VexoResult lastResult;

private:
    struct CorrelationResult
    {
        int lagSamples = -1;
        float peak = 0.0f;
        int numPeaks = 0;
        float coefficient = 0.0f; // normalised correlation at the lag, -1 to 1
    };

    void generateTestSignal();
    VexoResult makeBaseResult();
    VexoResult analyseCapture();
    void clearCoreAudioProperties();

    CorrelationResult correlateChannel (const float* samples, int windowStart, int windowEnd, int channel);
    float measureReturnLevel (const float* samples, int windowStart, int windowEnd) const;
    void logCorrelationChart (const juce::String& prefix,
                              const float* values,
                              int numValues,
                              int firstIndex,
                              int numToDraw) const;
    juce::String getActiveInputChannelName (int channel) const;
    void publishDeviceEvent (bool VexoResult::*flag);
    bool deviceFormatChangedSinceArming();

    juce::DynamicObject coreAudioProperties;
    juce::AudioIODevice* currentDevice = nullptr;
    juce::AudioBuffer<float> testSignal { 1, 1 };
    juce::AudioBuffer<float> captureBuffer { 1, 1 };
    int playPosition = 0;
    std::atomic<int> capturePosition { -1 };
    juce::CriticalSection engineLock;
    double sampleRate = 0.0;
    std::atomic<bool> measurementRunning { false };
    // Set while a run waits for the next tick to report a device restart, so that a run ended
    // from another thread can never be reported twice.
    std::atomic<bool> restartPending { false };
    int xRunCountAtStart = -2;
    bool xRunDuringTest = false;
    // Noted at arming: a run that outlives its deadline is ended as a device stop, and one whose
    // device changed rate or buffer size without a restart is reported as a restart.
    double runDeadlineMs = 0.0;
    double sampleRateAtArming = 0.0;
    int bufferSizeAtArming = 0;
    int captureLengthSamples = 0;
    int testPatternStart = 0;
    juce::Array<int> lobeBoundaries;
    float testLevelDb = -3.0f;
    int testPatternLength = 200;
    int searchRangeFactor = 5;
    float peakThreshold = 0.98f;
    float minimumSnrDb = 15.0f;
    int numActiveInputs = 0;
    int numActiveOutputs = 0;
    bool windowsWarningShown = false;

    //==============================================================================
    // A lag is believed only where the capture under it looks like the pattern. Noise alone over
    // a long search window, or a lone click, can pass the level margin, but the normalised
    // correlation at its lag stays below about 0.35 (a click: 0.28). A loop that clears the margin
    // scores above 0.75, clean ones close to 1. Below 0.5 the return carries less than a third of
    // the power of the noise under it: a margin passed there was the noise's doing.
    float minimumCorrelationCoefficient = 0.5f;
    // Samples beyond this are no audio, and their squares could overflow the levels' sums.
    static constexpr float largestUsableSample = 1.0e9f;

    friend struct SweepTesterTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SweepTester)
};

/** Writes one engine line, "VEXO Measurement: " followed by text, through the current logger. */
void logMeasurementMessage (juce::String text);

/** Root mean square of n samples. */
float rmsLevel (const float* samples, int n);

/** Sum of the squares of n samples: blocks of 32 squared in single precision, block totals
    accumulated in double precision. */
float sumOfSquares (const float* samples, int n);

/** 20 * log10 (gain) for a gain above 0, else -250. */
float gainToDb (float gain);

/** 10 ^ (db / 20). */
float dbToGain (float db);
