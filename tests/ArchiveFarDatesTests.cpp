#include "results/ResultTableModel.h"
#include "support/SampleResults.h"

#include <gtest/gtest.h>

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
