#include "results/IsoTimeStamp.h"
#include "results/ResultTableModel.h"
#include "support/SampleResults.h"
#include "support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

// The Windows runtime's localtime and gmtime give up before 1970 and after 3000; a row dated there
// (a wrong clock, a hand-edited archive) must not stop the program at every start, when the archive
// is read and written again.
TEST (ArchiveFarDates, RowsBefore1970AndAfter3000AreReadAndRewrittenToTheMillisecond)
{
    const auto folder = freshApplicationDataFolder();
    const auto archive = folder.getChildFile ("Log table data archive.xml");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (archive.replaceWithText ("<?xml version=\"1.0\"?>\n<Log_Table_Data_Archive><TABLE_HEADER state=\"\"/><ROWS>"
                                          "<ROW dateTime=\"1969-07-20T20:17:40.250Z\"/>"
                                          "<ROW dateTime=\"3001-01-01T00:00:00.500Z\"/>"
                                          "</ROWS></Log_Table_Data_Archive>"));

    // 1969-07-20 20:17:40.250 and 3001-01-01 00:00:00.500, both UTC.
    const std::vector<juce::int64> expected { -14182939750LL, 32535216000500LL };

    auto datesOf = [] (const ResultTableModel& model)
    {
        std::vector<juce::int64> dates;

        for (auto* r : model.results)
            dates.push_back (r->dateTime);

        std::sort (dates.begin(), dates.end());
        return dates;
    };

    {
        ResultTableModel model;
        ASSERT_EQ (datesOf (model), expected);
        model.saveArchive();
    }

    ResultTableModel reread;
    EXPECT_EQ (datesOf (reread), expected) << archive.loadFileAsString();
}

namespace
{
// An archive of one ROW per time stamp, in this order.
juce::File writeArchive (const juce::StringArray& stamps)
{
    const auto folder = freshApplicationDataFolder();
    const auto archive = folder.getChildFile ("Log table data archive.xml");
    juce::String rows;

    for (auto& s : stamps)
        rows << "<ROW dateTime=\"" << s << "\"/>";

    EXPECT_TRUE (folder.createDirectory());
    EXPECT_TRUE (archive.replaceWithText ("<?xml version=\"1.0\"?>\n<Log_Table_Data_Archive><TABLE_HEADER state=\"\"/><ROWS>"
                                          + rows + "</ROWS></Log_Table_Data_Archive>"));
    return archive;
}

std::vector<juce::int64> loadedDates()
{
    ResultTableModel model;
    std::vector<juce::int64> dates;

    for (auto* r : model.results)
        dates.push_back (r->dateTime);

    return dates;
}


constexpr auto largestInstant = std::numeric_limits<juce::int64>::max();
constexpr auto smallestInstant = std::numeric_limits<juce::int64>::min();

struct StampCase
{
    const char* text;
    juce::int64 instant;
};

// Each text is of the archive's form and reads as its instant, alone and as the rows of one
// archive.
void expectReadAsTheirInstants (const std::vector<StampCase>& cases)
{
    juce::StringArray stamps;
    std::vector<juce::int64> instants;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_TRUE (IsoTimeStamp::isArchiveText (c.text));
        EXPECT_EQ (IsoTimeStamp::parse (c.text), c.instant);
        stamps.add (c.text);
        instants.push_back (c.instant);
    }

    writeArchive (stamps);
    EXPECT_EQ (loadedDates(), instants);
}
} // namespace

