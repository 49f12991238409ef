/*
 * Tests the results table model: its list of 34 column definitions and the lookups by index or id,
 * the cell texts each column formats, sorting by a remembered column and direction, row removal
 * and note editing, and the CSV text it exports. Results go in through addResult, which places
 * them under the current sort. They come back through getCellText by column id or getCellTextAt by
 * column index. The last test hands the CSV to Python's csv reader to show that it parses back to
 * the same cells.
 */
#include "results/ResultTableModel.h"
#include "support/HostPython.h"
#include "support/SampleResults.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
class ResultTableModelTest : public testing::Test
{
protected:
    // Each test, and each case that builds its own model, begins with a fresh application data
    // folder, so every model starts from the same folder state.
    void SetUp() override { freshApplicationDataFolder(); }

    // Date of each result in the model's current row order, used to check where sorting and
    // addResult placed rows.
    static juce::Array<juce::int64> datesOf (const ResultTableModel& model)
    {
        juce::Array<juce::int64> dates;

        for (auto* r : model.results)
            dates.add (r->dateTime);

        return dates;
    }

    // All cell texts of one column, addressed by position in the column list rather than by id.
    static juce::StringArray column (const ResultTableModel& model, int columnIndex)
    {
        juce::StringArray texts;

        for (int row = 0; row < model.getNumRows(); ++row)
            texts.add (model.getCellTextAt (row, columnIndex));

        return texts;
    }
};

// One expected column definition. The table below lists them in display order, which is not id
// order: ids 29 and 30 follow 10, 35 and 36 sit between the safety offsets and the stream
// latencies, and 11 and 12 are unused.
struct ColumnRow
{
    int id;
    const char* name;
    const char* shortName;
    const char* description;
    int width;
    bool shown;
    bool sortable;
};

// clang-format off
    const ColumnRow expectedColumns[] = {
        { 1, "Date/Time", "Date/Time", "Date/Time", 121, true, true },
        { 2, "Type", "Type", "Audio device type", 101, true, true },
        { 3, "Device", "Device", "Audio device name", 135, true, true },
        { 4, "Measurement Type", "Meas Type", "Type of measurement", 58, false, true },
        { 5, "Input Channel", "Inp Ch", "Active input channel", 35, false, true },
        { 6, "Sample Rate", "SR", "Sample rate (Hz)", 50, true, true },
        { 7, "Bit Depth", "Bits", "Bit depth", 20, false, true },
        { 8, "Buffer Size", "Buffer", "Buffer size (in samples)", 50, true, true },
        { 9, "Reported Input Latency", "Rep In Lat", "Reported input latency (in samples)", 53, false, true },
        { 10, "Reported Output Latency", "Rep Out Lat", "Reported output latency (in samples)", 63, false, true },
        { 29, "CoreAudio Input Device Latency", "OSX In Dev Lat", "Device latency reported by CoreAudio for the input excluding the buffer size (in samples) - this is just one sub-component of the overall input latency", 71, false, true },
        { 30, "CoreAudio Output Device Latency", "OSX Out Dev Lat", "Device latency reported by CoreAudio for the output excluding the buffer size (in samples) - this is just one sub-component of the overall output latency", 81, false, true },
        { 13, "CoreAudio Input Safety Offset", "OSX In Safety", "Safety offset reported by CoreAudio for the input (in samples) - this is just one sub-component of the overall input latency", 81, false, true },
        { 14, "CoreAudio Output Safety Offset", "OSX Out Safety", "Safety offset reported by CoreAudio for the output (in samples) - this is just one sub-component of the overall output latency", 81, false, true },
        { 35, "CoreAudio Input Buffer Frame Size", "OSX In Buf", "Buffer frame size reported by CoreAudio for the input (in samples) - this is just one sub-component of the overall input latency", 81, false, true },
        { 36, "CoreAudio Output Buffer Frame Size", "OSX Out Buf", "Buffer frame size reported by CoreAudio for the output (in samples) - this is just one sub-component of the overall output latency", 91, false, true },
        { 15, "CoreAudio Input Stream Latency", "OSX In StrmLat", "Stream latency reported by CoreAudio for the input (in samples) - this is just one sub-component of the overall input latency", 81, false, true },
        { 16, "CoreAudio Output Stream Latency", "OSX Out StrmLat", "Stream latency reported by CoreAudio for the output (in samples) - this is just one sub-component of the overall output latency", 91, false, true },
        { 17, "Reported VEXO", "Rep VEXO", "Reported VEXO (in samples)", 50, true, true },
        { 18, "Measured VEXO", "Meas VEXO", "Measured VEXO (in samples)", 57, true, true },
        { 19, "Measured VEXO (ms)", "Meas VEXO (ms)", "Measured VEXO (in milliseconds)", 81, true, true },
        { 20, "Return Level", "Return", "Return level (dB)", 50, true, true },
        { 21, "Noise Floor", "Noise", "Noise floor (dB)", 50, true, true },
        { 22, "Correlation Factor", "Correlation", "This factor indicates how well the returned signal matches the test signal at the measured VEXO offset", 65, true, true },
        { 23, "Valid", "Valid", "Valid measurement", 50, true, true },
        { 32, "Device Restarted", "Device Restarted", "Device restarted during measurement (perhaps due to a change in device settings)", 50, true, true },
        { 33, "Device Stopped", "Device Stopped", "Device stopped during measurement (perhaps due to a change in device settings)", 50, true, true },
        { 34, "Device Error", "Device Error", "Device error occurred during measurement", 50, true, true },
        { 24, "Suspect Result", "Suspect", "Suspect result (too different from reported VEXO)", 50, true, true },
        { 25, "Audio Glitch", "Glitch", "Buffer under/overrun detected", 50, true, true },
        { 26, "Num Inputs", "Num Ins", "Number of active inputs", 46, false, true },
        { 27, "Num Outputs", "Num Outs", "Number of active outputs", 56, false, true },
        { 28, "Num I/O", "Num I/O", "Number of active inputs & outputs", 46, false, true },
        { 31, "Notes", "Notes", "User notes/comments (double-click to edit)", 200, true, false },
    };
