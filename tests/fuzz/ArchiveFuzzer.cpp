// The results archive: whatever the program reads from the file, it writes, and reads back the
// same; writing that again gives the same bytes.
#include "FuzzFolder.h"

#include "results/ResultsArchive.h"

#include <cmath>
#include <type_traits>

namespace
{
// Every field of a result; a field added to the record must be added here too.
#define TARNWICK_RESULT_FIELDS(X)                                                                     \
    X (dateTime) X (deviceTypeName) X (deviceName) X (measurementType) X (sampleRateHz)               \
    X (bufferSizeSamples) X (deviceInputLatencySamples) X (deviceOutputLatencySamples)                \
    X (coreAudioDeviceInputLatency) X (coreAudioDeviceOutputLatency) X (coreAudioInputSafetyOffset)   \
    X (coreAudioOutputSafetyOffset) X (coreAudioInputBufferFrameSize) X (coreAudioOutputBufferFrameSize) \
    X (coreAudioInputStreamLatency) X (coreAudioOutputStreamLatency) X (latencySamples)               \
    X (returnLevelDb) X (noiseFloorDb) X (correlationFactor) X (validMeasurement) X (deviceRestarted) \
    X (deviceStopped) X (deviceError) X (numInputs) X (numOutputs) X (activeInput) X (bitDepth)       \
    X (xRunOccurred) X (suspectResult) X (notes)

#define TARNWICK_COUNT_FIELD(name) +1
static_assert (0 TARNWICK_RESULT_FIELDS (TARNWICK_COUNT_FIELD) == 31);
// The record's size on this (64-bit Linux) build: it changes when a field is added.
static_assert (sizeof (VexoResult) == 136, "a field was added to VexoResult: compare it below");

template <typename T>
bool sameValue (const T& a, const T& b)
{
    // A NaN reads back as a NaN; zeros keep their sign.
    if constexpr (std::is_floating_point_v<T>)
        return std::isnan (a) ? std::isnan (b) : a == b && std::signbit (a) == std::signbit (b);
    else
        return a == b;
}

juce::String text (const juce::String& s) { return "\"" + s + "\""; }
template <typename T>
juce::String text (const T& v)
{
    if constexpr (std::is_floating_point_v<T>)
        return juce::String::formatted ("%.17g", (double) v);
    else
        return juce::String ((juce::int64) v);
}

void compareRows (const VexoResult& a, const VexoResult& b, int index)
{
#define TARNWICK_COMPARE_FIELD(name)                                                                \
    if (! sameValue (a.name, b.name))                                                               \
        fuzzFailure ("row " + juce::String (index) + " field " #name " read back as " + text (b.name) \
                     + ", loaded as " + text (a.name));
    TARNWICK_RESULT_FIELDS (TARNWICK_COMPARE_FIELD)
}

juce::MemoryBlock savedBytes (ResultsArchive& archive, const juce::String& header, const juce::OwnedArray<VexoResult>& rows)
{
    if (auto result = archive.save (header, rows); result.failed())
        fuzzFailure ("save failed: " + result.getErrorMessage());

    juce::MemoryBlock bytes;
    archive.getFile().loadFileAsData (bytes);
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto input = fuzzFolder().getChildFile ("input.xml");
    const auto saved = fuzzFolder().getChildFile ("saved.xml");
    saved.deleteFile();

    if (! input.replaceWithData (data, size))
        fuzzFailure ("cannot write " + input.getFullPathName());

    juce::String header;
    juce::OwnedArray<VexoResult> rows;
    ResultsArchive (input).load (header, rows);

    // Saved to a file of its own: a refused input would otherwise be kept as its unreadable copy.
    ResultsArchive first (saved);
    const auto firstBytes = savedBytes (first, header, rows);

    juce::String headerAgain;
    juce::OwnedArray<VexoResult> rowsAgain;
    ResultsArchive second (saved);
    second.load (headerAgain, rowsAgain);

    if (headerAgain != header)
        fuzzFailure ("header read back as " + text (headerAgain) + ", loaded as " + text (header));

    if (rowsAgain.size() != rows.size())
        fuzzFailure ("read back " + juce::String (rowsAgain.size()) + " rows of " + juce::String (rows.size()));

    for (int i = 0; i < rows.size(); ++i)
        compareRows (*rows[i], *rowsAgain[i], i);

    const auto secondBytes = savedBytes (second, headerAgain, rowsAgain);

    if (second.getUnreadableCopy() != juce::File())
        fuzzFailure ("the saved archive was refused");

    if (secondBytes != firstBytes)
        fuzzFailure ("the second save wrote other bytes:\n" + firstBytes.toString() + "\n---\n" + secondBytes.toString());

    return 0;
}
