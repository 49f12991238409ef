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

// Around both daylight-saving changes of 2023 (the ambiguous hour twice), before 1970 and far
// ahead. Each zone's expected texts come from the system's own zone data.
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