// clang-format on
} // namespace

TEST_F (ResultTableModelTest, ColumnsMatchTheirDefinitionsInOrder)
{
    ResultTableModel model;
    // The model already holds its columns after construction, so this call is the second build.
    model.buildColumns(); // a second build must not add to the first
    ASSERT_EQ (model.getNumColumns(), 34);

    for (int i = 0; i < 34; ++i)
    {
        SCOPED_TRACE (i);
        const auto& e = expectedColumns[i];
        const auto& c = model.columns.getReference (i);
        EXPECT_EQ (c.id, e.id);
        EXPECT_EQ (c.name, e.name);
        EXPECT_EQ (c.shortName, e.shortName);
        EXPECT_EQ (c.description, e.description);
        EXPECT_EQ (c.defaultWidth, e.width);
        EXPECT_EQ (c.visibleByDefault, e.shown);
        EXPECT_EQ (c.sortable, e.sortable);
        // Every column formats and compares; only the setter is limited to Notes.
        EXPECT_TRUE (c.formatter != nullptr);
        EXPECT_TRUE (c.lessThan != nullptr);
        EXPECT_EQ (c.setter != nullptr, e.id == 31) << "only Notes is editable";

        // indexOfColumnId and getColumnId must invert each other for every listed column.
        EXPECT_EQ (model.indexOfColumnId (e.id), i);
        EXPECT_EQ (model.getColumnId (i), e.id);
        EXPECT_EQ (model.getColumnShortName (i), e.shortName);
        EXPECT_EQ (model.getColumnDescription (i), e.description);
        EXPECT_EQ (model.getColumnDefaultWidth (i), e.width);
        EXPECT_EQ (model.isColumnVisibleByDefault (i), e.shown);
        EXPECT_EQ (model.isColumnSortable (i), e.sortable);
    }
}

TEST_F (ResultTableModelTest, LookupsOutsideTheColumnListGiveTheDefaultColumn)
{
    ResultTableModel model;

    for (int index : { -1, 34, 99 })
    {
        SCOPED_TRACE (index);
        EXPECT_EQ (model.getColumnId (index), -1);
        EXPECT_TRUE (model.getColumnShortName (index).isEmpty());
        EXPECT_TRUE (model.getColumnDescription (index).isEmpty());
        EXPECT_EQ (model.getColumnDefaultWidth (index), 0);
        EXPECT_TRUE (model.isColumnVisibleByDefault (index));
        EXPECT_TRUE (model.isColumnSortable (index));

        // juce::Array's operator[] returns a default-constructed element for an out-of-range
        // index. That is the column the getters fall back to: id -1, empty texts, width 0,
        // visible, sortable and without functions.
        const auto c = model.columns[index];
        EXPECT_FALSE (c.formatter || c.setter || c.lessThan);
    }

    // Ids 0, 11, 12 and 37 are not in the list, and neither is the default column's -1.
    for (int id : { 0, 11, 12, 37, -1 })
        EXPECT_EQ (model.indexOfColumnId (id), -1) << id;
}

