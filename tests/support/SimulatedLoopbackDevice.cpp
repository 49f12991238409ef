/*
 * Simulates a full-duplex audio device whose inputs hear its own outputs after a delay. A private
 * thread runs the callback block by block. processChunk fills the inputs from a ring of past
 * output means, adds noise and faults, calls the callback, and writes the mean of the new outputs
 * back into the ring. Test threads change settings under lock, and the device thread copies them
 * once per block; they hand events to the thread through one pending slot and wait until it has
 * acted. renderWithoutThread drives the same processing on the caller's thread.
 */
#include "support/SimulatedLoopbackDevice.h"

#include <cmath>

SimulatedLoopbackDevice::SimulatedLoopbackDevice (const juce::String& deviceName,
                                                  const juce::String& deviceTypeName,
                                                  const Settings& initialSettings)
    : juce::AudioIODevice (deviceName, deviceTypeName)
    , juce::Thread ("Simulated loopback " + deviceName)
    , settings (initialSettings)
{
}

SimulatedLoopbackDevice::~SimulatedLoopbackDevice()
{
    close();
}

//==============================================================================
SimulatedLoopbackDevice::Settings SimulatedLoopbackDevice::getSettings() const
{
    const juce::ScopedLock sl (lock);
    return settings;
}

void SimulatedLoopbackDevice::setSettings (const Settings& newSettings)
{
    const juce::ScopedLock sl (lock);
    settings = newSettings;
    // Makes the next block reseed the uniform noise from the new seed, so each setSettings
    // restarts the noise sequence.
    reseedNoise = true;
}

void SimulatedLoopbackDevice::setLoopDelaySamples (int delay)
{
    const juce::ScopedLock sl (lock);
    settings.loopDelaySamples = delay;
}

void SimulatedLoopbackDevice::setReportedLatencies (int inputLatency, int outputLatency)
{
    const juce::ScopedLock sl (lock);
    settings.inputLatencySamples = inputLatency;
    settings.outputLatencySamples = outputLatency;
}

void SimulatedLoopbackDevice::setGain (float gain)
{
    const juce::ScopedLock sl (lock);
    settings.gain = gain;
}

void SimulatedLoopbackDevice::setNoise (float rms, juce::int64 seed)
{
    const juce::ScopedLock sl (lock);
    settings.noiseRms = rms;
    settings.noiseSeed = seed;
    reseedNoise = true;
}

void SimulatedLoopbackDevice::setSpeedFactor (double speed)
{
    const juce::ScopedLock sl (lock);
    settings.speedFactor = speed;
}

//==============================================================================
void SimulatedLoopbackDevice::injectXRuns (int count)
{
    xRuns += count;
}

bool SimulatedLoopbackDevice::injectRestart (juce::AudioIODevice* startedDevice)
{
    PendingEvent e;
    e.event = Event::restart;
    e.startedDevice = startedDevice != nullptr ? startedDevice : this;
    return deliver (e);
}

bool SimulatedLoopbackDevice::injectStop()
{
    PendingEvent e;
    e.event = Event::stop;
    return deliver (e);
}

bool SimulatedLoopbackDevice::injectError (const juce::String& message)
{
    PendingEvent e;
    e.event = Event::error;
    e.message = message;
    return deliver (e);
}

bool SimulatedLoopbackDevice::injectFormatChange (double newSampleRate, int newBufferSize)
{
    PendingEvent e;
    e.event = Event::formatChange;
    e.sampleRate = newSampleRate;
    e.bufferSize = newBufferSize;
    return deliver (e);
}

void SimulatedLoopbackDevice::setStalled (bool shouldStall)
{
    stalled = shouldStall;
    notify();
}

bool SimulatedLoopbackDevice::deliver (const PendingEvent& event)
{
    // Delivering from the device thread would wait on itself until the timeout.
    jassert (! isThreadRunning() || juce::Thread::getCurrentThreadId() != getThreadId());

    if (! playing.load())
        return false;

    {
        const juce::ScopedLock sl (eventLock);
        pending = event;
        // Only one event is pending at a time, so a new one replaces any undelivered one;
        // eventDelivered is reset before the thread is woken so the wait below waits for this
        // event.
        eventDelivered.reset();
    }

    notify();

    if (! eventDelivered.wait (10000))
        return false;

    const juce::ScopedLock sl (eventLock);
    // True only when the thread cleared the slot. When the thread exits without handling the
    // event, run() still signals, but the event stays pending and this returns false.
    return pending.event == Event::none;
}

