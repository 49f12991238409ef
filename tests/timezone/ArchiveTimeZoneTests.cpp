// Runs once per time zone, with TZ set by CTest before the process starts (see CMakeLists.txt).
#include "results/IsoTimeStamp.h"
#include "results/ResultTableModel.h"
#include "support/SampleResults.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace
{
struct Case
{
    const char* utc;
    const char* archived;
};

// Around changes of offset (the ambiguous hour twice), before 1970 and far ahead. Each zone's
// expected texts come from the system's own zone data. Without rules of its own a POSIX string
// takes the dates of its changes from the system's default rules, so AAA-23BBB is tried away
// from them.
const std::map<std::string, std::vector<Case>> casesByZone {
    { "Europe/Berlin",
      {
          { "2023-03-26T00:59:59.999Z", "2023-03-26T01:59:59.999+01:00" },
          { "2023-03-26T01:00:00.000Z", "2023-03-26T03:00:00.000+02:00" },
          { "2023-03-26T01:30:00.000Z", "2023-03-26T03:30:00.000+02:00" },
          { "2023-10-29T00:30:00.000Z", "2023-10-29T02:30:00.000+02:00" },
          { "2023-10-29T01:30:00.000Z", "2023-10-29T02:30:00.000+01:00" },
          { "1969-07-20T20:17:40.250Z", "1969-07-20T21:17:40.250+01:00" },
          { "1969-12-31T23:59:59.999Z", "1970-01-01T00:59:59.999+01:00" },
          { "2040-07-01T12:00:00.000Z", "2040-07-01T14:00:00.000+02:00" },
          { "3001-01-01T00:00:00.000Z", "3001-01-01T01:00:00.000+01:00" },
          // Local mean time, 53 min 28 s ahead: no offset in minutes names the instant.
          { "1880-01-01T00:00:00.001Z", "1880-01-01T00:00:00.001Z" },
      } },
    { "America/New_York",
      {
          { "2023-03-12T06:59:59.999Z", "2023-03-12T01:59:59.999-05:00" },
          { "2023-03-12T07:00:00.000Z", "2023-03-12T03:00:00.000-04:00" },
          { "2023-11-05T05:30:00.000Z", "2023-11-05T01:30:00.000-04:00" },
          { "2023-11-05T06:30:00.000Z", "2023-11-05T01:30:00.000-05:00" },
          { "1969-07-20T20:17:40.250Z", "1969-07-20T16:17:40.250-04:00" },
          { "1969-12-31T23:59:59.999Z", "1969-12-31T18:59:59.999-05:00" },
          { "2040-07-01T12:00:00.000Z", "2040-07-01T08:00:00.000-04:00" },
          { "3001-01-01T00:00:00.000Z", "3000-12-31T19:00:00.000-05:00" },
      } },
    { "Australia/Sydney",
      {
          { "2023-04-01T15:30:00.000Z", "2023-04-02T02:30:00.000+11:00" },
          { "2023-04-01T16:30:00.000Z", "2023-04-02T02:30:00.000+10:00" },
          { "2023-09-30T15:59:59.999Z", "2023-10-01T01:59:59.999+10:00" },
          { "2023-09-30T16:00:00.000Z", "2023-10-01T03:00:00.000+11:00" },
          { "1969-07-20T20:17:40.250Z", "1969-07-21T06:17:40.250+10:00" },
          { "1969-12-31T23:59:59.999Z", "1970-01-01T09:59:59.999+10:00" },
          { "2040-07-01T12:00:00.000Z", "2040-07-01T22:00:00.000+10:00" },
          { "3001-01-01T00:00:00.000Z", "3001-01-01T11:00:00.000+11:00" },
      } },
    { "UTC",
      {
          { "2023-07-01T12:00:00.000Z", "2023-07-01T12:00:00.000Z" },
          { "1969-07-20T20:17:40.250Z", "1969-07-20T20:17:40.250Z" },
          { "1969-12-31T23:59:59.999Z", "1969-12-31T23:59:59.999Z" },
          { "3001-01-01T00:00:00.000Z", "3001-01-01T00:00:00.000Z" },
          { "9999-12-31T23:59:59.999Z", "9999-12-31T23:59:59.999Z" },
      } },
    // POSIX offsets reach 24:59 either way.
    { "XYZ-24:59",
      {
          { "2023-07-01T12:00:00.000Z", "2023-07-02T12:59:00.000+24:59" },
          { "2023-12-30T23:01:00.000Z", "2024-01-01T00:00:00.000+24:59" },
          { "1969-07-20T20:17:40.250Z", "1969-07-21T21:16:40.250+24:59" },
          { "1969-12-31T23:59:59.999Z", "1970-01-02T00:58:59.999+24:59" },
          { "3001-01-01T00:00:00.000Z", "3001-01-02T00:59:00.000+24:59" },
          { "9999-12-31T23:59:59.999Z", "+10000-01-02T00:58:59.999+24:59" },
      } },
    { "XYZ+24:59",
      {
          { "2023-07-01T12:00:00.000Z", "2023-06-30T11:01:00.000-24:59" },
          { "1969-07-20T20:17:40.250Z", "1969-07-19T19:18:40.250-24:59" },
          { "1969-12-31T23:59:59.999Z", "1969-12-30T23:00:59.999-24:59" },
          { "1970-01-01T00:00:00.000Z", "1969-12-30T23:01:00.000-24:59" },
          { "3001-01-01T00:00:00.000Z", "3000-12-30T23:01:00.000-24:59" },
          { "0001-01-01T00:00:00.000Z", "+0000-12-30T23:01:00.000-24:59" },
      } },
    // Summer time an hour past the standard 23 hours.
    { "AAA-23BBB",
      {
          { "2023-01-15T12:00:00.000Z", "2023-01-16T11:00:00.000+23:00" },
          { "2023-06-30T23:59:59.999Z", "2023-07-01T23:59:59.999+24:00" },
          { "2023-07-01T12:00:00.000Z", "2023-07-02T12:00:00.000+24:00" },
          { "1969-07-20T20:17:40.250Z", "1969-07-21T20:17:40.250+24:00" },
          { "1969-12-31T23:59:59.999Z", "1970-01-01T22:59:59.999+23:00" },
      } },
    { "Asia/Kathmandu",
      {
          { "1985-12-31T18:29:59.999Z", "1985-12-31T23:59:59.999+05:30" },
          { "1985-12-31T18:30:00.000Z", "1986-01-01T00:15:00.000+05:45" },
          { "2023-07-01T12:00:00.000Z", "2023-07-01T17:45:00.000+05:45" },
          { "1969-07-20T20:17:40.250Z", "1969-07-21T01:47:40.250+05:30" },
          { "3001-01-01T00:00:00.000Z", "3001-01-01T05:45:00.000+05:45" },
          // Local mean time, 5 h 41 min 16 s ahead.
          { "1900-01-01T00:00:00.000Z", "1900-01-01T00:00:00.000Z" },
      } },
    // Amsterdam time was 19 min 32 s ahead (1:19:32 in summer) until 1 July 1937, then 20 min.
    { "Europe/Amsterdam",
      {
          { "1936-07-01T12:00:00.000Z", "1936-07-01T12:00:00.000Z" },
          { "1937-06-30T22:40:27.999Z", "1937-06-30T22:40:27.999Z" },
          { "1937-06-30T22:40:28.000Z", "1937-07-01T00:00:28.000+01:20" },
          { "1937-10-03T01:39:59.999Z", "1937-10-03T02:59:59.999+01:20" },
          { "1937-10-03T01:40:00.000Z", "1937-10-03T02:00:00.000+00:20" },
          { "1938-01-01T12:00:00.000Z", "1938-01-01T12:20:00.000+00:20" },
          { "1969-07-20T20:17:40.250Z", "1969-07-20T21:17:40.250+01:00" },
          { "2023-03-26T01:00:00.000Z", "2023-03-26T03:00:00.000+02:00" },
      } },
};

const std::vector<Case>& casesForThisZone()
{
    static const std::vector<Case> none;
    const auto* zone = std::getenv ("TZ");
    const auto found = zone != nullptr ? casesByZone.find (zone) : casesByZone.end();
    return found != casesByZone.end() ? found->second : none;
}

juce::int64 instantOf (const Case& c)
{
    // "Z" text is read by plain date arithmetic, whatever the zone.
    return juce::Time::fromISO8601 (c.utc).toMilliseconds();
}
} // namespace