TEST_F (ResultTableModelTest, CellTextsFollowTheNumberAndTextRules)
{
    ResultTableModel model;
    auto r = makeSampleResult();
    // Unlike the result panel, the table keeps the sign when -0.04 rounds to -0.0, and it shows a
    // -200 noise floor as a number rather than a placeholder.
    r.returnLevelDb = -0.04f;
    r.noiseFloorDb = -200.0f;
    model.addResult (r);

    auto invalid = makeSampleResult (1);
    invalid.validMeasurement = false;
    invalid.latencySamples = -1;
    invalid.sampleRateHz = 44100.0;
    // Type 9 has no name, so its cell is empty.
    invalid.measurementType = 9;
    model.addResult (invalid);
    model.sort (0, true); // row 0: invalid (older), row 1: valid

    auto cell = [&] (int row, int id)
    { return model.getCellText (row, id); };

    EXPECT_EQ (cell (1, 1), juce::Time (r.dateTime).toString (true, true, true, true));
    EXPECT_EQ (cell (1, 2), "ALSA");
    EXPECT_EQ (cell (1, 4), "Electric");
    EXPECT_EQ (cell (0, 4), "");
    EXPECT_EQ (cell (1, 6), "48000");
    EXPECT_EQ (cell (0, 6), "44100");
    // Column 17 is the reported sum (470), 18 the measured samples and 19 their milliseconds: 480
    // / 48000 * 1000 = 10.000. The invalid row shows N/A in both measured columns.
    EXPECT_EQ (cell (1, 17), "470");
    EXPECT_EQ (cell (1, 18), "480");
    EXPECT_EQ (cell (1, 19), "10.000");
    EXPECT_EQ (cell (0, 18), "N/A");
    EXPECT_EQ (cell (0, 19), "N/A");
    EXPECT_EQ (cell (1, 20), "-0.0");
    EXPECT_EQ (cell (1, 21), "-200.0");
    EXPECT_EQ (cell (1, 22), "50.1");
    EXPECT_EQ (cell (1, 23), "True");
    EXPECT_EQ (cell (0, 23), "False");
    // Num I/O sums inputs and outputs; id 36 is the output buffer frame size.
    EXPECT_EQ (cell (1, 28), "6");
    EXPECT_EQ (cell (1, 36), "6");
    EXPECT_EQ (cell (1, 31), "first run");

    EXPECT_EQ (measurementTypeName (0), "None");
    EXPECT_EQ (measurementTypeName (2), "Acoustic");
    EXPECT_EQ (measurementTypeName (3), "Correlation");
    EXPECT_EQ (measurementTypeName (-1), "");

    // The neighbouring numbers stay plain while "N/A" and texts are quoted.
    auto line = model.csvRowLine (model.results[0]);
    EXPECT_TRUE (line.contains (", 44100, ")) << line;
    EXPECT_TRUE (line.contains (", 470, \"N/A\", \"N/A\", ")) << line;
    EXPECT_TRUE (line.contains ("\"ALSA\", \"Loopback Device 2\", \"\", \"1\", 44100")) << line;
}

