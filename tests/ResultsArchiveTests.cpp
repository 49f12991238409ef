#include "app/TableComponent.h"
#include "results/IsoTimeStamp.h"
#include "results/ResultTableModel.h"
#include "storage/ElementOnlyXml.h"
#include "support/PosixEnvironment.h"
#include "support/SampleResults.h"
#include "support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <iterator>
#include <limits>
#include <vector>

namespace
{
class ResultsArchiveTest : public testing::Test
{
protected:
    void SetUp() override { folder = freshApplicationDataFolder(); }

    juce::File archive() const { return folder.getChildFile ("Log table data archive.xml"); }

    void writeArchive (const juce::String& text) const
    {
        folder.createDirectory();
        ASSERT_TRUE (archive().replaceWithText (text, false, false, nullptr));
    }

    // The bytes exactly as given, even where they are no valid UTF-8.
    void writeArchiveBytes (const std::string& bytes) const
    {
        folder.createDirectory();
        ASSERT_TRUE (archive().replaceWithData (bytes.data(), bytes.size()));
    }

    static constexpr const char* dated = " dateTime=\"1970-01-01T00:00:00.000Z\"";

    /** The bytes loaded as the archive at a start, then saved as every start does: read, with
        one row handed to the check, or unreadable and kept whole. */
    void expectRead (const std::string& bytes, bool readable, const std::function<void (const VexoResult&)>& check = {})
    {
        freshApplicationDataFolder();
        writeArchiveBytes (bytes);
        ResultTableModel model;
        ASSERT_EQ (model.getNumRows(), readable ? 1 : 0);

        if (readable && check)
            check (*model.results[0]);

        model.saveArchive();
        ASSERT_EQ (model.getUnreadableArchiveCopy().existsAsFile(), ! readable);

        if (! readable)
        {
            EXPECT_TRUE (fileBytes (model.getUnreadableArchiveCopy()) == bytes);
        }
    }

    // One row in an archive of the writer's shape.
    static std::string archiveOfRow (const std::string& row)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Log_Table_Data_Archive>\r\n  <ROWS>\r\n    " + row
               + "\r\n  </ROWS>\r\n</Log_Table_Data_Archive>\r\n";
    }

    static constexpr const char* storedLayout = "<TABLELAYOUT sortedCol=\"3\" sortForwards=\"1\"/>";

    static juce::String wrap (const juce::String& rows, const juce::String& header = "<TABLE_HEADER state=\"&lt;TABLELAYOUT sortedCol=&quot;3&quot; sortForwards=&quot;1&quot;/&gt;\"/>")
    {
        return "<?xml version=\"1.0\"?>\n<Log_Table_Data_Archive>" + header + "<ROWS>" + rows + "</ROWS></Log_Table_Data_Archive>";
    }

    // The framework's text of a number, or the shortest exact digits where that text would read
    // back as another value: what is written must come back.
    template <typename Value>
    static juce::String referenceNumber (Value value)
    {
        const auto text = juce::var ((double) value).toString();
        const auto readBack = (Value) std::strtod (text.toRawUTF8(), nullptr);

        if (std::memcmp (&readBack, &value, sizeof (Value)) == 0)
            return text;

        char buffer[32];
        return juce::String (buffer, (size_t) (std::to_chars (buffer, buffer + sizeof (buffer), (double) value).ptr - buffer));
    }

    // A row as the file format lists it, attribute by attribute, kept apart from the program's
    // own field list so that the two can be compared.
    static std::unique_ptr<juce::XmlElement> referenceRow (const VexoResult& r)
    {
        auto e = std::make_unique<juce::XmlElement> ("ROW");
        e->setAttribute ("dateTime", IsoTimeStamp::format (r.dateTime));
        e->setAttribute ("deviceTypeName", r.deviceTypeName);
        e->setAttribute ("deviceName", r.deviceName);
        e->setAttribute ("measurementType", r.measurementType);
        e->setAttribute ("sampleRateHz", referenceNumber (r.sampleRateHz));
        e->setAttribute ("bufferSizeSamples", r.bufferSizeSamples);
        e->setAttribute ("deviceInputLatencySamples", r.deviceInputLatencySamples);
        e->setAttribute ("deviceOutputLatencySamples", r.deviceOutputLatencySamples);
        e->setAttribute ("coreAudioDeviceInputLatency", r.coreAudioDeviceInputLatency);
        e->setAttribute ("coreAudioDeviceOutputLatency", r.coreAudioDeviceOutputLatency);
        e->setAttribute ("coreAudioInputSafetyOffset", r.coreAudioInputSafetyOffset);
        e->setAttribute ("coreAudioOutputSafetyOffset", r.coreAudioOutputSafetyOffset);
        e->setAttribute ("coreAudioInputBufferFrameSize", r.coreAudioInputBufferFrameSize);
        e->setAttribute ("coreAudioOutputBufferFrameSize", r.coreAudioOutputBufferFrameSize);
        e->setAttribute ("coreAudioInputStreamLatency", r.coreAudioInputStreamLatency);
        e->setAttribute ("coreAudioOutputStreamLatency", r.coreAudioOutputStreamLatency);
        e->setAttribute ("latencySamples", r.latencySamples);
        e->setAttribute ("returnLevelDb", referenceNumber (r.returnLevelDb));
        e->setAttribute ("noiseFloorDb", referenceNumber (r.noiseFloorDb));
        e->setAttribute ("correlationFactor", referenceNumber (r.correlationFactor));
        e->setAttribute ("validMeasurement", r.validMeasurement ? 1 : 0);
        e->setAttribute ("deviceRestarted", r.deviceRestarted ? 1 : 0);
        e->setAttribute ("deviceStopped", r.deviceStopped ? 1 : 0);
        e->setAttribute ("deviceError", r.deviceError ? 1 : 0);
        e->setAttribute ("numInputs", r.numInputs);
        e->setAttribute ("numOutputs", r.numOutputs);
        e->setAttribute ("activeInput", r.activeInput);
        e->setAttribute ("bitDepth", r.bitDepth);
        e->setAttribute ("xRunOccurred", r.xRunOccurred ? 1 : 0);
        e->setAttribute ("suspectResult", r.suspectResult ? 1 : 0);
        e->setAttribute ("notes", r.notes);
        return e;
    }

    // What the framework's own XML writer makes of the model's header state and rows.
    static juce::MemoryBlock referenceArchive (const ResultTableModel& model)
    {
        juce::XmlElement root ("Log_Table_Data_Archive");
        auto* header = new juce::XmlElement ("TABLE_HEADER");
        header->setAttribute ("state", model.headerState);
        auto* rows = new juce::XmlElement ("ROWS");

        for (auto* r : model.results)
            rows->addChildElement (referenceRow (*r).release());

        root.addChildElement (header);
        root.addChildElement (rows);

        juce::MemoryOutputStream out;
        root.writeTo (out);
        return out.getMemoryBlock();
    }

    static juce::MemoryBlock bytesOf (const juce::File& f)
    {
        juce::MemoryBlock data;
        f.loadFileAsData (data);
        return data;
    }

    juce::File folder;
};

