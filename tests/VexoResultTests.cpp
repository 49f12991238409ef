/*
 * Checks VexoResult's default state and its copy behaviour. A default record uses sentinel values
 * in a few fields: latency -1, return level -200, noise floor -250 and active input "N/A". Every
 * flag is false, and every count and latency field listed is 0. The copy test edits a copy and
 * requires the original to keep its values.
 */
#include "engine/VexoResult.h"

#include <gtest/gtest.h>

TEST (VexoResult, DefaultRecordHoldsTheNoMeasurementValues)
{
    const VexoResult r;

    EXPECT_EQ (r.dateTime, 0);
    EXPECT_TRUE (r.deviceTypeName.isEmpty());
    EXPECT_TRUE (r.deviceName.isEmpty());
    EXPECT_EQ (r.measurementType, 0);
    EXPECT_EQ (r.sampleRateHz, 0.0);
    EXPECT_EQ (r.latencySamples, -1);
    EXPECT_EQ (r.returnLevelDb, -200.0f);
    EXPECT_EQ (r.noiseFloorDb, -250.0f);
    EXPECT_EQ (r.correlationFactor, 0.0f);
    EXPECT_EQ (r.activeInput, "N/A");
    EXPECT_TRUE (r.notes.isEmpty());

    // Each flag is read into the list, so one EXPECT_FALSE covers all six.
    for (auto flag : { r.validMeasurement, r.deviceRestarted, r.deviceStopped, r.deviceError,
                       r.xRunOccurred, r.suspectResult })
        EXPECT_FALSE (flag);

    for (auto value : { r.bufferSizeSamples, r.deviceInputLatencySamples, r.deviceOutputLatencySamples,
                        r.coreAudioDeviceInputLatency, r.coreAudioDeviceOutputLatency,
                        r.coreAudioInputSafetyOffset, r.coreAudioOutputSafetyOffset,
                        r.coreAudioInputBufferFrameSize, r.coreAudioOutputBufferFrameSize,
                        r.coreAudioInputStreamLatency, r.coreAudioOutputStreamLatency,
                        r.numInputs, r.numOutputs, r.bitDepth })
        EXPECT_EQ (value, 0);
}

TEST (VexoResult, ACopyIsAnIndependentValue)
{
    VexoResult original;
    original.notes = "first";
    original.deviceName = "Loopback";

    auto copy = original;
    copy.notes = "changed";
    // The string is appended in place here, the edit that would reach the original if the two
    // records shared the string.
    copy.deviceName << " 2";

    EXPECT_EQ (original.notes, "first");
    EXPECT_EQ (original.deviceName, "Loopback");
}
