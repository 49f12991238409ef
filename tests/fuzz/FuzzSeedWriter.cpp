// Writes the fuzz targets' first inputs with the program's own writers, so that they follow the
// formats as these change: FuzzSeedWriter <archive folder> <settings folder> <layout folder>.
#include "results/HeaderLayout.h"
#include "results/ResultsArchive.h"
#include "storage/SafeFileWriter.h"

#include <cstdio>

namespace
{
// The same layout text is the header of rows.xml and the content of columns.txt, so the archive
// and layout seeds start from one text.
HeaderLayout someLayout()
{
    HeaderLayout layout;
    layout.sortedColumnId = 3;
    layout.sortForwards = false;
    layout.columns = { { 1, true, 160 }, { 3, true, 75 }, { 2, false, 0 }, { 17, true, 400 } };
    return layout;
}

void writeArchives (const juce::File& folder)
{
    juce::OwnedArray<VexoResult> rows;
    // Saved before any row is added, giving a seed with an empty header and no rows.
    ResultsArchive (folder.getChildFile ("empty.xml")).save ({}, rows);

    auto* r = rows.add (new VexoResult());
    r->dateTime = 1786012345678;
    r->deviceTypeName = "ALSA";
    // The device name holds each of XML's special characters, so the seed makes the writer escape
    // them.
    r->deviceName = "USB Audio <2> & \"Co\"";
    r->measurementType = 1;
    r->sampleRateHz = 48000.0;
    r->bufferSizeSamples = 256;
    r->latencySamples = 537;
    r->returnLevelDb = -6.25f;
    r->noiseFloorDb = -96.5f;
    r->correlationFactor = 1.5e-7f;
    r->validMeasurement = true;
    r->numInputs = 2;
    r->numOutputs = 2;
    r->activeInput = "1";
    r->bitDepth = 24;
    // Tab, CR LF and multibyte UTF-8 characters in the notes test that text round-trips through
    // the archive.
    r->notes = juce::String (juce::CharPointer_UTF8 ("loop\tback\r\n\xc3\xa9\xe2\x82\xac"));

    auto* failed = rows.add (new VexoResult());
    // The second row keeps defaults except for a negative date, three set flags and the two 32-bit
    // extremes; the minimum is written as -2147483647 - 1 because 2147483648 does not fit in an
    // int.
    failed->dateTime = -1;
    failed->deviceError = true;
    failed->xRunOccurred = true;
    failed->suspectResult = true;
    failed->coreAudioInputSafetyOffset = -2147483647 - 1;
    failed->coreAudioOutputSafetyOffset = 2147483647;

    ResultsArchive (folder.getChildFile ("rows.xml")).save (someLayout().toString(), rows);
}

void writeSettings (const juce::File& folder)
{
    juce::PropertiesFile::Options options;
    // Neither the file itself nor a timer saves these settings; only SafeFileWriter::saveIfNeeded
    // below writes them.
    options.doNotSave = true;
    options.millisecondsBeforeSaving = -1;
    options.storageFormat = juce::PropertiesFile::storeAsXML;

    juce::PropertiesFile settings (folder.getChildFile ("window.settings"), options);
    juce::XmlElement application ("Application");
    application.setAttribute ("WindowWidth", 1200);
    application.setAttribute ("WindowHeight", 800);
    application.setAttribute ("WindowFullScreen", 0);
    application.setAttribute ("DesktopScaleFactor", 1.25);
    // Passing an XmlElement stores it as nested XML inside the value, as the window's state is
    // kept.
    settings.setValue ("Application", &application);
    settings.setValue ("lastFolder", "/home/a & b/<c>");
    SafeFileWriter::saveIfNeeded (settings);
}

void writeLayouts (const juce::File& folder)
{
    folder.getChildFile ("columns.txt").replaceWithText (someLayout().toString());
    // A default-constructed layout gives a second seed alongside the filled one.
    folder.getChildFile ("none.txt").replaceWithText (HeaderLayout().toString());
}
} // namespace

int main (int argc, char** argv)
{
    // Any other argument count prints the usage and exits with 2.
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: %s <archive folder> <settings folder> <layout folder>\n", argv[0]);
        return 2;
    }

    // Relative paths are resolved against the current directory, and each folder is created before
    // it is written to.
    const auto folder = [&] (int i)
    {
        auto f = juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]);
        f.createDirectory();
        return f;
    };

    writeArchives (folder (1));
    writeSettings (folder (2));
    writeLayouts (folder (3));
    return 0;
}