void expectSameRecord (const VexoResult& a, const VexoResult& b)
{
    EXPECT_EQ (a.dateTime, b.dateTime);
    EXPECT_EQ (a.deviceTypeName, b.deviceTypeName);
    EXPECT_EQ (a.deviceName, b.deviceName);
    EXPECT_EQ (a.measurementType, b.measurementType);
    EXPECT_EQ (a.sampleRateHz, b.sampleRateHz);
    EXPECT_EQ (a.bufferSizeSamples, b.bufferSizeSamples);
    EXPECT_EQ (a.deviceInputLatencySamples, b.deviceInputLatencySamples);
    EXPECT_EQ (a.deviceOutputLatencySamples, b.deviceOutputLatencySamples);
    EXPECT_EQ (a.coreAudioDeviceInputLatency, b.coreAudioDeviceInputLatency);
    EXPECT_EQ (a.coreAudioDeviceOutputLatency, b.coreAudioDeviceOutputLatency);
    EXPECT_EQ (a.coreAudioInputSafetyOffset, b.coreAudioInputSafetyOffset);
    EXPECT_EQ (a.coreAudioOutputSafetyOffset, b.coreAudioOutputSafetyOffset);
    EXPECT_EQ (a.coreAudioInputBufferFrameSize, b.coreAudioInputBufferFrameSize);
    EXPECT_EQ (a.coreAudioOutputBufferFrameSize, b.coreAudioOutputBufferFrameSize);
    EXPECT_EQ (a.coreAudioInputStreamLatency, b.coreAudioInputStreamLatency);
    EXPECT_EQ (a.coreAudioOutputStreamLatency, b.coreAudioOutputStreamLatency);
    EXPECT_EQ (a.latencySamples, b.latencySamples);
    EXPECT_FLOAT_EQ (a.returnLevelDb, b.returnLevelDb);
    EXPECT_FLOAT_EQ (a.noiseFloorDb, b.noiseFloorDb);
    EXPECT_FLOAT_EQ (a.correlationFactor, b.correlationFactor);
    EXPECT_EQ (a.validMeasurement, b.validMeasurement);
    EXPECT_EQ (a.deviceRestarted, b.deviceRestarted);
    EXPECT_EQ (a.deviceStopped, b.deviceStopped);
    EXPECT_EQ (a.deviceError, b.deviceError);
    EXPECT_EQ (a.numInputs, b.numInputs);
    EXPECT_EQ (a.numOutputs, b.numOutputs);
    EXPECT_EQ (a.activeInput, b.activeInput);
    EXPECT_EQ (a.bitDepth, b.bitDepth);
    EXPECT_EQ (a.xRunOccurred, b.xRunOccurred);
    EXPECT_EQ (a.suspectResult, b.suspectResult);
    EXPECT_EQ (a.notes, b.notes);
}
} // namespace

TEST_F (ResultsArchiveTest, MissingArchiveIsCreatedEmptyWithItsFolders)
{
    ASSERT_FALSE (folder.exists());
    ResultTableModel model;

    EXPECT_EQ (model.getArchiveFile(), archive());
    EXPECT_TRUE (archive().existsAsFile());
    EXPECT_EQ (archive().getSize(), 0);
    EXPECT_EQ (model.getNumRows(), 0);
    EXPECT_TRUE (model.headerState.isEmpty());

    model.headerState = "<TABLELAYOUT sortedCol=\"1\"/>";
    model.saveArchive();
    auto xml = juce::XmlDocument::parse (archive());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Log_Table_Data_Archive"));
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "TABLE_HEADER");
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("state"), model.headerState);
    EXPECT_EQ (xml->getChildElement (1)->getTagName(), "ROWS");
    EXPECT_EQ (xml->getChildElement (1)->getNumChildElements(), 0);

    // An empty archive is no damage: nothing is kept aside.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST_F (ResultsArchiveTest, RoundTripKeepsEveryFieldOfAwkwardResults)
{
    const ScopedTimeZone zone ("CET-1CEST,M3.5.0,M10.5.0/3");
    const auto originals = makeAwkwardResults();

    {
        ResultTableModel model;
        model.headerState = "<TABLELAYOUT sortedCol=\"3\" sortForwards=\"0\"><COLUMN id=\"3\" visible=\"1\" width=\"77\"/></TABLELAYOUT>";

        for (auto& r : originals)
            model.addResult (r);
    }

    ResultTableModel reloaded;
    EXPECT_EQ (reloaded.headerState, "<TABLELAYOUT sortedCol=\"3\" sortForwards=\"0\"><COLUMN id=\"3\" visible=\"1\" width=\"77\"/></TABLELAYOUT>");
    ASSERT_EQ (reloaded.getNumRows(), originals.size());

    // Saved in display order (ascending dates) and loaded in file order.
    auto expected = originals;
    std::sort (expected.begin(), expected.end(), [] (auto& a, auto& b)
               { return a.dateTime < b.dateTime; });

    for (int i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (i);
        expectSameRecord (*reloaded.results[i], expected[i]);
    }
}

TEST_F (ResultsArchiveTest, DateTimeIsWrittenWithMillisecondsAndTheLocalOffset)
{
    const auto instant = (juce::int64) 1700000000123; // 2023-11-14 22:13:20.123 UTC

    {
        const ScopedTimeZone zone ("UTC0");
        EXPECT_EQ (ResultTableModel::resultToXml (makeSampleResult (instant))->getStringAttribute ("dateTime"), "2023-11-14T22:13:20.123Z");
    }

    {
        const ScopedTimeZone zone ("CET-1CEST,M3.5.0,M10.5.0/3");
        EXPECT_EQ (ResultTableModel::resultToXml (makeSampleResult (instant))->getStringAttribute ("dateTime"), "2023-11-14T23:13:20.123+01:00");
    }
}