TEST (ArchiveTimeStamps, EveryInstantIsWrittenWithItsOwnOffsetAndReadBackExactly)
{
    const auto& cases = casesForThisZone();
    ASSERT_FALSE (cases.empty()) << "run with TZ set to one of the zones in the table";

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.utc);
        const auto instant = instantOf (c);
        const auto row = ResultTableModel::resultToXml (makeSampleResult (instant));
        EXPECT_EQ (row->getStringAttribute ("dateTime"), juce::String (c.archived));
        EXPECT_EQ (ResultTableModel::resultFromXml (*row)->dateTime, instant);
        EXPECT_EQ (IsoTimeStamp::parse (c.archived), instant);
    }
}

// Every start loads and rewrites the archive: the times must not move, however often.
TEST (ArchiveTimeStamps, ArchiveIsByteStableOverTenLoadSaveCycles)
{
    const auto& cases = casesForThisZone();
    ASSERT_FALSE (cases.empty()) << "run with TZ set to one of the zones in the table";

    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("archive.xml");
    std::vector<juce::int64> instants;
    juce::StringArray cells;

    {
        ResultTableModel model (file);

        for (auto& c : cases)
            model.addResult (makeSampleResult (instantOf (c)));

        // Rows are saved in display order and loaded in file order.
        for (int row = 0; row < model.getNumRows(); ++row)
        {
            instants.push_back (model.results[row]->dateTime);
            cells.add (model.getCellTextAt (row, 0));
        }
    }

    juce::MemoryBlock first;
    ASSERT_TRUE (file.loadFileAsData (first));

    for (int cycle = 1; cycle <= 10; ++cycle)
    {
        SCOPED_TRACE (cycle);
        ResultTableModel model (file);
        ASSERT_EQ (model.getNumRows(), (int) instants.size());

        for (int row = 0; row < model.getNumRows(); ++row)
        {
            EXPECT_EQ (model.results[row]->dateTime, instants[(size_t) row]);
            EXPECT_EQ (model.getCellTextAt (row, 0), cells[row]);
        }

        model.saveArchive();
        juce::MemoryBlock again;
        ASSERT_TRUE (file.loadFileAsData (again));
        ASSERT_TRUE (again == first) << again.toString();
    }
}

