#include "app/TableComponent.h"
#include "results/ResultTableModel.h"
#include "support/ChildTestRun.h"
#include "support/MessagePump.h"
#include "support/SampleResults.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

// An archive of two rows whose texts in one column hold the same megabyte of digits, stored as
// sorted by that column. The framework's natural comparison read such a run again from each of
// its digits: the window stayed blocked for many seconds at 80 KB and never came back at 1 MB.
namespace
{
// Far beyond what loading and sorting two megabytes takes, even under the sanitizers.
constexpr int childTimeLimitMs = 60000;
constexpr int runLength = 1 << 20;

struct TextColumn
{
    const char* name;
    const char* attribute;
    int columnId;
    const char* digits; // repeated to the run's length
};

const TextColumn textColumns[] = {
    { "Type", "deviceTypeName", 2, "9876543210" },
    { "Device", "deviceName", 3, "0123456789" },
    { "Input", "activeInput", 5, "1" },
    { "Notes", "notes", 31, "5" }, // not sortable
};

void PrintTo (const TextColumn& column, std::ostream* out) { *out << column.name; }

class LongDigitRunSort : public testing::TestWithParam<TextColumn>
{
};
} // namespace

TEST_P (LongDigitRunSort, StoredSortByTheColumnLeavesTheTableUsable)
{
    if (! ChildTestRun::isChildRun())
    {
        ChildTestRun::runInChild (childTimeLimitMs);
        return;
    }

    const auto& column = GetParam();
    const auto run = juce::String::repeatedString (column.digits, runLength / (int) strlen (column.digits)).toStdString();

    // The older row sorts last by its text, and the rows are stored in neither order.
    std::string rows;

    for (auto [date, tail] : { std::pair { "2024-05-01T12:00:00.000Z", "b" }, { "2024-05-02T12:00:00.000Z", "a" } })
        rows += std::string ("<ROW dateTime=\"") + date + "\" " + column.attribute + "=\"" + run + tail + "\"/>";

    const auto archive = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Log_Table_Data_Archive>\r\n<TABLE_HEADER state=\"&lt;TABLELAYOUT sortedCol=&quot;"
                         + std::to_string (column.columnId) + "&quot; sortForwards=&quot;1&quot;/&gt;\"/><ROWS>" + rows
                         + "</ROWS></Log_Table_Data_Archive>\r\n";

    const auto folder = freshApplicationDataFolder();
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (ResultTableModel::getDefaultArchiveFile().replaceWithData (archive.data(), archive.size()));

    ResultTableModel model;
    ASSERT_EQ (model.getNumRows(), 2);

    TableComponent view (&model);
    auto& header = view.getTable().getHeader();
    const bool sortable = column.columnId != TableComponent::notesColumnId;

    EXPECT_EQ (header.getSortColumnId(), sortable ? column.columnId : TableComponent::defaultSortColumnId);
    EXPECT_EQ (header.isSortedForwards(), sortable);

    // Sorted forwards by the text, or newest first: the row stored second comes first either way.
    const auto cell = [&] (int row)
    { return model.getCellText (row, column.columnId); };

    EXPECT_TRUE (cell (0).endsWith ("a"));
    EXPECT_TRUE (cell (1).endsWith ("b"));
    EXPECT_EQ (cell (0).length(), (int) run.size() + 1);

    if (sortable)
    {
        header.setSortColumnId (column.columnId, false);
        pumpFor (30);
        EXPECT_TRUE (cell (0).endsWith ("b"));
    }

    EXPECT_TRUE (model.saveArchive().wasOk());
}

INSTANTIATE_TEST_SUITE_P (TextColumns,
                          LongDigitRunSort,
                          testing::ValuesIn (textColumns),
                          [] (const testing::TestParamInfo<TextColumn>& param)
                          { return std::string (param.param.name); });