// Instants far from now, before 1970 and outside four-digit years all read back exactly, in
// UTC and in a zone with daylight saving.
TEST_F (ResultsArchiveTest, EveryInstantReadsBackToTheMillisecond)
{
    const std::vector<std::pair<juce::int64, const char*>> cases = {
        { -1, "1969-12-31T23:59:59.999Z" },
        { -999, "1969-12-31T23:59:59.001Z" },
        { -1000, "1969-12-31T23:59:59.000Z" },
        { -60000, "1969-12-31T23:59:00.000Z" },
        { -14182939750, "1969-07-20T20:17:40.250Z" },
        { -62167219200000, "+0000-01-01T00:00:00.000Z" },
        { -62167219200001, "-0001-12-31T23:59:59.999Z" },
        { 253402300799999, "9999-12-31T23:59:59.999Z" },
        { 253402300800000, "+10000-01-01T00:00:00.000Z" },
        { 32535215999999, "3000-12-31T23:59:59.999Z" },
        { 32535216000000, "3001-01-01T00:00:00.000Z" },
        { std::numeric_limits<juce::int64>::max(), nullptr },
        { std::numeric_limits<juce::int64>::min(), nullptr },
    };

    for (auto* zone : { "UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "<-0330>3:30" })
    {
        const ScopedTimeZone scoped (zone);

        for (auto& [instant, utcText] : cases)
        {
            SCOPED_TRACE (juce::String (zone) + " " + juce::String (instant));
            const auto text = IsoTimeStamp::format (instant);
            EXPECT_EQ (IsoTimeStamp::parse (text), instant) << text;

            if (utcText != nullptr && juce::String (zone) == "UTC0")
            {
                EXPECT_EQ (text, utcText);
            }
        }

        juce::Random random (1969);

        for (int i = 0; i < 4000; ++i)
        {
            const auto instant = i % 2 == 0 ? random.nextInt64() : random.nextInt64() % 300000000000000;
            ASSERT_EQ (IsoTimeStamp::parse (IsoTimeStamp::format (instant)), instant) << zone << " " << instant << " " << IsoTimeStamp::format (instant);
        }
    }
}

// The table's Date/Time text never breaks an archive date into local time through the
// framework, which dereferences a null breakdown on MinGW: where the platform has local time the
// text is the framework's to the byte, in zones with and without daylight saving.
TEST_F (ResultsArchiveTest, DateCellTextIsTheFrameworksWhereThereIsLocalTime)
{
    // Before 1970, both of CET's changes in 2023, either side of 3000 and of four-digit years.
    std::vector<juce::int64> instants = { 0, 999, -1, -999, -1000, -1001, -59999, -60000, -60001, -14182939750, 1700000000123,
                                          1679792399999, 1679792400000, 1698539400000, 1698543000000,
                                          32535215999999, 32535216000000, 253402300799999, 253402300800000, -62167219200001 };

    juce::Random random (3001);

    for (int i = 0; i < 2000; ++i)
        instants.push_back (random.nextInt64() % 300000000000000);

    // The framework's own text is asked for only where it can give one: MinGW's runtime has no
    // local time after 3000, and the framework would read through the null it gets.
   #ifdef __MINGW32__
    constexpr juce::int64 lastInstantWithLocalTime = 32535215999999;
   #else
    constexpr auto lastInstantWithLocalTime = std::numeric_limits<juce::int64>::max();
   #endif

    for (auto* zone : { "UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "<-0330>3:30", "<+0545>-5:45", "AEST-10AEDT,M10.1.0,M4.1.0/3" })
    {
        const ScopedTimeZone scoped (zone);

        for (auto instant : instants)
        {
            if (instant < 0 || instant > lastInstantWithLocalTime)
                continue;

            ASSERT_EQ (IsoTimeStamp::toDisplayText (instant), juce::Time (instant).toString (true, true, true, true))
                << zone << " " << instant;
        }
    }
}

// Before 1970 the framework's own text is wrong (it rounds the second towards zero and shows
// negative seconds, "23:59:0-61"); the cell shows the second the instant lies in.
TEST_F (ResultsArchiveTest, DateCellTextBefore1970ShowsTheSecondTheInstantLiesIn)
{
   #ifdef __MINGW32__
    GTEST_SKIP() << "MinGW's runtime has no local time before 1970: DatesWithoutLocalTimeAreShownInUtc covers it";
   #endif

    const ScopedTimeZone zone ("CET-1CEST,M3.5.0,M10.5.0/3");

    const struct
    {
        juce::int64 instant;
        const char* shown;
    } cases[] = {
        { -1, "1 Jan 1970 0:59:59" },
        { -999, "1 Jan 1970 0:59:59" },
        { -1000, "1 Jan 1970 0:59:59" },
        { -1001, "1 Jan 1970 0:59:58" },
        { -61000, "1 Jan 1970 0:58:59" },
        { -14182939750, "20 Jul 1969 21:17:40" },
        { -14182939000, "20 Jul 1969 21:17:41" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (IsoTimeStamp::toDisplayText (c.instant), juce::String (c.shown)) << c.instant;
}

// Where the platform has no local time for an archive date (MinGW: before 1970 and after 3000),
// the cell, the CSV text and the archive read it in UTC, and nothing breaks.
TEST_F (ResultsArchiveTest, DatesWithoutLocalTimeAreShownInUtc)
{
    const ScopedTimeZone zone ("CET-1CEST,M3.5.0,M10.5.0/3");
    const IsoTimeStamp::ScopedLocalTimeRange mingw (0, 32535215999);

    const struct
    {
        juce::int64 instant;
        const char* shown;
        const char* archived;
    } cases[] = {
        { -14182939750, "20 Jul 1969 20:17:40", "1969-07-20T20:17:40.250Z" },
        { -1001, "31 Dec 1969 23:59:58", "1969-12-31T23:59:58.999Z" },
        { -1000, "31 Dec 1969 23:59:59", "1969-12-31T23:59:59.000Z" },
        { -999, "31 Dec 1969 23:59:59", "1969-12-31T23:59:59.001Z" },
        { 0, "1 Jan 1970 1:00:00", "1970-01-01T01:00:00.000+01:00" },
        { 32535215999999, "1 Jan 3001 0:59:59", "3001-01-01T00:59:59.999+01:00" },
        { 32535216000000, "1 Jan 3001 0:00:00", "3001-01-01T00:00:00.000Z" },
        { 253402300799999, "31 Dec 9999 23:59:59", "9999-12-31T23:59:59.999Z" },
    };

    ResultTableModel model (archive());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.instant);
        EXPECT_EQ (IsoTimeStamp::toDisplayText (c.instant), juce::String (c.shown));
        EXPECT_EQ (IsoTimeStamp::format (c.instant), juce::String (c.archived));
        EXPECT_EQ (IsoTimeStamp::parse (c.archived), c.instant);
        model.addResult (makeSampleResult (c.instant));
    }

    model.sort (0, true);
    const auto csvLines = juce::StringArray::fromLines (model.toCsv());
    ASSERT_EQ (csvLines.size(), (int) std::size (cases) + 1);

    for (int row = 0; row < (int) std::size (cases); ++row)
    {
        SCOPED_TRACE (row);
        EXPECT_EQ (model.getCellText (row, 1), juce::String (cases[row].shown));
        EXPECT_TRUE (csvLines[row + 1].startsWith ("\"" + juce::String (cases[row].shown) + "\", ")) << csvLines[row + 1];
    }

    ResultTableModel reloaded (archive());
    ASSERT_EQ (reloaded.getNumRows(), (int) std::size (cases));

    for (int row = 0; row < reloaded.getNumRows(); ++row)
        EXPECT_EQ (reloaded.results[row]->dateTime, cases[row].instant);
}

TEST_F (ResultsArchiveTest, TimeStampsOfOlderArchivesReadAsBefore)
{
    const ScopedTimeZone zone ("CET-1CEST,M3.5.0,M10.5.0/3");

    for (auto* text : { "2023-11-14T23:13:20.123+01:00", "2023-03-26T03:30:00.000+01:00", "20231114T231320.123+0100",
                        "2016-02-16", "2016-02-16T15:03:57,999-02:30", "1970-01-01T00:00:00.000Z", "1969-12-31T23:59:-1.000Z",
                        "garbage", "", "+", "-12-01-01", "+0001x" })
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (IsoTimeStamp::parse (text), juce::Time::fromISO8601 (text).toMilliseconds());
    }
}

TEST_F (ResultsArchiveTest, SavedBytesEqualTheFrameworkWriterAfterEveryKindOfChange)
{
    const ScopedTimeZone zone ("CET-1CEST,M3.5.0,M10.5.0/3");
    ResultTableModel model;

    auto expectSameBytes = [&] (const char* step)
    {
        SCOPED_TRACE (step);
        const auto written = bytesOf (archive());
        const auto reference = referenceArchive (model);
        EXPECT_EQ (written.getSize(), reference.getSize());
        EXPECT_TRUE (written == reference) << written.toString().substring (0, 2000) << "\n----\n"
                                           << reference.toString().substring (0, 2000);

        for (auto* r : model.results)
            EXPECT_TRUE (ResultTableModel::resultToXml (*r)->isEquivalentTo (referenceRow (*r).get(), false));
    };

    model.saveArchive();
    expectSameBytes ("empty");

    model.headerState = "<TABLELAYOUT sortedCol=\"1\" sortForwards=\"0\"><COLUMN id=\"1\" visible=\"1\" width=\"121\"/></TABLELAYOUT>";

    for (auto& r : makeAwkwardResults())
        model.addResult (r);

    expectSameBytes ("added");

    for (int i = 0; i < 40; ++i)
    {
        auto r = makeSampleResult (i * 1000 + 7, i - 20);
        r.notes = juce::String::repeatedString ("x", i * 3);
        r.sampleRateHz = 8000.0 * (i + 1) / 3.0;
        r.returnLevelDb = (float) i * -1.37f;
        model.addResult (r);
    }

    expectSameBytes ("many");

    model.setCellText (3, 31, "edited <through> the \"model\"");
    expectSameBytes ("note edited");

    model.results[5]->deviceName = "changed behind the model's back";
    model.results[6]->correlationFactor = 1.0e-9f;
    model.saveArchive();
    expectSameBytes ("records changed directly");

    // Each field changed on its own behind the model's back reaches the file at the next save.
    const auto original = referenceRow (*model.results[7]);

    for (int i = 0; i < original->getNumAttributes(); ++i)
    {
        const auto name = original->getAttributeName (i);
        const auto value = original->getAttributeValue (i);
        *model.results[7] = *ResultTableModel::resultFromXml (*original);
        model.saveArchive();
        juce::XmlElement changed (*original);

        if (name == "dateTime")
            changed.setAttribute (name, IsoTimeStamp::format (model.results[7]->dateTime + 1));
        else if (value == "0" || value == "1")
            changed.setAttribute (name, value == "1" ? "0" : "1");
        else
            changed.setAttribute (name, value + "1");

        *model.results[7] = *ResultTableModel::resultFromXml (changed);
        model.saveArchive();
        expectSameBytes (name.toRawUTF8());
    }

    model.sort (2, false);
    model.saveArchive();
    expectSameBytes ("sorted");

    model.removeRow (0);
    expectSameBytes ("removed");

    model.clearRows();
    expectSameBytes ("cleared");
}

TEST_F (ResultsArchiveTest, EveryChangingOperationRewritesTheArchive)
{
    const std::vector<std::pair<const char*, std::function<void (ResultTableModel&)>>> operations = {
        { "add", [] (ResultTableModel& m)
          { m.addResult (makeSampleResult (9)); } },
        { "remove", [] (ResultTableModel& m)
          { m.removeRow (0); } },
        { "remove stale row", [] (ResultTableModel& m)
          { m.removeRow (5); } },
        { "edit note", [] (ResultTableModel& m)
          { m.setCellText (0, 31, "n"); } },
        { "edit column without setter", [] (ResultTableModel& m)
          { m.setCellText (0, 3, "n"); } },
        { "edit stale row", [] (ResultTableModel& m)
          { m.setCellText (-1, 31, "n"); } },
        { "clear", [] (ResultTableModel& m)
          { m.clearRows(); } },
    };

    for (auto& [name, operation] : operations)
    {
        SCOPED_TRACE (name);
        freshApplicationDataFolder();
        ResultTableModel model;
        model.addResult (makeSampleResult (1));
        ASSERT_TRUE (archive().replaceWithText ("stale"));

        operation (model);

        ResultTableModel reloaded;
        EXPECT_EQ (reloaded.getNumRows(), model.getNumRows());
        EXPECT_EQ (reloaded.toCsv(), model.toCsv());
    }
}

// Only an archive of the shape the program writes is read; any other keeps its bytes as the
// "(unreadable)" copy, since the next save would otherwise drop what the table never showed.
TEST_F (ResultsArchiveTest, OnlyTheArchivesOwnShapeIsRead)
{
    struct Case
    {
        const char* name;
        juce::String text;
        int rows; // -1: unreadable
        juce::String header;
    };

    const auto row = juce::String ("<ROW dateTime=\"1970-01-01T00:00:01.000Z\" latencySamples=\"-12\" sampleRateHz=\"4.41e04\" notes=\"&#10;\"/>");
    const std::vector<Case> cases = {
        { "lower-case tags inside the root", "<Log_Table_Data_Archive><table_header state=\"\"/><rows><ROW dateTime=\"1970-01-01T00:00:00.000Z\"/><ROW dateTime=\"1970-01-01T00:00:00.000Z\"/></rows></Log_Table_Data_Archive>", 2, "" },
        { "root only", "<Log_Table_Data_Archive/>", 0, "" },
        { "header without state", wrap (row, "<TABLE_HEADER/>"), 1, "" },
        { "rows in any attribute order", wrap ("<ROW notes=\"n\" dateTime=\"2024-05-01T12:00:00.000+02:00\"/>" + row), 2, storedLayout },
        { "another root", "<a><TABLE_HEADER state=\"\"/><ROWS><ROW dateTime=\"1970-01-01T00:00:00.000Z\"/></ROWS></a>", -1, "" },
        { "other children of the root", "<Log_Table_Data_Archive><X/></Log_Table_Data_Archive>", -1, "" },
        { "another child of ROWS", wrap ("<ROW dateTime=\"1970-01-01T00:00:00.000Z\"/><Something dateTime=\"1970-01-01T00:00:00.000Z\"/>"), -1, "" },
        { "a row of another case", wrap ("<ROW dateTime=\"1970-01-01T00:00:00.000Z\"/><row dateTime=\"1970-01-01T00:00:00.000Z\"/>"), -1, "" },
        { "a child inside a row", wrap ("<ROW dateTime=\"1970-01-01T00:00:00.000Z\"><ROW dateTime=\"1970-01-01T00:00:00.000Z\"/></ROW>"), -1, "" },
        { "two ROWS", "<Log_Table_Data_Archive><ROWS><ROW dateTime=\"1970-01-01T00:00:00.000Z\"/></ROWS><ROWS/></Log_Table_Data_Archive>", -1, "" },
        { "two headers", wrap ("", "<TABLE_HEADER state=\"\"/><TABLE_HEADER state=\"\"/>"), -1, "" },
        { "a comment", wrap ("<ROW dateTime=\"1970-01-01T00:00:00.000Z\"/>") + "<!-- -->", -1, "" },
        { "text beside the rows", wrap ("<ROW dateTime=\"1970-01-01T00:00:00.000Z\"/>t"), -1, "" },
        { "CDATA", wrap ("<![CDATA[x]]>"), -1, "" },
        { "an attribute of the root", "<Log_Table_Data_Archive v=\"1\"/>", -1, "" },
        { "another header attribute", wrap ("", "<TABLE_HEADER state=\"\" x=\"\"/>"), -1, "" },
        { "a header state of another shape", wrap ("", "<TABLE_HEADER state=\"layout\"/>"), -1, "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        freshApplicationDataFolder();
        writeArchive (c.text);
        ResultTableModel model;
        EXPECT_EQ (model.getNumRows(), juce::jmax (0, c.rows));
        EXPECT_EQ (model.headerState, c.header);
        model.saveArchive();
        EXPECT_EQ (model.getUnreadableArchiveCopy().existsAsFile(), c.rows < 0);
    }
}

TEST_F (ResultsArchiveTest, MissingAttributesTakeTheArchiveDefaults)
{
    writeArchive (wrap ("<ROW dateTime=\"1970-01-01T00:00:00.000Z\"/><ROW dateTime=\"1970-01-01T00:00:00.000Z\" noiseFloorDb=\"-80.5\"/>"));
    ResultTableModel model;
    ASSERT_EQ (model.getNumRows(), 2);

    const auto& r = *model.results[0];
    EXPECT_EQ (r.dateTime, 0);
    EXPECT_TRUE (r.deviceTypeName.isEmpty() && r.deviceName.isEmpty() && r.activeInput.isEmpty() && r.notes.isEmpty());
    EXPECT_EQ (r.latencySamples, 0);
    EXPECT_EQ (r.returnLevelDb, -200.0f);
    EXPECT_EQ (r.noiseFloorDb, 0.0f);
    EXPECT_EQ (r.correlationFactor, 0.0f);
    EXPECT_EQ (r.sampleRateHz, 0.0);

    for (auto flag : { r.validMeasurement, r.deviceRestarted, r.deviceStopped, r.deviceError, r.xRunOccurred, r.suspectResult })
        EXPECT_FALSE (flag);

    for (auto value : { r.measurementType, r.bufferSizeSamples, r.deviceInputLatencySamples, r.numInputs, r.numOutputs, r.bitDepth, r.coreAudioOutputStreamLatency })
        EXPECT_EQ (value, 0);

    EXPECT_EQ (model.results[1]->noiseFloorDb, -80.5f);
}

// Values are read only in the forms the writer gives them; any other makes the whole archive
// unreadable (and kept), rather than a value the next save would silently replace.
TEST_F (ResultsArchiveTest, ValuesOfOtherFormsMakeTheArchiveUnreadable)
{
    const std::vector<std::pair<const char*, bool>> cases = {
        { "sampleRateHz=\"48000.0\"", true },
        { "sampleRateHz=\"1.234567890123457e-06\" returnLevelDb=\"-inf\" noiseFloorDb=\"nan\" correlationFactor=\"1e308\"", true },
        { "latencySamples=\"-2147483648\" bufferSizeSamples=\"2147483647\" measurementType=\"0\"", true },
        { "dateTime=\"+10000-01-01T00:00:00.000Z\" validMeasurement=\"1\" deviceError=\"0\"", true },
        { "sampleRateHz=\"1e99999999999\"", false },
        { "returnLevelDb=\"1e1000\"", false },
        { "correlationFactor=\" 1\"", false },
        { "sampleRateHz=\" 44100.5\"", false },
        { "sampleRateHz=\"\"", false },
        { "sampleRateHz=\"1.\"", false },
        { "latencySamples=\"12abc\"", false },
        { "latencySamples=\"2147483648\"", false },
        { "latencySamples=\"007\"", false },
        { "latencySamples=\"-0\"", false },
        { "latencySamples=\"&#49;\"", false },
        { "validMeasurement=\"true\"", false },
        { "validMeasurement=\"2\"", false },
        { "dateTime=\"garbage\"", false },
        { "dateTime=\"2016-02-16\"", false },
        { "dateTime=\"2023-02-29T12:00:00.000Z\"", false },
        { "dateTime=\"2024-13-01T12:00:00.000Z\"", false },
        { "dateTime=\"2024-01-01T24:00:00.000+01:00\"", false },
        { "dateTime=\"2024-01-01T12:00:00.000+01:60\"", false },
        { "dateTime=\"2024-02-29T23:59:59.999-09:30\"", true },
        { "dateTime=\"-0001-12-31T00:00:00.000Z\"", true },
        { "NoiseFloorDb=\"-90\"", false },
        { "", false }, // no time stamp
    };

    for (auto& [attributes, readable] : cases)
    {
        SCOPED_TRACE (attributes);
        freshApplicationDataFolder();
        const juce::String text (attributes);
        writeArchive (wrap ("<ROW " + (text.contains ("dateTime=") || text.isEmpty() ? text : "dateTime=\"1970-01-01T00:00:00.000Z\" " + text) + "/>"));
        ResultTableModel model;
        EXPECT_EQ (model.getNumRows(), readable ? 1 : 0);
        model.saveArchive();
        EXPECT_EQ (model.getUnreadableArchiveCopy().existsAsFile(), ! readable);
    }
}

//==============================================================================
// Each limit of a row's values, on the program's own load: a value right at it reads as it
// stands, one just past it makes the archive unreadable and kept. The row is otherwise of the
// writer's form, so each is refused by its own limit.
TEST_F (ResultsArchiveTest, NumbersAtTheEdgesOfTheirFormsReadExactlyOrNotAtAll)
{
    const auto forty = "1" + std::string (39, '0');

    const struct
    {
        std::string attribute;
        bool readable;
        std::function<void (const VexoResult&)> check;
    } cases[] = {
        { "latencySamples=\"2147483647\"", true, [] (auto& r)
          { EXPECT_EQ (r.latencySamples, 2147483647); } },
        { "latencySamples=\"2147483648\"", false, {} },
        { "latencySamples=\"-2147483648\"", true, [] (auto& r)
          { EXPECT_EQ (r.latencySamples, std::numeric_limits<int>::min()); } },
        { "latencySamples=\"-2147483649\"", false, {} },
        { "latencySamples=\"4294967295\"", false, {} },
        { "latencySamples=\"-4294967296\"", false, {} },
        { "latencySamples=\"9999999999\"", false, {} },
        { "latencySamples=\"10000000000\"", false, {} },
        { "bufferSizeSamples=\"0\"", true, [] (auto& r)
          { EXPECT_EQ (r.bufferSizeSamples, 0); } },
        { "bufferSizeSamples=\"00\"", false, {} },
        { "validMeasurement=\"1\" deviceError=\"0\"", true, [] (auto& r)
          { EXPECT_TRUE (r.validMeasurement && ! r.deviceError); } },
        { "validMeasurement=\"01\"", false, {} },
        { "deviceError=\"-1\"", false, {} },
        { "sampleRateHz=\"4.41e+004\"", true, [] (auto& r)
          { EXPECT_EQ (r.sampleRateHz, 44100.0); } },
        { "sampleRateHz=\"4.41e+0004\"", false, {} },
        { "sampleRateHz=\"" + forty + "\"", true, [] (auto& r)
          { EXPECT_DOUBLE_EQ (r.sampleRateHz, 1.0e39); } },
        { "sampleRateHz=\"" + forty + "0\"", false, {} },
        { "sampleRateHz=\"0." + std::string (40, '5') + "\"", true, [] (auto& r)
          { EXPECT_DOUBLE_EQ (r.sampleRateHz, 5.0 / 9.0); } },
        { "sampleRateHz=\"0." + std::string (41, '5') + "\"", false, {} },
        { "returnLevelDb=\"-inf\" noiseFloorDb=\"nan\"", true, [] (auto& r)
          { EXPECT_TRUE (std::isinf (r.returnLevelDb) && std::isnan (r.noiseFloorDb)); } },
        { "returnLevelDb=\"-Inf\"", false, {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.attribute);
        expectRead (archiveOfRow ("<ROW" + std::string (dated) + " " + c.attribute + "/>"), c.readable, c.check);
    }
}

// A time stamp reads only when its date and time exist: the framework's reader would move the
// 29th of February of 1900 to the 1st of March, and the next save would keep that. Read ones
// come back as the very date and time they name.
TEST_F (ResultsArchiveTest, TimeStampsReadOnlyOfDatesAndTimesThatExist)
{
    const ScopedTimeZone zone ("UTC0");

    const std::pair<const char*, bool> cases[] = {
        { "1900-02-28T12:00:00.000Z", true },
        { "1900-02-29T12:00:00.000Z", false },
        { "2000-02-29T12:00:00.000Z", true },
        { "2100-02-29T12:00:00.000Z", false },
        { "2400-02-29T12:00:00.000Z", true },
        { "2024-02-29T12:00:00.000Z", true },
        { "2023-02-29T12:00:00.000Z", false },
        { "2024-02-30T12:00:00.000Z", false },
        { "2024-01-31T12:00:00.000Z", true },
        { "2024-01-32T12:00:00.000Z", false },
        { "2024-04-30T12:00:00.000Z", true },
        { "2024-04-31T12:00:00.000Z", false },
        { "2024-06-31T12:00:00.000Z", false },
        { "2024-09-31T12:00:00.000Z", false },
        { "2024-11-31T12:00:00.000Z", false },
        { "2024-12-31T12:00:00.000Z", true },
        { "2024-12-00T12:00:00.000Z", false },
        { "2024-00-01T12:00:00.000Z", false },
        { "2024-13-01T12:00:00.000Z", false },
        { "0001-01-01T00:00:00.000Z", true },
        { "+0000-02-29T00:00:00.000Z", true },
        { "-0004-02-29T00:00:00.000Z", true },
        { "-0100-02-29T00:00:00.000Z", false },
        { "+10000-02-29T00:00:00.000Z", true },
        { "+10100-02-29T00:00:00.000Z", false },
        { "2024-05-01T23:59:59.999Z", true },
        { "2024-05-01T24:00:00.000Z", false },
        { "2024-05-01T23:60:00.000Z", false },
        { "2024-05-01T23:59:60.000Z", false },
        { "2024-05-01T12:00:00.000+23:59", true },
        { "2024-05-01T12:00:00.000-24:59", true },
        { "2024-05-01T12:00:00.000-25:00", false },
        { "2024-05-01T12:00:00.000+25:59", true },
        { "2024-05-01T12:00:00.000+26:00", false },
        { "2024-05-01T12:00:00.000+00:60", false },
    };

    for (auto& [text, readable] : cases)
    {
        SCOPED_TRACE (text);
        expectRead (archiveOfRow ("<ROW dateTime=\"" + std::string (text) + "\"/>"), readable, [text = juce::String (text)] (auto& r)
                    {
                        EXPECT_EQ (r.dateTime, IsoTimeStamp::parse (text));

                        if (text.endsWithChar ('Z'))
                        {
                            EXPECT_EQ (IsoTimeStamp::format (r.dateTime), text);
                        } });
    }
}

// Attribute names are distinct in any number: the framework reads the first of two, the archive
// would keep the last. The pairwise check for a few names and the one for many meet at 16.
TEST_F (ResultsArchiveTest, RowsOfAnyNumberOfAttributesHoldEachNameOnce)
{
    const auto written = referenceRow (makeSampleResult());
    ASSERT_EQ (written->getNumAttributes(), 31);

    // The first n of the writer's attributes, and the one at `repeated` once more at the end.
    const auto rowOf = [&] (int n, int repeated)
    {
        std::string row = "<ROW";

        for (int i = 0; i < n; ++i)
            row += " " + written->getAttributeName (i).toStdString() + "=\"" + written->getAttributeValue (i).toStdString() + "\"";

        if (repeated >= 0)
            row += " " + written->getAttributeName (repeated).toStdString() + "=\"" + written->getAttributeValue (repeated).toStdString() + "\"";

        return archiveOfRow (row + "/>");
    };

    const struct
    {
        int attributes, repeated;
        bool readable;
    } cases[] = {
        { 16, -1, true },
        { 15, 0, false },
        { 15, 14, false },
        { 17, -1, true },
        { 16, 0, false },
        { 16, 15, false },
        { 31, -1, true },
        { 30, 0, false },
        { 31, 0, false },
        { 31, 30, false },
        { 31, 16, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.attributes) + " attributes and " + std::to_string (c.repeated));
        expectRead (rowOf (c.attributes, c.repeated), c.readable);
    }
}

// Strict UTF-8 at each edge of its forms: the framework decodes an overlong form of any length to
// the character it spells, a quote or '<' among them, past the reader's back.
TEST_F (ResultsArchiveTest, NotesOfUtf8ReadOnlyInItsShortestForms)
{
    const struct
    {
        const char* bytes;
        juce::juce_wchar character; // 0: unreadable
    } cases[] = {
        { "\xc2\x80", 0x80 },
        { "\xc1\xbf", 0 },
        { "\xc0\xbc", 0 },
        { "\xe0\xa0\x80", 0x800 },
        { "\xe0\x9f\xbf", 0 },
        { "\xe0\x80\xbc", 0 },
        { "\xe0\x80\xa2", 0 },
        { "\xf0\x90\x80\x80", 0x10000 },
        { "\xf0\x8f\xbf\xbf", 0 },
        { "\xf0\x80\x80\xbc", 0 },
        { "\xf0\x80\x80\xbe", 0 },
        { "\xf4\x8f\xbf\xbf", 0x10ffff },
        { "\xf4\x90\x80\x80", 0 },
        { "\xed\x9f\xbf", 0xd7ff },
        { "\xed\xa0\x80", 0 },
        { "\xed\xbf\xbf", 0 },
        { "\xee\x80\x80", 0xe000 },
        { "\xef\xbf\xbd", 0xfffd },
        { "\xef\xbf\xbe", 0 },
        { "\x80", 0 },
        { "\xf8\x88\x80\x80\x80", 0 },
        { " ", ' ' },
        { "\t", '\t' },
        { "\x1f", 0 },
        { "&#x10FFFF;", 0x10ffff },
        { "&#x110000;", 0 },
        { "&#xD7FF;", 0xd7ff },
        { "&#xD800;", 0xfffd },
        { "&#57343;", 0xfffd },
        { "&#xE000;", 0xe000 },
        { "&#1114111;", 0x10ffff },
        { "&#1114112;", 0 },
        { "&#x00003C;", '<' },
        { "&#x000003C;", 0 },
        { "&#0000060;", '<' },
        { "&#00000060;", 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (c.bytes, (int) std::strlen (c.bytes)));
        expectRead (archiveOfRow ("<ROW" + std::string (dated) + " notes=\"a" + c.bytes + "\"/>"), c.character != 0, [&c] (auto& r)
                    { EXPECT_EQ (r.notes, "a" + juce::String::charToString (c.character)); });
    }
}

// The root within the first 1024 bytes, as the framework's settings reader needs it: the archive
// shares the reader and its limit.
TEST_F (ResultsArchiveTest, RootWithinTheProlog)
{
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const std::string rest = "<Log_Table_Data_Archive><ROWS><ROW" + std::string (dated) + "/></ROWS></Log_Table_Data_Archive>";

    for (const size_t rootAt : { 1023u, 1024u, 1025u })
    {
        SCOPED_TRACE (rootAt);
        expectRead (declaration + std::string (rootAt - declaration.size(), ' ') + rest, rootAt <= 1024);
        expectRead (std::string (rootAt, '\n') + rest, rootAt <= 1024);
    }
}

// Stored widths are held to the column's limits: at least 50 (or the starting width, where that
// is less), at most 400; the framework itself takes them as they are and adds them up.
TEST_F (ResultsArchiveTest, StoredColumnWidthsAreHeldWithinTheColumnsLimits)
{
    const struct
    {
        int column; // 3 starts 135 wide, 7 starts 20 wide
        const char* stored;
        int shown;
    } cases[] = {
        { 3, "400", 400 },
        { 3, "401", 400 },
        { 3, "2147483647", 400 },
        { 3, "50", 50 },
        { 3, "49", 50 },
        { 3, "0", 50 },
        { 3, "-2000000000", 50 },
        { 3, "-2147483648", 50 },
        { 7, "20", 20 },
        { 7, "19", 20 },
        { 7, "-2000000000", 20 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.column) + ": " + c.stored);
        const auto layout = "&lt;TABLELAYOUT sortedCol=&quot;1&quot; sortForwards=&quot;1&quot;&gt;&lt;COLUMN id=&quot;" + std::to_string (c.column)
                            + "&quot; visible=&quot;1&quot; width=&quot;" + c.stored + "&quot;/&gt;&lt;/TABLELAYOUT&gt;";
        freshApplicationDataFolder();
        writeArchive (wrap ("", "<TABLE_HEADER state=\"" + juce::String (layout) + "\"/>"));

        ResultTableModel model;
        ASSERT_FALSE (model.headerState.isEmpty());
        TableComponent view (&model);
        auto& header = view.getTable().getHeader();

        EXPECT_EQ (header.getColumnWidth (c.column), c.shown);
        EXPECT_TRUE (header.isSortedForwards()) << "the stored layout is restored";
        EXPECT_GT (header.getTotalWidth(), 0);
        EXPECT_LT (header.getTotalWidth(), 34 * 400);
    }
}

TEST_F (ResultsArchiveTest, OnlyALeadingOneReadsAsTrue)
{
    const std::vector<std::pair<const char*, bool>> cases = {
        { "1", true },
        { " 1", true },
        { "1x", true },
        { "0", false },
        { "2", false },
        { "-1", false },
        { "true", false },
        { "True", false },
        { "", false },
        { "11", false },
    };

    for (auto& [text, expected] : cases)
    {
        juce::XmlElement e ("ROW");
        e.setAttribute ("validMeasurement", text);
        EXPECT_EQ (readBoolAttribute (e, "validMeasurement"), expected) << text;
        EXPECT_EQ (ResultTableModel::resultFromXml (e)->validMeasurement, expected) << text;
    }
}

//==============================================================================
TEST_F (ResultsArchiveTest, UnreadableArchiveIsKeptBeforeTheFirstSaveReplacesIt)
{
    const juce::String damaged = wrap ("<ROW notes=\"precious history\"/>").upToFirstOccurrenceOf ("history", false, false);
    CapturingLogger log;

    for (int start = 1; start <= 3; ++start)
    {
        SCOPED_TRACE (start);
        writeArchive (damaged + juce::String (start));
        log.lines.clear();

        ResultTableModel model;
        EXPECT_EQ (model.getNumRows(), 0);
        EXPECT_TRUE (model.headerState.isEmpty());
        EXPECT_EQ (archive().loadFileAsString(), damaged + juce::String (start)) << "loading alone changes nothing";

        model.headerState = storedLayout;
        model.saveArchive();
        model.addResult (makeSampleResult());

        const auto copy = model.getUnreadableArchiveCopy();
        ASSERT_TRUE (copy.existsAsFile());
        EXPECT_EQ (copy.getParentDirectory(), folder);
        EXPECT_EQ (copy.loadFileAsString(), damaged + juce::String (start));
        EXPECT_EQ (log.lines.size(), 1);
        EXPECT_TRUE (log.lines[0].contains (copy.getFullPathName())) << log.lines[0];
        EXPECT_NE (juce::XmlDocument::parse (archive()), nullptr) << "the archive itself is rewritten";
    }

    // Every start kept its own copy; none overwrote an earlier one.
    auto copies = folder.findChildFiles (juce::File::findFiles, false, "*unreadable*");
    ASSERT_EQ (copies.size(), 3);
    juce::StringArray contents;

    for (auto& f : copies)
        contents.add (f.loadFileAsString());

    contents.sort (false);
    EXPECT_EQ (contents, (juce::StringArray { damaged + "1", damaged + "2", damaged + "3" }));
}

// Damaged archives of every kind: loading never crashes and the damaged bytes always survive,
// either read into the table (the guard accepts them and the framework parses them) or kept as a
// copy.
TEST_F (ResultsArchiveTest, DamagedArchivesNeverCrashAndAreNeverLost)
{
    juce::String valid;

    {
        ResultTableModel model;
        model.headerState = "<TABLELAYOUT sortedCol=\"1\" sortForwards=\"0\"/>";

        for (auto& r : makeAwkwardResults())
            model.addResult (r);

        valid = archive().loadFileAsString();
    }

    juce::MemoryBlock original (valid.toRawUTF8(), valid.getNumBytesAsUTF8());
    const char interesting[] = { '<', '>', '"', '&', '/', '=', ';', '#', '\0', '\xff', '\xc3', '!', '?', '[', ']', '-' };
    juce::Random random (20240501);
    int unreadable = 0;

    for (int iteration = 0; iteration < 300; ++iteration)
    {
        SCOPED_TRACE (iteration);
        juce::MemoryBlock data (original);
        auto* bytes = static_cast<char*> (data.getData());

        for (int edits = 1 + random.nextInt (4); --edits >= 0;)
        {
            const auto size = (int) data.getSize();
            const auto at = random.nextInt (juce::jmax (1, size));

            switch (random.nextInt (5))
            {
                case 0:
                    bytes[at] = interesting[random.nextInt ((int) sizeof (interesting))];
                    break;
                case 1:
                    bytes[at] = (char) random.nextInt (256);
                    break;
                case 2:
                    data.setSize ((size_t) at);
                    break;
                case 3:
                    data.removeSection ((size_t) at, (size_t) random.nextInt (64));
                    break;
                default:
                    data.insert (interesting + random.nextInt ((int) sizeof (interesting)), 1, (size_t) at);
                    break;
            }

            bytes = static_cast<char*> (data.getData());
        }

        freshApplicationDataFolder();
        folder.createDirectory();
        ASSERT_TRUE (archive().replaceWithData (data.getData(), data.getSize()));
        // What the framework finds in the bytes, for the rows a read archive must show.
        const auto parsed = juce::parseXML (ElementOnlyXml::loadFileText (archive()));
        auto* parsedRows = parsed != nullptr ? parsed->getChildByName ("ROWS") : nullptr;

        ResultTableModel model;
        model.sort (model.indexOfColumnId (20), true);
        model.sort (model.indexOfColumnId (3), false);
        [[maybe_unused]] auto csv = model.toCsv();
        model.headerState = storedLayout;
        model.saveArchive();

        if (model.getUnreadableArchiveCopy().exists())
        {
            ++unreadable;
            juce::MemoryBlock kept;
            ASSERT_TRUE (model.getUnreadableArchiveCopy().loadFileAsData (kept));
            EXPECT_TRUE (kept == data);
        }
        else if (data.getSize() > 0)
        {
            // Read: every row the bytes hold is in the table.
            ASSERT_NE (parsedRows, nullptr) << "read, but the framework finds no rows in it";
            EXPECT_EQ (model.getNumRows(), parsedRows->getNumChildElements());
        }

        EXPECT_NE (juce::XmlDocument::parse (archive()), nullptr);
    }

    EXPECT_GT (unreadable, 50) << "the mutations should break the file often";
}

//==============================================================================
// The framework's parser recurses once per nested element; deep nesting must never reach it.
juce::String nested (const char* tag, int depth, const juce::String& inside = {}, const char* attributes = "")
{
    return juce::String::repeatedString ("<" + juce::String (tag) + attributes + ">", depth) + inside
           + juce::String::repeatedString ("</" + juce::String (tag) + ">", depth);
}

TEST_F (ResultsArchiveTest, ArchiveNestedTooDeepIsUnreadableAndKept)
{
    struct Case
    {
        const char* name;
        juce::String text;
        int rows; // -1: unreadable
    };

    // Every row dated, so that each text is refused for its nesting, not for a row without a time
    // stamp.
    const auto deepText = juce::String::repeatedString ("<a>", 30000);
    const std::vector<Case> cases = {
        { "30,000 nested rows", wrap (nested ("ROW", 30000, {}, dated)), -1 },
        { "30,000 nested root elements", nested ("Log_Table_Data_Archive", 30000), -1 },
        { "unclosed nesting", wrap ("<ROW" + juce::String (dated) + ">" + deepText), -1 },
        { "self-closing at the bottom", wrap (nested ("ROW", 29999, "<ROW" + juce::String (dated) + "/>", dated)), -1 },
        { "entity that expands into markup", "<!DOCTYPE a [<!ENTITY e \"<b><b/></b>\">]>" + wrap ("<ROW notes=\"&e;\"/>"), -1 },
        { "entity declared in lower case", "<!DOCTYPE a [<!entity e \"x\">]>" + wrap ("<ROW/>"), -1 },
        { "200 levels", wrap (nested ("ROW", 200, {}, dated)), -1 },
        { "2 levels", wrap (nested ("ROW", 2, {}, dated)), -1 },
        { "1 level", wrap (nested ("ROW", 1, {}, dated)), 1 },
        { "escaped tags inside a quoted value", wrap ("<ROW dateTime=\"1970-01-01T00:00:00.000Z\" notes='" + deepText.replace ("<", "&lt;") + "'/><ROW dateTime=\"1970-01-01T00:00:00.000Z\"/>"), 2 },
        { "raw tags inside a quoted value", wrap ("<ROW dateTime=\"1970-01-01T00:00:00.000Z\" notes='" + deepText + "'/><ROW dateTime=\"1970-01-01T00:00:00.000Z\"/>"), -1 },
        { "tags inside a comment", wrap ("<ROW dateTime=\"1970-01-01T00:00:00.000Z\"/><!--" + deepText + "-->"), -1 },
        { "tags inside CDATA", wrap ("<ROW" + juce::String (dated) + "><![CDATA[" + deepText + "]]></ROW>"), -1 },
        { "many siblings", wrap (juce::String::repeatedString ("<ROW dateTime=\"1970-01-01T00:00:00.000Z\"/>", 30000)), 30000 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        freshApplicationDataFolder();
        writeArchive (c.text);
        const auto before = bytesOf (archive());

        ResultTableModel model;
        EXPECT_EQ (model.getNumRows(), juce::jmax (0, c.rows));

        model.headerState = storedLayout;
        model.saveArchive();

        if (c.rows < 0)
        {
            EXPECT_TRUE (model.headerState == storedLayout);
            ASSERT_TRUE (model.getUnreadableArchiveCopy().existsAsFile());
            EXPECT_TRUE (bytesOf (model.getUnreadableArchiveCopy()) == before);
        }
        else
        {
            EXPECT_FALSE (model.getUnreadableArchiveCopy().exists());
        }
    }
}

TEST_F (ResultsArchiveTest, HeaderStateOfAnotherShapeGivesTheDefaultHeader)
{
    const juce::String stored = "<TABLELAYOUT sortedCol=\"3\" sortForwards=\"1\"><COLUMN id=\"2\" visible=\"0\" width=\"80\"/>";

    const std::vector<std::pair<juce::String, bool>> cases = {
        { stored + "</TABLELAYOUT>", true },
        { stored + nested ("COLUMN", 40000) + "</TABLELAYOUT>", false },
        { stored + juce::String::repeatedString ("<x>", 40000), false },
        { stored + "<COLUMN id=\"2\" visible=\"1\" width=\"80\"/></TABLELAYOUT>", false },
        { stored + "<COLUMN id=\"1\" visible=\"1\" width=\"80\"/></TABLELAYOUT>", true },
        { stored + "<COLUMN id=\"0\" visible=\"1\" width=\"80\"/></TABLELAYOUT>", false },
        { stored + "<COLUMN id=\"1\" visible=\"1\" width=\"2147483647\"/></TABLELAYOUT>", true },
        { stored + "<COLUMN id=\"1\" visible=\"1\" width=\"2147483648\"/></TABLELAYOUT>", false },
        { stored + "<x/></TABLELAYOUT>", false },
        { stored + "t</TABLELAYOUT>", false },
    };

    for (auto& [state, restored] : cases)
    {
        SCOPED_TRACE (state.substring (0, 120));
        // Set straight: an archive holding such a state is unreadable as a whole.
        ResultTableModel model;
        model.headerState = state;
        TableComponent view (&model);
        auto& h = view.getTable().getHeader();

        EXPECT_EQ (h.getSortColumnId(), restored ? 3 : 1);
        EXPECT_EQ (h.isSortedForwards(), restored);
        EXPECT_EQ (h.isColumnVisible (2), ! restored);
        EXPECT_EQ (model.getSortColumnIndex(), restored ? 2 : 0);
        EXPECT_EQ (model.isSortedForwards(), restored);
    }
}
