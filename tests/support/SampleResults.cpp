/*
 * Builds measurement results plus file and logging helpers for tests. makeSampleResult sets every
 * field to a fixed value and makeValidResult sets only a few. makeAwkwardResults starts from
 * makeSampleResult and overwrites texts and numbers with edge cases. CapturingLogger stands in as
 * the framework logger for its own lifetime.
 */
#include "SampleResults.h"

VexoResult makeSampleResult (juce::int64 dateTime, int latency)
{
    VexoResult r;
    r.dateTime = dateTime;
    r.deviceTypeName = "ALSA";
    r.deviceName = "Loopback Device 2";
    r.measurementType = 1;
    r.sampleRateHz = 48000.0;
    r.bufferSizeSamples = 256;
    r.deviceInputLatencySamples = 300;
    r.deviceOutputLatencySamples = 170;
    r.coreAudioDeviceInputLatency = 1;
    r.coreAudioDeviceOutputLatency = 2;
    r.coreAudioInputSafetyOffset = 3;
    r.coreAudioOutputSafetyOffset = 4;
    r.coreAudioInputBufferFrameSize = 5;
    r.coreAudioOutputBufferFrameSize = 6;
    r.coreAudioInputStreamLatency = 7;
    r.coreAudioOutputStreamLatency = 8;
    r.latencySamples = latency;
    r.returnLevelDb = -3.25f;
    r.noiseFloorDb = -96.7f;
    r.correlationFactor = 50.1f;
    r.validMeasurement = true;
    r.numInputs = 2;
    r.numOutputs = 4;
    r.activeInput = "1";
    r.bitDepth = 24;
    r.notes = "first run";
    return r;
}

VexoResult makeValidResult (int latency, double sampleRateHz)
{
    VexoResult r;
    r.deviceTypeName = "ALSA";
    r.sampleRateHz = sampleRateHz;
    r.bufferSizeSamples = 256;
    r.deviceInputLatencySamples = 200;
    r.deviceOutputLatencySamples = 300;
    r.latencySamples = latency;
    r.returnLevelDb = -3.5f;
    r.noiseFloorDb = -96.25f;
    r.validMeasurement = true;
    return r;
}

juce::Array<VexoResult> makeAwkwardResults()
{
    juce::Array<VexoResult> list;

    // The three dateTimes are not in ascending order: a is later than b, and c is 1, so code that
    // sorts by time has to reorder them.
    auto a = makeSampleResult (1700000000001, 480);
    a.notes = "He said \"loud\", then <left> & went";
    a.deviceName = "Focusrite \"Scarlett\" 2i2, USB";
    list.add (a);

    auto b = makeSampleResult (1600000000999, -1);
    b.validMeasurement = false;
    b.deviceRestarted = true;
    b.xRunOccurred = true;
    b.suspectResult = true;
    // Mixes CRLF and LF line breaks and a tab with non-ASCII UTF-8 bytes.
    b.notes = juce::String (juce::CharPointer_UTF8 ("line one\r\nline two\nline three\ttab \xc3\xa9\xc3\xa8 \xe2\x82\xac \xf0\x9f\x8e\xa7"));
    b.deviceTypeName = juce::String (juce::CharPointer_UTF8 ("J\xc3\xa4"
                                                             "ck"));
    b.activeInput = "N/A";
    b.returnLevelDb = -0.04f;
    b.noiseFloorDb = -250.0f;
    b.correlationFactor = 0.000123f;
    b.sampleRateHz = 44100.0;
    list.add (b);

    // 2147483647 is the largest int. The buffer size below is the smallest int, written as
    // -2147483647 - 1 because the literal 2147483648 does not fit in an int.
    auto c = makeSampleResult (1, 2147483647);
    c.deviceName = juce::String::repeatedString ("Very long device name ", 12);
    c.notes = {};
    c.activeInput = {};
    c.measurementType = 7;
    c.sampleRateHz = 96000.5;
    c.bufferSizeSamples = -2147483647 - 1;
    c.returnLevelDb = 12345678.0f;
    c.noiseFloorDb = 1.0e-7f;
    c.correlationFactor = -0.0f;
    c.deviceError = true;
    c.deviceStopped = true;
    list.add (c);

    return list;
}

juce::File freshApplicationDataFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Tarnwick");
    // Deletes the folder and everything in it, then returns its path without creating it again, so
    // the folder does not exist on return.
    folder.deleteRecursively();
    return folder;
}

std::string fileBytes (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    // An empty block, including one from a file that could not be read, returns an empty string
    // without touching getData.
    return data.isEmpty() ? std::string() : std::string (static_cast<const char*> (data.getData()), data.getSize());
}

CapturingLogger::CapturingLogger()
    : previous (juce::Logger::getCurrentLogger())
{
    // Saves the current logger before installing this one so the destructor can put it back;
    // nested loggers must be destroyed in reverse order of creation.
    juce::Logger::setCurrentLogger (this);
}

CapturingLogger::~CapturingLogger()
{
    juce::Logger::setCurrentLogger (previous);
}