// The table's Date/Time text is the framework's to the byte under the zone's real rules (the
// framework's own call is made here only, on instants this platform has local time for).
TEST (ArchiveTimeStamps, DateCellTextIsTheFrameworks)
{
    const auto& cases = casesForThisZone();
    ASSERT_FALSE (cases.empty()) << "run with TZ set to one of the zones in the table";

    ResultTableModel model (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("cells.xml"));

    for (auto& c : cases)
        model.addResult (makeSampleResult (instantOf (c)));

    // Before 1970 the framework's own text is wrong (negative seconds); only later instants compare.
    for (int row = 0; row < model.getNumRows(); ++row)
    {
        if (model.results[row]->dateTime < 0)
            continue;

        EXPECT_EQ (model.getCellText (row, 1), juce::Time (model.results[row]->dateTime).toString (true, true, true, true));
    }
}

// Earlier versions wrote the framework's Time::toISO8601 texts: negative seconds before 1970,
// unsigned years past 9999. Written here, in this zone, each is read as its instant again.
TEST (ArchiveTimeStamps, TextsOfTheFrameworksWriterAreReadAsTheirInstants)
{
    const auto& cases = casesForThisZone();
    ASSERT_FALSE (cases.empty()) << "run with TZ set to one of the zones in the table";

    std::vector<juce::int64> instants { -1, -999, -1000, -60001, -14182939750, -62135596800001, 253402300800000, 253402300800000 + 17280000001234 };

    for (auto& c : cases)
        for (auto delta : { -1001, -1, 0 })
            if (instantOf (c) + delta < 0)
                instants.push_back (instantOf (c) + delta);

    for (auto instant : instants)
    {
        const auto text = juce::Time (instant).toISO8601 (true);
        SCOPED_TRACE (juce::String (instant) + " " + text);
        ASSERT_TRUE (IsoTimeStamp::isArchiveText (text.toStdString()));
        const auto read = IsoTimeStamp::parse (text);

        // As summer time ends the writer gave two instants an hour apart one text (its offset is
        // that of an instant an offset earlier): either is read.
        if (read != instant && std::abs (read - instant) == 3600000)
            EXPECT_EQ (juce::Time (read).toISO8601 (true), text);
        else
            EXPECT_EQ (read, instant);
    }
}