void SimulatedLoopbackDevice::applyFormatChange (double newSampleRate, int newBufferSize)
{
    {
        const juce::ScopedLock sl (lock);
        currentSampleRate = newSampleRate;
        currentBufferSize = newBufferSize;
    }

    // Only the device thread touches these while the device runs.
    inputBuffer.setSize (inputBuffer.getNumChannels(), newBufferSize);
    outputBuffer.setSize (outputBuffer.getNumChannels(), newBufferSize);
}

//==============================================================================
juce::StringArray SimulatedLoopbackDevice::getOutputChannelNames()
{
    const juce::ScopedLock sl (lock);
    return settings.outputChannelNames;
}

juce::StringArray SimulatedLoopbackDevice::getInputChannelNames()
{
    const juce::ScopedLock sl (lock);
    return settings.inputChannelNames;
}

juce::Array<double> SimulatedLoopbackDevice::getAvailableSampleRates()
{
    const juce::ScopedLock sl (lock);
    return settings.sampleRates;
}

juce::Array<int> SimulatedLoopbackDevice::getAvailableBufferSizes()
{
    const juce::ScopedLock sl (lock);
    return settings.bufferSizes;
}

int SimulatedLoopbackDevice::getDefaultBufferSize()
{
    const juce::ScopedLock sl (lock);
    return settings.defaultBufferSize;
}

juce::String SimulatedLoopbackDevice::open (const juce::BigInteger& inputChannels,
                                            const juce::BigInteger& outputChannels,
                                            double sampleRate,
                                            int bufferSizeSamples)
{
    close();

    const juce::ScopedLock sl (lock);

    lastError = settings.openError;

    if (lastError.isNotEmpty())
        return lastError;

    // Clears requested channel bits at or above the device's channel count. With two channels,
    // bits 0 to 3 become bits 0 and 1: the highest bit is 3, so 2 bits are cleared starting at bit
    // 2.
    auto limit = [] (juce::BigInteger bits, int numChannels)
    {
        if (bits.getHighestBit() >= numChannels)
            bits.setRange (numChannels, bits.getHighestBit() + 1 - numChannels, false);

        return bits;
    };

    activeInputs = limit (inputChannels, settings.inputChannelNames.size());
    activeOutputs = limit (outputChannels, settings.outputChannelNames.size());

    // A rate of 0 or below picks 48000 if it is listed, else the first listed rate.
    if (sampleRate > 0.0)
        currentSampleRate = sampleRate;
    else
        currentSampleRate = settings.sampleRates.contains (48000.0) ? 48000.0 : settings.sampleRates[0];

    currentBufferSize = bufferSizeSamples > 0 ? bufferSizeSamples : settings.defaultBufferSize;

    // One buffer channel per active channel, in ascending bit order, which is the order that
    // inputGains is indexed in.
    inputBuffer.setSize (activeInputs.countNumberOfSetBits(), currentBufferSize);
    outputBuffer.setSize (activeOutputs.countNumberOfSetBits(), currentBufferSize);
    history.clear();
    prepareHistory (settings.loopDelaySamples);
    samplesPlayed = 0;
    noise.setSeed (settings.noiseSeed);
    opened = true;

    return {};
}

void SimulatedLoopbackDevice::close()
{
    stop();

    const juce::ScopedLock sl (lock);
    opened = false;
}

bool SimulatedLoopbackDevice::isOpen()
{
    const juce::ScopedLock sl (lock);
    return opened;
}