// glibc takes POSIX offsets up to 24:59 either way, and summer time is an hour east of that: the
// archive holds and reads every offset from 24:59 west to 25:59 east, and no other.
TEST (ArchiveFarDates, OffsetsUpTo24h59WestAnd25h59EastAreReadAndOnlyThose)
{
    // 2023-07-01 12:00 UTC, at each offset.
    constexpr juce::int64 noon = 1688212800000;

    const std::vector<StampCase> accepted = {
        { "2023-07-02T12:00:00.000+24:00", noon },
        { "2023-07-02T12:59:00.000+24:59", noon },
        { "2023-07-02T13:00:00.000+25:00", noon },
        { "2023-07-02T13:59:00.000+25:59", noon },
        { "2023-06-30T12:00:00.000-24:00", noon },
        { "2023-06-30T11:01:00.000-24:59", noon },
        { "2023-07-01T17:45:00.000+05:45", noon },
        { "+10000-01-02T00:59:00.000+24:59", 253402300800000 },
        { "-0001-12-30T23:01:00.000-24:59", -62167219200000 },
    };

    expectReadAsTheirInstants (accepted);

    // One minute past each end, and fields no writer gives.
    for (auto* text : { "2023-07-02T14:00:00.000+26:00", "2023-06-30T11:00:00.000-25:00", "2023-07-02T13:00:00.000+24:60",
                        "2023-07-04T16:00:00.000+99:59", "2023-07-02T12:00:00.000+24", "2023-07-02T12:00:00.000+2400" })
    {
        SCOPED_TRACE (text);
        EXPECT_FALSE (IsoTimeStamp::isArchiveText (text));
        writeArchive ({ text });
        EXPECT_TRUE (loadedDates().empty());
    }

#if ! JUCE_WINDOWS
    // What this program writes in such zones, in winter and in summer time.
    const struct
    {
        const char* zone;
        const char* winter;
        const char* summer;
    } zones[] = {
        { "XYZ-24", "+24:00", "+24:00" },
        { "XYZ-24:59", "+24:59", "+24:59" },
        { "XYZ+24:59", "-24:59", "-24:59" },
        { "AAA-23BBB", "+23:00", "+24:00" },
        { "AAA-24:59BBB", "+24:59", "+25:59" },
        { "AAA+24:59BBB", "-24:59", "-23:59" },
        // glibc cuts hours past 24 to 24.
        { "XYZ-30", "+24:00", "+24:00" },
    };

    for (auto& z : zones)
    {
        const ScopedTimeZone zone (z.zone);

        for (auto instant : { noon - 167 * 86400000LL, noon, -14182939750LL, noon - 1, 0LL })
        {
            const auto text = IsoTimeStamp::format (instant);
            SCOPED_TRACE (juce::String (z.zone) + " " + text);
            EXPECT_TRUE (text.endsWith (instant == noon || instant == noon - 1 || instant == -14182939750LL ? z.summer : z.winter));
            EXPECT_TRUE (IsoTimeStamp::isArchiveText (text.toStdString()));
            EXPECT_EQ (IsoTimeStamp::parse (text), instant);
        }
    }
#endif
}

// Earlier versions wrote time stamps with the framework's Time::toISO8601 (true): before 1970
// with a negative seconds field, past 9999 with an unsigned five-digit year, and read them as 0.
TEST (ArchiveFarDates, TimeStampsTheFrameworksWriterGaveAreReadAsTheInstantTheyName)
{
    // As that writer gave them in UTC.
    const std::vector<StampCase> written = {
        { "1970-01-01T00:00:-1.001Z", -1 },
        { "1970-01-01T00:00:-1.999Z", -999 },
        { "1969-12-31T23:59:-62.000Z", -1000 },
        { "1969-12-31T23:59:-62.001Z", -1001 },
        { "1969-12-31T23:59:-120.999Z", -59999 },
        { "1969-12-31T23:59:-61.000Z", -60000 },
        { "1969-12-31T23:59:-61.001Z", -60001 },
        { "1969-12-31T23:58:-62.000Z", -61000 },
        { "1969-07-20T20:17:-80.750Z", -14182939750 },
        { "1969-07-20T21:17:-80.750+01:00", -14182939750 },
        { "1969-07-20T16:47:-80.750-03:30", -14182939750 },
        { "0000-01-01T00:00:-61.000Z", -62167219200000 },
        { "-001-12-31T23:59:-62.001Z", -62167219201001 },
        { "-1000-01-01T00:00:-61.000Z", -93724128000000 },
        { "10000-01-01T00:00:00.000Z", 253402300800000 },
        { "10000-01-01T01:00:00.000+01:00", 253402300800000 },
        { "123456-07-08T09:10:11.012Z", 3833744202611012 },
        { "292278994-08-17T07:12:55.807Z", largestInstant },
        { "-292275055-05-16T16:47:-116.808Z", smallestInstant },
        // No instant gives these: read as 0, as before.
        { "1975-06-01T00:00:-62.000Z", 0 },
        { "1970-01-01T00:01:-1.500Z", 0 },
        { "1969-12-31T23:59:-1.500Z", 0 },
    };

    expectReadAsTheirInstants (written);

    // Forms that writer never gave stay refused: "-1.000" and "-60.999" are no values of its
    // seconds field, "-0001" and "+1969" no years of its, and leading zeros no longer years.
    for (auto* text : { "1969-12-31T23:59:-1.000Z", "1969-12-31T23:59:-60.999Z", "1969-12-31T23:59:-121.000Z",
                        "1969-12-31T23:59:-062.000Z", "1969-12-31T23:59:-62.00Z", "1969-12-31T23:59:-62.000",
                        "-0001-12-31T23:59:-62.001Z", "+1969-12-31T23:59:-62.000Z", "010000-01-01T00:00:00.000Z",
                        "10000-01-01T00:00:-62.000Z", "1969-02-30T23:59:-62.000Z", "1969-12-31T24:00:-62.000Z" })
    {
        SCOPED_TRACE (text);
        EXPECT_FALSE (IsoTimeStamp::isArchiveText (text));
    }

#if ! JUCE_WINDOWS
    // The framework's own writer, here, in zones east and west, with half hours, with offsets in
    // seconds (Monrovia, 44 min 30 s west, written "+00:44"), with summer time before 1970, and
    // past 24 hours.
    const juce::int64 instantsToWrite[] = { -1, -999, -1000, -1001, -59999, -60000, -60001, -61000, -3600000, -86400001,
                                            -14182939750, -14182939000, -2208988800000, -62135596800001, -62167219200001,
                                            -93724128000000, -4000000000000000, smallestInstant, smallestInstant + 999,
                                            // Either side of New York's changes of 1969, and Amsterdam's
                                            // offset going from 1:19:32 to 1:20 in 1937.
                                            -21488400001, -21488400000, -21486600000, -21484800000, -21483000000,
                                            -5770800000, -5769000000, -5767200001, -5767200000, -5765400000, -5763600000,
                                            -1025745572001, -1025745572000, -1025745571999,
                                            253402300800000, 253402300799999 + 86400000, 3833744202611012, largestInstant };

    for (auto* zoneName : { "UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "<-0330>3:30", "<+0545>-5:45", "America/New_York",
                            "Africa/Monrovia", "Europe/Amsterdam", "AAA-23BBB", "XYZ+24:59" })
    {
        const ScopedTimeZone zone (zoneName);
        juce::StringArray stamps;
        std::vector<juce::int64> instants;

        for (auto instant : instantsToWrite)
        {
            const auto text = juce::Time (instant).toISO8601 (true);
            SCOPED_TRACE (juce::String (zoneName) + " " + juce::String (instant) + " " + text);
            EXPECT_TRUE (IsoTimeStamp::isArchiveText (text.toStdString()));
            auto expected = instant;

            // Near the end of summer time the writer gave two instants an hour apart one text
            // (its offset is that of an instant an offset earlier): either is read.
            for (auto hour : { -3600000, 3600000 })
            {
                juce::int64 other = 0;

                if (! __builtin_add_overflow (instant, (juce::int64) hour, &other)
                    && juce::Time (other).toISO8601 (true) == text && IsoTimeStamp::parse (text) == other)
                    expected = other;
            }

            EXPECT_EQ (IsoTimeStamp::parse (text), expected);
            stamps.add (text);
            instants.push_back (expected);
        }

        writeArchive (stamps);
        EXPECT_EQ (loadedDates(), instants) << zoneName;

        // Anywhere before 1970 or after 9999: the instant read gives the very text back (the
        // repeated hour of a change back gives the same text for two instants).
        juce::Random random (1969);

        for (int i = 0; i < 3000; ++i)
        {
            const auto instant = i % 2 == 0 ? -(random.nextInt64() & 0xffffffffffffLL) - 1 : 253402300800000 + (random.nextInt64() & 0xffffffffffffLL);
            const auto text = juce::Time (instant).toISO8601 (true);
            ASSERT_TRUE (IsoTimeStamp::isArchiveText (text.toStdString())) << zoneName << " " << instant << " " << text;
            ASSERT_EQ (juce::Time (IsoTimeStamp::parse (text)).toISO8601 (true), text) << zoneName << " " << instant;
        }
    }
#endif
}