// Only an edited archive holds such values; the sums show and sort as the 32-bit addition
// wraps them, computed without overflow.
TEST_F (ResultTableModelTest, SumsPastTheIntRangeWrapAsThirtyTwoBitValues)
{
    // INT_MAX + 1 shows -2147483648, INT_MAX + INT_MAX shows -2, INT_MIN + -1 shows 2147483647 and
    // INT_MIN + INT_MIN shows 0. The same wrapped sum appears in the reported column, in Num I/O
    // and in the CSV line.
    constexpr auto big = std::numeric_limits<int>::max();
    constexpr auto small = std::numeric_limits<int>::min();

    const struct
    {
        int a, b;
        const char* shown;
    } cases[] = {
        { 200, 300, "500" },
        { -5, 3, "-2" },
        { big, 0, "2147483647" },
        { big, 1, "-2147483648" },
        { big, big, "-2" },
        { small, -1, "2147483647" },
        { small, small, "0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.a) + " + " + juce::String (c.b));
        freshApplicationDataFolder();
        ResultTableModel model;
        auto r = makeSampleResult();
        r.deviceInputLatencySamples = c.a;
        r.deviceOutputLatencySamples = c.b;
        // Inputs and outputs get the same pair swapped, so Num I/O must give the same wrapped sum
        // as the reported column.
        r.numInputs = c.b;
        r.numOutputs = c.a;
        model.addResult (r);

        EXPECT_EQ (model.getCellText (0, 17), juce::String (c.shown));
        EXPECT_EQ (model.getCellText (0, 28), juce::String (c.shown));
        EXPECT_TRUE (model.csvRowLine (model.results[0]).contains (", " + juce::String (c.shown) + ", "));
    }

    // Ascending: the wrapped value orders, not the true sum.
    freshApplicationDataFolder();
    ResultTableModel model;

    // True sums are INT_MIN - 1, 0 and INT_MAX + 1; wrapped, they become INT_MAX, 0 and INT_MIN.
    // Ascending order therefore puts the INT_MAX + 1 row first and the INT_MIN - 1 row last.
    for (auto [a, b] : { std::pair { small, -1 }, std::pair { 0, 0 }, std::pair { big, 1 } })
    {
        auto r = makeSampleResult();
        r.deviceInputLatencySamples = r.numInputs = a;
        r.deviceOutputLatencySamples = r.numOutputs = b;
        model.addResult (r);
    }

    for (int id : { 17, 28 })
    {
        model.sort (model.indexOfColumnId (id), true);
        juce::StringArray order;

        for (int row = 0; row < model.getNumRows(); ++row)
            order.add (model.getCellText (row, id));

        EXPECT_EQ (order.joinIntoString (" "), "-2147483648 0 2147483647") << id;
    }
}

TEST_F (ResultTableModelTest, RowAndColumnIndexesOutsideTheTableChangeNothing)
{
    ResultTableModel model;
    model.addResult (makeSampleResult (1));
    model.addResult (makeSampleResult (2));

    // Row indexes just outside either end are ignored.
    model.removeRow (-1);
    model.removeRow (2);
    EXPECT_EQ (model.getNumRows(), 2);

    // Column 3 (Device) has no setter, and rows 5 and -1 do not exist, so none of these writes
    // changes anything. setCellText takes a column id, unlike getCellTextAt.
    model.setCellText (0, 3, "changed");
    model.setCellText (5, 31, "changed");
    model.setCellText (-1, 31, "changed");
    EXPECT_EQ (model.results[0]->deviceName, "Loopback Device 2");
    EXPECT_EQ (model.results[0]->notes, "first run");

    model.setCellText (1, 31, "edited");
    EXPECT_EQ (model.getCellText (1, 31), "edited");

    // getCellTextAt gives an empty text for any row or column index outside the table.
    for (auto [row, index] : { std::pair { -1, 0 }, { 2, 0 }, { 0, -1 }, { 0, 34 }, { 0, 99 } })
        EXPECT_TRUE (model.getCellTextAt (row, index).isEmpty()) << row << " " << index;

    model.removeRow (1);
    EXPECT_EQ (model.getNumRows(), 1);
    model.clearRows();
    EXPECT_EQ (model.getNumRows(), 0);
}

TEST_F (ResultTableModelTest, SortRemembersItsColumnAndPlacesNewResults)
{
    ResultTableModel model;
    // A new model sorts by the first column, Date/Time, ascending.
    EXPECT_EQ (model.getSortColumnIndex(), 0);
    EXPECT_TRUE (model.isSortedForwards());

    for (auto d : { 1, 3, 2 })
        model.addResult (makeSampleResult (d));

    model.sort (0, false);
    EXPECT_EQ (datesOf (model), (juce::Array<juce::int64> { 3, 2, 1 }));
    EXPECT_EQ (model.getSortColumnIndex(), 0);
    EXPECT_FALSE (model.isSortedForwards());

    // A sort request with an index outside the list, or on an unsortable column, leaves the
    // remembered column and direction and the row order as they were.
    for (int ignored : { -1, 34, model.indexOfColumnId (31) }) // outside, Notes (not sortable)
    {
        model.sort (ignored, true);
        EXPECT_EQ (model.getSortColumnIndex(), 0);
        EXPECT_FALSE (model.isSortedForwards());
        EXPECT_EQ (datesOf (model), (juce::Array<juce::int64> { 3, 2, 1 }));
    }

    // addResult places the new row under the remembered descending date sort, so date 5 goes first
    // rather than at the end.
    model.addResult (makeSampleResult (5));
    EXPECT_EQ (datesOf (model), (juce::Array<juce::int64> { 5, 3, 2, 1 }));

    model.sort (0, true);
    EXPECT_EQ (datesOf (model), (juce::Array<juce::int64> { 1, 2, 3, 5 }));
}

TEST_F (ResultTableModelTest, EachColumnSortsBothWays)
{
    // For each column: a field setter, and the values in ascending order.
    struct Case
    {
        int id;
        std::function<void (VexoResult&, int)> set;
        juce::StringArray ascendingCells;
    };

    // Each case adds three results with indexes 0 to 2 and expects these texts top to bottom.
    // Device names sort naturally and ignore case: dev 1, Dev 2, dev 10. Numeric columns compare
    // numbers, so -30 precedes -10 and 0 precedes 48000. N/A sorts below any valid measured
    // latency. 480 samples at 72000, 48000 and 24000 Hz order as 6.667, 10.000, 20.000, and False
    // precedes True. Measurement types do not sort alphabetically.
    const std::vector<Case> cases = {
        { 3, [] (VexoResult& r, int i)
          { r.deviceName = juce::StringArray { "dev 10", "Dev 2", "dev 1" }[i]; },
          { "dev 1", "Dev 2", "dev 10" } },
        { 4, [] (VexoResult& r, int i)
          { r.measurementType = i; },
          { "Electric", "Acoustic", "None" } },
        { 6, [] (VexoResult& r, int i)
          { r.sampleRateHz = 96000.0 - i * 48000.0; },
          { "0", "48000", "96000" } },
        { 17, [] (VexoResult& r, int i)
          { r.deviceInputLatencySamples = 10 - i * 20; r.deviceOutputLatencySamples = 0; },
          { "-30", "-10", "10" } },
        { 18, [] (VexoResult& r, int i)
          { r.latencySamples = i == 1 ? -1 : 100 * (3 - i); r.validMeasurement = i != 1; },
          { "N/A", "100", "300" } },
        { 19, [] (VexoResult& r, int i)
          { r.latencySamples = 480; r.sampleRateHz = 24000.0 * (i + 1); },
          { "6.667", "10.000", "20.000" } },
        { 20, [] (VexoResult& r, int i)
          { r.returnLevelDb = (float) -i; },
          { "-2.0", "-1.0", "0.0" } },
        { 23, [] (VexoResult& r, int i)
          { r.validMeasurement = i == 0; },
          { "False", "False", "True" } },
        { 28, [] (VexoResult& r, int i)
          { r.numInputs = 3 - i; r.numOutputs = 0; },
          { "1", "2", "3" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        freshApplicationDataFolder();
        ResultTableModel model;

        for (int i = 0; i < 3; ++i)
        {
            auto r = makeSampleResult (i);
            c.set (r, i);
            model.addResult (r);
        }

        const int index = model.indexOfColumnId (c.id);
        model.sort (index, true);
        EXPECT_EQ (column (model, index), c.ascendingCells);

        // Descending must be the exact reverse; for the tied False rows, reversing still gives the
        // same texts.
        model.sort (index, false);
        auto descending = c.ascendingCells;
        std::reverse (descending.begin(), descending.end());
        EXPECT_EQ (column (model, index), descending);
    }
}

TEST_F (ResultTableModelTest, BackwardsComparatorSwapsOperandsInsteadOfNegating)
{
    ResultTableModel model;
    auto a = makeSampleResult();
    auto b = makeSampleResult();
    a.deviceName = "Interface";
    b.deviceName = "INTERFACE";
    const auto& device = model.columns.getReference (model.indexOfColumnId (3));

    // Device names compare without regard to case, so Interface and INTERFACE tie. A comparator
    // that negated lessThan would call each one less than the other, which breaks the strict weak
    // order sorting needs. Swapping the operands keeps both answers false.
    const ColumnComparator backwards (false, device.lessThan);
    EXPECT_FALSE (backwards (&a, &b));
    EXPECT_FALSE (backwards (&b, &a));

    // Interface 2 sorts after Interface, so backwards puts it first and forwards puts Interface
    // first.
    b.deviceName = "Interface 2";
    EXPECT_TRUE (backwards (&b, &a));
    EXPECT_FALSE (backwards (&a, &b));
    EXPECT_TRUE (ColumnComparator (true, device.lessThan) (&a, &b));
}

TEST_F (ResultTableModelTest, CsvTextHasTheHeaderLineThenOneLinePerRow)
{
    ResultTableModel model;
    // Column names, each quoted, joined by a comma and a space.
    const auto header = model.csvHeaderLine();

    EXPECT_TRUE (header.startsWith ("\"Date/Time\", \"Type\", \"Device\", \"Measurement Type\""));
    EXPECT_TRUE (header.endsWith ("\"Num I/O\", \"Notes\""));
    // Splitting on commas while respecting quotes gives one token per column.
    EXPECT_EQ (juce::StringArray::fromTokens (header, ",", "\"").size(), 34);
    // With no rows the CSV is just the header, with no trailing line break.
    EXPECT_EQ (model.toCsv(), header);

    model.addResult (makeSampleResult (1));
    model.addResult (makeSampleResult (2));
    model.sort (0, true);
    const auto csv = model.toCsv();
    // Rows follow in the current sort order, joined by a bare newline.
    EXPECT_EQ (csv, header + "\n" + model.csvRowLine (model.results[0]) + "\n" + model.csvRowLine (model.results[1]));
    EXPECT_EQ (csv.indexOfChar ('\r'), -1);

    const auto line = model.csvRowLine (model.results[0]);
    EXPECT_FALSE (line.endsWith (", "));
    // The line ends on Num Inputs 2, Num Outputs 4, Num I/O 6 and the quoted notes, with no
    // separator after the last field.
    EXPECT_TRUE (line.endsWith (", 2, 4, 6, \"first run\"")) << line;
}

TEST_F (ResultTableModelTest, CsvDoublesQuotesInsideTextFields)
{
    ResultTableModel model;
    auto r = makeSampleResult();
    r.notes = "say \"hi\", twice";
    model.addResult (r);

    // Each quote inside a quoted field is doubled, and the comma inside stays part of the field.
    EXPECT_TRUE (model.csvRowLine (model.results[0]).endsWith (", \"say \"\"hi\"\", twice\""));
    // The flag decides whether the text is wrapped in quotes; an empty text that is wrapped gives
    // just two quotes.
    EXPECT_EQ (ResultTableModel::quoteForCsv ("a\"b", false), "a\"b");
    EXPECT_EQ (ResultTableModel::quoteForCsv ("", true), "\"\"");
}

// An independent reader must get every field back exactly: quotes, commas and line breaks
// inside text fields included. Python's csv module is the reference.
TEST_F (ResultTableModelTest, CsvReadsBackFieldForFieldInAnIndependentReader)
{
    ResultTableModel model;

    for (auto& r : makeAwkwardResults())
        model.addResult (r);

    // The expected rows are the column names followed by each row's cell texts, in the same column
    // order as the CSV.
    juce::Array<juce::var> expected;
    juce::Array<juce::var> names;

    for (auto& c : model.columns)
        names.add (c.name);

    expected.add (names);

    for (int row = 0; row < model.getNumRows(); ++row)
    {
        juce::Array<juce::var> fields;

        for (int i = 0; i < model.getNumColumns(); ++i)
            fields.add (model.getCellTextAt (row, i));

        expected.add (fields);
    }

    juce::TemporaryFile csvFile (".csv"), jsonFile (".json"), scriptFile (".py");
    // Written with no line-ending conversion, so line breaks inside fields reach the reader
    // unchanged. The script opens the file with newline="" for the same reason, and
    // skipinitialspace absorbs the space after each comma.
    ASSERT_TRUE (csvFile.getFile().replaceWithText (model.toCsv(), false, false, nullptr));
    ASSERT_TRUE (jsonFile.getFile().replaceWithText (juce::JSON::toString (expected, true)));
    ASSERT_TRUE (scriptFile.getFile().replaceWithText (R"(import csv, json, sys
with open(sys.argv[2], encoding="utf-8") as f:
    expected = json.load(f)
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f, skipinitialspace=True, strict=True))
if rows != expected:
    print("got", rows)
    print("expected", expected)
    sys.exit(1)
print("rows", len(rows))
)"));

    const auto python = runPython (scriptFile.getFile(), { csvFile.getFile(), jsonFile.getFile() });
    EXPECT_EQ (python.exitCode, 0) << python.output;
    // Four rows means the header plus three result rows, each matching its expected cells.
    EXPECT_TRUE (python.output.contains ("rows 4")) << python.output;
}