void SimulatedLoopbackDevice::start (juce::AudioIODeviceCallback* newCallback)
{
    // Ignored with no callback, a closed device, or one already running.
    if (newCallback == nullptr || ! isOpen() || playing.load())
        return;

    // Called on the caller's thread before the device thread exists, so the callback is prepared
    // before its first block.
    newCallback->audioDeviceAboutToStart (this);

    // Device time restarts at 0 on every start, so fault times and the silent lead-in of delay
    // samples count from here.
    std::fill (history.begin(), history.end(), 0.0f);
    samplesPlayed = 0;
    numCallbacks = 0;

    {
        const juce::ScopedLock sl (callbackLock);
        callback = newCallback;
    }

    playing = true;
    startThread();
}

void SimulatedLoopbackDevice::stop()
{
    signalThreadShouldExit();
    notify();
    // notify ends a pacing or stall wait early, and stopThread then waits up to 10 seconds. Also
    // reached through close() from open() and the destructor when no thread runs.
    stopThread (10000);

    detachCallback();
}

void SimulatedLoopbackDevice::detachCallback()
{
    juce::AudioIODeviceCallback* oldCallback = nullptr;

    {
        const juce::ScopedLock sl (callbackLock);
        // Exchanging under the lock makes a second detach find nullptr. audioDeviceStopped is
        // therefore called once per start even when the stop event and a later stop() both detach.
        oldCallback = std::exchange (callback, nullptr);
    }

    playing = false;

    if (oldCallback != nullptr)
        oldCallback->audioDeviceStopped();
}

bool SimulatedLoopbackDevice::isPlaying() { return playing.load(); }

juce::String SimulatedLoopbackDevice::getLastError()
{
    const juce::ScopedLock sl (lock);
    return lastError;
}

int SimulatedLoopbackDevice::getCurrentBufferSizeSamples()
{
    const juce::ScopedLock sl (lock);
    return currentBufferSize;
}

double SimulatedLoopbackDevice::getCurrentSampleRate()
{
    const juce::ScopedLock sl (lock);
    return currentSampleRate;
}

int SimulatedLoopbackDevice::getCurrentBitDepth()
{
    const juce::ScopedLock sl (lock);
    return settings.bitDepth;
}

juce::BigInteger SimulatedLoopbackDevice::getActiveOutputChannels() const
{
    const juce::ScopedLock sl (lock);
    return activeOutputs;
}

juce::BigInteger SimulatedLoopbackDevice::getActiveInputChannels() const
{
    const juce::ScopedLock sl (lock);
    return activeInputs;
}

int SimulatedLoopbackDevice::getOutputLatencyInSamples()
{
    const juce::ScopedLock sl (lock);
    return settings.outputLatencySamples;
}

int SimulatedLoopbackDevice::getInputLatencyInSamples()
{
    const juce::ScopedLock sl (lock);
    return settings.inputLatencySamples;
}

int SimulatedLoopbackDevice::getXRunCount() const noexcept
{
    const juce::ScopedLock sl (lock);
    return settings.countsXRuns ? xRuns.load() : -1;
}

//==============================================================================
void SimulatedLoopbackDevice::prepareHistory (int loopDelay)
{
    // Big enough that a whole buffer can be read back across the delay.
    const auto needed = juce::nextPowerOfTwo (juce::jmax (1, loopDelay) + juce::jmax (1, inputBuffer.getNumSamples(), outputBuffer.getNumSamples()) + 1);

    // The size is a power of two so absolute time maps to a slot as t & (size - 1). A delay of 256
    // and a 256-sample buffer need 513, giving 1024. The ring only grows.
    if ((int) history.size() >= needed)
        return;

    std::vector<float> grown ((size_t) needed, 0.0f);
    const auto oldSize = (juce::int64) history.size();

    // Copies the last oldSize samples to their slots in the larger ring so a delay change mid-run
    // keeps past output; with an empty ring the loop does not run.
    for (auto t = juce::jmax<juce::int64> (0, samplesPlayed - oldSize); t < samplesPlayed; ++t)
        grown[(size_t) (t & (needed - 1))] = history[(size_t) (t & (oldSize - 1))];

    history.swap (grown);
}

