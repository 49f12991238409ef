#pragma once

#include <atomic>
#include <juce_audio_devices/juce_audio_devices.h>
#include <vector>

/** An audio device with a loopback cable built in, for tests.

    Every input hears the mean of all active outputs, delayed by loopDelaySamples and scaled by
    the input's gain, plus seeded white noise. The device runs its callback on its own thread,
    paced at speedFactor times real time (0: as fast as the callback allows), so a half-second
    capture takes a few milliseconds in tests.

    Create it through SimulatedLoopbackDeviceType and a juce::AudioDeviceManager, then reach it
    with dynamic_cast<SimulatedLoopbackDevice*> (manager.getCurrentAudioDevice()). It also works
    without a thread: open() it and hand it to a callback's audioDeviceAboutToStart yourself.

    Device events for tests (each returns once the device thread has delivered it, or false
    when the device is not running):
    - injectXRuns: raises the count that getXRunCount reports (at once, from any thread).
    - injectRestart: calls the callback's audioDeviceAboutToStart again, as a driver that resets
      its stream in place does; the audio carries on. Given another (open) device, that device is
      the one announced, as a driver that hands its stream over to another device does.
    - injectStop: calls audioDeviceStopped and stops calling the callback, as a device that goes
      away does; isPlaying() is false afterwards.
    - injectError: calls audioDeviceError with the message; the audio carries on.
    - injectFormatChange: takes a new sample rate and buffer size between two blocks without
      telling the callback, as a JACK server does for a new period; the audio carries on.
    - setStalled: stops calling the callback without telling it, as a hung driver does; isOpen()
      and isPlaying() stay true. setStalled (false) resumes.
    - close() from a test: the device goes away as a JACK device does when its server dies: the
      callback gets audioDeviceStopped and isOpen() is false, while the device manager still
      holds the device as its current one.

    A delay shorter than the buffer is honoured by calling the callback with chunks no longer
    than the delay (the framework allows callbacks shorter than the buffer size).
*/
class SimulatedLoopbackDevice : public juce::AudioIODevice,
                                private juce::Thread
{
public:
    struct Settings
    {
        juce::StringArray inputChannelNames { "Input 1", "Input 2" };
        juce::StringArray outputChannelNames { "Output 1", "Output 2" };
        juce::Array<double> sampleRates { 44100.0, 48000.0, 96000.0 };
        juce::Array<int> bufferSizes { 32, 64, 128, 256, 512, 1024, 2048 };
        int defaultBufferSize = 256;

        int inputLatencySamples = 0; // what the device reports, not what it does
        int outputLatencySamples = 0;
        int loopDelaySamples = 256; // what it does: output to input, at least 1
        float gain = 1.0f;
        juce::Array<float> inputGains; // per input channel, in active order; others use gain
        float noiseRms = 0.0f; // linear, uniform white noise
        juce::int64 noiseSeed = 1;
        int bitDepth = 24;
        bool countsXRuns = true; // false: getXRunCount reports -1, like devices that cannot tell
        double speedFactor = 20.0; // times real time; 0 runs unpaced
        juce::String openError; // when not empty, open() fails with it
    };

    SimulatedLoopbackDevice (const juce::String& deviceName, const juce::String& typeName, const Settings& settings);
    ~SimulatedLoopbackDevice() override;

    Settings getSettings() const;
    /** Takes effect from the next block; channel names and lists from the next open(). */
    void setSettings (const Settings& newSettings);

    void setLoopDelaySamples (int delay);
    void setReportedLatencies (int inputLatency, int outputLatency);
    void setGain (float gain);
    void setNoise (float rms, juce::int64 seed);
    void setSpeedFactor (double speed);

    void injectXRuns (int count = 1);
    bool injectRestart (juce::AudioIODevice* startedDevice = nullptr);
    bool injectStop();
    bool injectError (const juce::String& message);
    bool injectFormatChange (double newSampleRate, int newBufferSize);
    void setStalled (bool shouldStall);

    /** Number of callbacks made since the device started. */
    juce::int64 getNumCallbacks() const noexcept { return numCallbacks.load(); }

    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override;
    juce::Array<int> getAvailableBufferSizes() override;
    int getDefaultBufferSize() override;
    juce::String open (const juce::BigInteger& inputChannels,
                       const juce::BigInteger& outputChannels,
                       double sampleRate,
                       int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override;
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override;
    juce::String getLastError() override;
    int getCurrentBufferSizeSamples() override;
    double getCurrentSampleRate() override;
    int getCurrentBitDepth() override;
    juce::BigInteger getActiveOutputChannels() const override;
    juce::BigInteger getActiveInputChannels() const override;
    int getOutputLatencyInSamples() override;
    int getInputLatencyInSamples() override;
    int getXRunCount() const noexcept override;

    //==============================================================================
    // Faults in the returned signal, and running without the device thread.

    /** Something added to every active input over a stretch of device time: a click, or a
        value that is not a number at all (infinity, NaN) or absurdly large. */
    struct InputFault
    {
        juce::int64 time = 0; // device time, in samples since open() or start()
        int length = 1;
        float value = 0.0f;
    };

    /** Seeded Gaussian white noise of this RMS (linear) on every input, beside the uniform
        noise of the settings; 0 turns it off. Real noise has tails that uniform noise lacks. */
    void setGaussianNoise (float rms, juce::int64 seed);
    void setInputFaults (std::vector<InputFault> faults);

    /** Runs the callback for numSamples samples on the calling thread, block after block, as
        the device thread would; only for a device that is open and not started. Hand the
        callback its audioDeviceAboutToStart yourself. Deterministic: device time starts at 0
        at open() and advances only here. */
    void renderWithoutThread (juce::AudioIODeviceCallback& target, int numSamples);

private:
    enum class Event
    {
        none,
        restart,
        stop,
        error,
        formatChange
    };

    struct PendingEvent
    {
        Event event = Event::none;
        juce::String message;
        juce::AudioIODevice* startedDevice = nullptr;
        double sampleRate = 0.0;
        int bufferSize = 0;
    };

    void run() override;
    bool deliver (const PendingEvent& event);
    void applyFormatChange (double newSampleRate, int newBufferSize);
    // Forgets the callback, then tells it that it has stopped, outside the callback lock.
    void detachCallback();
    void processChunk (const Settings& s, int numSamples);
    void prepareHistory (int loopDelay);

    // lock guards the settings and is never held while calling out; callbackLock is held
    // while the callback runs.
    mutable juce::CriticalSection lock;
    juce::CriticalSection callbackLock;
    Settings settings;
    juce::BigInteger activeInputs, activeOutputs;
    double currentSampleRate = 0.0;
    int currentBufferSize = 0;
    bool opened = false;
    juce::String lastError;
    juce::AudioIODeviceCallback* callback = nullptr;
    std::atomic<bool> playing { false };
    std::atomic<bool> stalled { false };
    std::atomic<int> xRuns { 0 };
    std::atomic<juce::int64> numCallbacks { 0 };

    juce::AudioBuffer<float> inputBuffer, outputBuffer;
    std::vector<float> history; // mean of the outputs, a ring indexed by absolute sample time
    juce::int64 samplesPlayed = 0;
    juce::Random noise;
    std::atomic<bool> reseedNoise { false };

    // Guarded by lock, applied on whichever thread renders.
    void addGaussianNoiseAndFaults (float* input, int numSamples, juce::int64 startTime);
    float gaussianNoiseRms = 0.0f;
    juce::Random gaussianNoise;
    std::vector<InputFault> inputFaults;

    juce::CriticalSection eventLock;
    PendingEvent pending;
    juce::WaitableEvent eventDelivered;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimulatedLoopbackDevice)
};
