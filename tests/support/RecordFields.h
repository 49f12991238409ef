#pragma once

#include "engine/VexoResult.h"

#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

/** Every field of a result, compared as the archive must give it back, and printed for a
    failure's message; texts in memory may hold any bytes. */
struct RecordFields
{
    /** Calls visit (name, member) for every field of a result, in the archive's order. */
    template <typename Visit>
    static void forEach (Visit&& visit)
    {
        using R = VexoResult;
        visit ("dateTime", &R::dateTime);
        visit ("deviceTypeName", &R::deviceTypeName);
        visit ("deviceName", &R::deviceName);
        visit ("measurementType", &R::measurementType);
        visit ("sampleRateHz", &R::sampleRateHz);
        visit ("bufferSizeSamples", &R::bufferSizeSamples);
        visit ("deviceInputLatencySamples", &R::deviceInputLatencySamples);
        visit ("deviceOutputLatencySamples", &R::deviceOutputLatencySamples);
        visit ("coreAudioDeviceInputLatency", &R::coreAudioDeviceInputLatency);
        visit ("coreAudioDeviceOutputLatency", &R::coreAudioDeviceOutputLatency);
        visit ("coreAudioInputSafetyOffset", &R::coreAudioInputSafetyOffset);
        visit ("coreAudioOutputSafetyOffset", &R::coreAudioOutputSafetyOffset);
        visit ("coreAudioInputBufferFrameSize", &R::coreAudioInputBufferFrameSize);
        visit ("coreAudioOutputBufferFrameSize", &R::coreAudioOutputBufferFrameSize);
        visit ("coreAudioInputStreamLatency", &R::coreAudioInputStreamLatency);
        visit ("coreAudioOutputStreamLatency", &R::coreAudioOutputStreamLatency);
        visit ("latencySamples", &R::latencySamples);
        visit ("returnLevelDb", &R::returnLevelDb);
        visit ("noiseFloorDb", &R::noiseFloorDb);
        visit ("correlationFactor", &R::correlationFactor);
        visit ("validMeasurement", &R::validMeasurement);
        visit ("deviceRestarted", &R::deviceRestarted);
        visit ("deviceStopped", &R::deviceStopped);
        visit ("deviceError", &R::deviceError);
        visit ("numInputs", &R::numInputs);
        visit ("numOutputs", &R::numOutputs);
        visit ("activeInput", &R::activeInput);
        visit ("bitDepth", &R::bitDepth);
        visit ("xRunOccurred", &R::xRunOccurred);
        visit ("suspectResult", &R::suspectResult);
        visit ("notes", &R::notes);
    }

    /** A text comes back with its invalid UTF-8 replaced. */
    static bool same (const juce::String& expected, const juce::String& actual)
    {
        return withInvalidUtf8Replaced (expected.toStdString()) == actual.toStdString();
    }

    /** A NaN's payload may change; whether it is one, and its sign, may not. Any other value
        comes back to the bit. */
    template <typename Float>
    static std::enable_if_t<std::is_floating_point_v<Float>, bool> same (Float expected, Float actual)
    {
        if (std::isnan (expected))
            return std::isnan (actual) && std::signbit (expected) == std::signbit (actual);

        return std::memcmp (&expected, &actual, sizeof (Float)) == 0;
    }

    template <typename Value>
    static std::enable_if_t<! std::is_floating_point_v<Value>, bool> same (const Value& expected, const Value& actual)
    {
        return expected == actual;
    }

    static std::string text (const juce::String& value);
    static std::string text (float value);
    static std::string text (double value);
    static std::string text (bool value) { return value ? "true" : "false"; }
    static std::string text (int value) { return std::to_string (value); }
    static std::string text (juce::int64 value) { return std::to_string (value); }

    /** The bytes with every ill-formed UTF-8 sequence replaced by U+FFFD, one for each maximal
        subpart: the longest start of a well-formed sequence, or else a single byte. */
    static std::string withInvalidUtf8Replaced (const std::string& bytes);

    /** A text holding the bytes exactly as given, even where they are no valid UTF-8 (as drivers
        and old files hand them to the program). */
    static juce::String rawText (const std::string& bytes);

    /** Bytes for a failure's message: printable ASCII as it is, the rest as \xNN, at most 200. */
    static std::string printable (const std::string& bytes);
};