void SimulatedLoopbackDevice::processChunk (const Settings& s, int numSamples)
{
    const auto numIns = inputBuffer.getNumChannels();
    const auto numOuts = outputBuffer.getNumChannels();
    // Callers split blocks into chunks no longer than this delay, so every read at samplesPlayed +
    // i - delay falls before samplesPlayed, on output already written.
    const auto delay = juce::jmax (1, s.loopDelaySamples);
    const auto mask = (juce::int64) history.size() - 1;
    // A uniform value in [-1, 1) has RMS 1/sqrt(3), so scaling by sqrt(3) gives the requested RMS:
    // noiseRms 0.1 gives an amplitude of about 0.173.
    const auto noiseAmplitude = s.noiseRms * std::sqrt (3.0f);

    for (int ch = 0; ch < numIns; ++ch)
    {
        const auto gain = ch < s.inputGains.size() ? s.inputGains[ch] : s.gain;
        auto* in = inputBuffer.getWritePointer (ch);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto t = samplesPlayed + i - delay;
            // Until device time reaches the delay the loop has nothing to return, so input starts
            // with silence.
            auto v = t >= 0 ? gain * history[(size_t) (t & mask)] : 0.0f;

            // Draws are taken channel by channel, so the noise on each input depends on how many
            // inputs are active.
            if (noiseAmplitude > 0.0f)
                v += (noise.nextFloat() * 2.0f - 1.0f) * noiseAmplitude;

            in[i] = v;
        }

        addGaussianNoiseAndFaults (in, numSamples, samplesPlayed);
    }

    // The callback may leave outputs untouched, so they start at silence.
    outputBuffer.clear();

    callback->audioDeviceIOCallbackWithContext (inputBuffer.getArrayOfReadPointers(),
                                                numIns,
                                                outputBuffer.getArrayOfWritePointers(),
                                                numOuts,
                                                numSamples,
                                                {});

    for (int i = 0; i < numSamples; ++i)
    {
        float sum = 0.0f;

        for (int ch = 0; ch < numOuts; ++ch)
            sum += outputBuffer.getSample (ch, i);

        // Stores the mean so the loop gain does not grow with the number of outputs; with no
        // outputs the inputs later hear silence.
        history[(size_t) ((samplesPlayed + i) & mask)] = numOuts > 0 ? sum / (float) numOuts : 0.0f;
    }

    samplesPlayed += numSamples;
    ++numCallbacks;
}

void SimulatedLoopbackDevice::run()
{
    auto nextDueMs = juce::Time::getMillisecondCounterHiRes();

    while (! threadShouldExit())
    {
        PendingEvent e;

        {
            const juce::ScopedLock sl (eventLock);
            e = pending;
        }

        if (e.event != Event::none)
        {
            if (e.event == Event::formatChange)
                applyFormatChange (e.sampleRate, e.bufferSize);

            {
                const juce::ScopedLock sl (callbackLock);

                if (callback != nullptr)
                {
                    if (e.event == Event::restart)
                        callback->audioDeviceAboutToStart (e.startedDevice);
                    else if (e.event == Event::error)
                        callback->audioDeviceError (e.message);
                }
            }

            // Runs after the callbackLock block has closed, so audioDeviceStopped is called
            // without that lock held.
            if (e.event == Event::stop)
                detachCallback();

            {
                const juce::ScopedLock sl (eventLock);
                // Cleared before the signal so deliver() reads Event::none and returns true.
                pending.event = Event::none;
            }

            eventDelivered.signal();

            if (e.event == Event::stop)
                break;
        }

        if (stalled.load())
        {
            wait (5);
            // Restarting the schedule here keeps the thread from rushing through missed blocks
            // once the stall ends.
            nextDueMs = juce::Time::getMillisecondCounterHiRes();
            continue;
        }

        // Never hold the settings lock while calling out: callbacks ask the device about itself.
        Settings s;
        double rate = 0.0;
        int bufferSize = 0;

        {
            const juce::ScopedLock sl (lock);
            s = settings;
            rate = currentSampleRate;
            bufferSize = currentBufferSize;
        }

        if (reseedNoise.exchange (false))
            noise.setSeed (s.noiseSeed);

        // Grows the ring before any chunk if the delay has risen since the last block.
        prepareHistory (s.loopDelaySamples);

        {
            const juce::ScopedLock sl (callbackLock);

            if (callback == nullptr)
                break;

            for (int done = 0; done < bufferSize;)
            {
                // A delay of 100 and a buffer of 256 give chunks of 100, 100 and 56 samples.
                const auto chunk = juce::jmin (bufferSize - done, juce::jmax (1, s.loopDelaySamples));
                processChunk (s, chunk);
                done += chunk;
            }
        }

        if (s.speedFactor <= 0.0)
        {
            juce::Thread::yield();
            continue;
        }

        // Advances the schedule by one block's duration divided by the speed: 256 samples at 48000
        // Hz and speed 20 is about 0.27 ms. The thread waits only once the schedule is more than 1
        // ms ahead, so short blocks run back to back in bursts.
        nextDueMs += (rate > 0.0 ? 1000.0 * bufferSize / rate : 1.0) / s.speedFactor;
        const auto now = juce::Time::getMillisecondCounterHiRes();

        if (nextDueMs > now + 1.0)
            wait ((int) (nextDueMs - now));
        else if (nextDueMs < now - 100.0)
            nextDueMs = now; // fell far behind (a loaded machine): do not rush to catch up
    }

    // Nobody waits for an event that can no longer be delivered.
    eventDelivered.signal();
}