// Years past about 292 million either way lie outside the 64-bit millisecond range: the reader
// would give 0 (1970) for them, so the archive refuses them; the range's own ends are read.
TEST (ArchiveFarDates, TimeStampsAreReadUpToTheEndsOfTheMillisecondRangeAndRefusedPast)
{
    const struct
    {
        const char* text;
        bool accepted;
    } cases[] = {
        { "+292278994-08-17T07:12:55.807Z", true },
        { "+292278994-08-17T07:12:55.808Z", false },
        { "+292278994-08-17T08:12:55.807+01:00", true },
        { "+292278994-08-17T07:12:55.807-00:01", false },
        { "-292275055-05-16T16:47:04.192Z", true },
        { "-292275055-05-16T16:47:04.191Z", false },
        { "-292275055-05-16T16:48:04.192+00:01", true },
        { "-292275055-05-16T16:48:04.192+00:02", false },
        { "+9999999999-12-31T23:59:59.999Z", false },
        { "-9999999999-01-01T00:00:00.000Z", false },
        // The framework's writer's unsigned year.
        { "292278994-08-17T07:12:55.807Z", true },
        { "292278994-08-17T07:12:55.808Z", false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (IsoTimeStamp::isArchiveText (c.text), c.accepted);

        if (c.accepted)
        {
            EXPECT_EQ (IsoTimeStamp::parse (c.text), c.text[0] == '-' ? smallestInstant : largestInstant);
        }

        writeArchive ({ c.text });
        const auto dates = loadedDates();
        EXPECT_EQ (dates.size(), c.accepted ? 1u : 0u);
    }

    // Whatever the zone, both ends are written as texts the archive reads back.
    for (auto instant : { largestInstant, smallestInstant, largestInstant - 1, smallestInstant + 1 })
    {
        const auto text = IsoTimeStamp::format (instant);
        EXPECT_TRUE (IsoTimeStamp::isArchiveText (text.toStdString())) << text;
        EXPECT_EQ (IsoTimeStamp::parse (text), instant) << text;
    }
}
