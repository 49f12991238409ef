#pragma once

#include <juce_core/juce_core.h>

/** The record of one measurement attempt.

    Field order matters: it is also the attribute order of a row in the results archive.
*/
struct VexoResult
{
    juce::int64 dateTime = 0; // ms since 1970-01-01 UTC, end of the run
    juce::String deviceTypeName;
    juce::String deviceName;
    int measurementType = 0; // 0 None, 1 Electric, 2 Acoustic, 3 Correlation
    double sampleRateHz = 0.0;
    int bufferSizeSamples = 0;
    int deviceInputLatencySamples = 0;
    int deviceOutputLatencySamples = 0;
    int coreAudioDeviceInputLatency = 0;
    int coreAudioDeviceOutputLatency = 0;
    int coreAudioInputSafetyOffset = 0;
    int coreAudioOutputSafetyOffset = 0;
    int coreAudioInputBufferFrameSize = 0;
    int coreAudioOutputBufferFrameSize = 0;
    int coreAudioInputStreamLatency = 0;
    int coreAudioOutputStreamLatency = 0;
    int latencySamples = -1; // -1 whenever there is no valid measurement
    float returnLevelDb = -200.0f; // relative to the test level
    float noiseFloorDb = -250.0f; // dBFS; -250 for digital silence
    float correlationFactor = 0.0f; // un-normalised correlation peak
    bool validMeasurement = false;
    bool deviceRestarted = false;
    bool deviceStopped = false;
    bool deviceError = false;
    int numInputs = 0;
    int numOutputs = 0;
    juce::String activeInput { "N/A" };
    int bitDepth = 0;
    bool xRunOccurred = false;
    bool suspectResult = false;
    juce::String notes;
};