//==============================================================================
void SimulatedLoopbackDevice::setGaussianNoise (float rms, juce::int64 seed)
{
    const juce::ScopedLock sl (lock);
    gaussianNoiseRms = rms;
    // Setting the seed here restarts the Gaussian sequence even if the RMS is unchanged.
    gaussianNoise.setSeed (seed);
}

void SimulatedLoopbackDevice::setInputFaults (std::vector<InputFault> faults)
{
    const juce::ScopedLock sl (lock);
    inputFaults = std::move (faults);
}

void SimulatedLoopbackDevice::addGaussianNoiseAndFaults (float* input, int numSamples, juce::int64 startTime)
{
    const juce::ScopedLock sl (lock);

    // Called once per input channel, so each channel draws its own Gaussian values.
    if (gaussianNoiseRms > 0.0f)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // Box-Muller; 1 - u keeps the logarithm away from 0.
            const auto u = 1.0 - gaussianNoise.nextDouble();
            const auto angle = juce::MathConstants<double>::twoPi * gaussianNoise.nextDouble();
            input[i] += (float) (std::sqrt (-2.0 * std::log (u)) * std::cos (angle)) * gaussianNoiseRms;
        }
    }

    for (const auto& fault : inputFaults)
    {
        const auto first = juce::jmax (fault.time, startTime);
        // Clips the fault to this chunk. A fault at 300 of length 10 and a chunk of 100 samples
        // from 256 add value to input[44] through input[53]; with no overlap first >= end and
        // nothing is added.
        const auto end = juce::jmin (fault.time + fault.length, startTime + numSamples);

        for (auto t = first; t < end; ++t)
            input[t - startTime] += fault.value;
    }
}

void SimulatedLoopbackDevice::renderWithoutThread (juce::AudioIODeviceCallback& target, int numSamples)
{
    jassert (isOpen() && ! playing.load());

    const auto s = getSettings();
    const auto bufferSize = juce::jmax (1, getCurrentBufferSizeSamples());

    if (reseedNoise.exchange (false))
        noise.setSeed (s.noiseSeed);

    prepareHistory (s.loopDelaySamples);

    {
        const juce::ScopedLock sl (callbackLock);
        // The callback is installed only for this call, under callbackLock, and cleared
        // afterwards, so the device is left without one.
        callback = &target;

        for (int done = 0; done < numSamples;)
        {
            // Chunks are no longer than the buffer size or the delay, and unlike the thread they
            // do not restart at block edges: a delay of 100 and a buffer of 256 give 100-sample
            // chunks throughout.
            const auto chunk = juce::jmin (numSamples - done, bufferSize, juce::jmax (1, s.loopDelaySamples));
            processChunk (s, chunk);
            done += chunk;
        }

        callback = nullptr;
    }
}
