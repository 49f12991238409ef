/*
 * Holds the results table's rows, its column definitions and the archive that stores both. Each
 * column pairs a formatter with an ordering, built from a pointer to a VexoResult member. The
 * constructor builds the columns, clears copies left by interrupted saves, and then loads the
 * archive file or creates it. addResult, removeRow, clearRows and setCellText each end with a full
 * save; addResult re-sorts by the remembered column before saving. Table cells and CSV lines come
 * from the same formatters, with the CSV form quoting text fields. Failed saves go to
 * onArchiveSaveFailed and are tried again at the next save, and at destruction if the last one
 * failed.
 */
#include "ResultTableModel.h"

#include "results/IsoTimeStamp.h"
#include "results/NaturalTextOrder.h"
#include "results/ResultSums.h"
#include "storage/SafeFileWriter.h"

#include <algorithm>

namespace
{
//==============================================================================
// Column building blocks. Every function object is stateless apart from the member pointer
// it reads.
using Record = VexoResult;

// The same text is used in cells and in CSV; flags are never quoted.
juce::String boolText (bool value) { return value ? "True" : "False"; }

// Passes forCsv on to quoteForCsv, so one formatter gives the raw text for a cell and a quoted
// field for a CSV line.
ColumnDefinition::Formatter textColumn (juce::String Record::*field)
{
    return [field] (const Record* r, bool forCsv)
    { return ResultTableModel::quoteForCsv (r->*field, forCsv); };
}

// Uses NaturalTextOrder, so numbers inside names compare by value and letter case is ignored.
ColumnDefinition::LessThan naturalOrder (juce::String Record::*field)
{
    return [field] (const Record* a, const Record* b)
    { return NaturalTextOrder::lessThan (a->*field, b->*field); };
}

// Number columns ignore forCsv and are never quoted.
ColumnDefinition::Formatter intColumn (int Record::*field)
{
    return [field] (const Record* r, bool)
    { return juce::String (r->*field); };
}

// Uses the field type's own operator<. For a float field a NaN compares false both ways, which
// sort tolerates through stable_sort.
template <typename Value>
ColumnDefinition::LessThan plainOrder (Value Record::*field)
{
    return [field] (const Record* a, const Record* b)
    { return a->*field < b->*field; };
}

// Shows one decimal place, so -3.46 becomes "-3.5".
ColumnDefinition::Formatter floatColumn (float Record::*field)
{
    return [field] (const Record* r, bool)
    { return juce::String ((double) (r->*field), 1); };
}

ColumnDefinition::Formatter flagColumn (bool Record::*field)
{
    return [field] (const Record* r, bool)
    { return boolText (r->*field); };
}

// Puts false before true. Two equal flags compare equal in either direction, so a stable sort
// keeps their rows in place.
ColumnDefinition::LessThan flagOrder (bool Record::*field)
{
    return [field] (const Record* a, const Record* b)
    { return ! (a->*field) && (b->*field); };
}

// Text literals are read as UTF-8. The setter is not assigned here; only the notes column gets one
// afterwards.
ColumnDefinition makeColumn (int id,
                             const char* name,
                             const char* shortName,
                             const char* description,
                             int width,
                             bool shown,
                             bool sortable,
                             ColumnDefinition::Formatter formatter,
                             ColumnDefinition::LessThan lessThan)
{
    ColumnDefinition c;
    c.id = id;
    c.name = juce::CharPointer_UTF8 (name);
    c.shortName = juce::CharPointer_UTF8 (shortName);
    c.description = juce::CharPointer_UTF8 (description);
    c.defaultWidth = width;
    c.visibleByDefault = shown;
    c.sortable = sortable;
    c.formatter = std::move (formatter);
    c.lessThan = std::move (lessThan);
    return c;
}

} // namespace

//==============================================================================
ResultTableModel::ResultTableModel()
    : ResultTableModel (getDefaultArchiveFile())
{
}

ResultTableModel::ResultTableModel (const juce::File& archiveLocation)
    : archive (archiveLocation)
{
    buildColumns();
    // Columns are built before the archive is opened.
    openArchive();
}

ResultTableModel::~ResultTableModel()
{
    // Rows measured while the saves failed are otherwise lost at exit. Whoever is told of
    // failures may be gone by now.
    if (archive.lastSaveFailed())
        archive.save (headerState, results);
}

// Fixed subfolder and file name under the user's application-data folder; the same file is read
// and rewritten on every run.
juce::File ResultTableModel::getDefaultArchiveFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Tarnwick")
        .getChildFile ("Log table data archive.xml");
}

void ResultTableModel::openArchive()
{
    const auto& archiveFile = archive.getFile();

    // Nothing else removes the temporary copies of saves cut short (the program killed halfway).
    SafeFileWriter::removeLeftOverCopies (archiveFile);

    // An empty path or a missing file never reaches loadArchive. File::create makes the file
    // empty, along with any missing parent folders.
    if (archiveFile.getFullPathName().isNotEmpty() && archiveFile.exists())
        loadArchive();
    else
        archiveFile.create();
}

//==============================================================================
void ResultTableModel::buildColumns()
{
    // buildColumns is public, so clearing first makes a second call rebuild the list instead of
    // appending duplicate columns.
    columns.clear();

    using R = VexoResult;
    // Named constants for the shown and sortable arguments of makeColumn.
    constexpr bool yes = true, no = false;

    // Displays local time through IsoTimeStamp's checked breakdown. The column sorts on the raw
    // milliseconds, so the order follows the instant, not the text.
    auto dateTimeText = [] (const R* r, bool forCsv)
    {
        return quoteForCsv (IsoTimeStamp::toDisplayText (r->dateTime), forCsv);
    };

    auto typeText = [] (const R* r, bool forCsv)
    { return quoteForCsv (measurementTypeName (r->measurementType), forCsv); };
    // Sorts by the rank measurementTypeSortRank gives, not by the displayed name.
    auto typeOrder = [] (const R* a, const R* b)
    { return measurementTypeSortRank (a->measurementType) < measurementTypeSortRank (b->measurementType); };

    // Reported VEXO is input plus output latency, wrapped to int; for example, 64 + 128 shows
    // "192".
    auto reportedText = [] (const R* r, bool)
    { return juce::String (ResultSums::reportedLatency (*r)); };
    auto reportedOrder = [] (const R* a, const R* b)
    { return ResultSums::reportedLatency (*a) < ResultSums::reportedLatency (*b); };

    // Invalid rows show N/A, quoted in CSV like text. The column still sorts by latencySamples, so
    // those rows take their place by the stored count.
    auto measuredText = [] (const R* r, bool forCsv)
    { return r->validMeasurement ? juce::String (r->latencySamples) : quoteForCsv ("N/A", forCsv); };

    auto measuredMsText = [] (const R* r, bool forCsv)
    {
        if (! r->validMeasurement)
            return quoteForCsv ("N/A", forCsv);

        // Samples times 1000 over the rate, to three decimals: 480 samples at 48000 Hz gives
        // "10.000".
        return juce::String ((double) r->latencySamples * 1000.0 / r->sampleRateHz, 3);
    };
    // Leaves out the factor of 1000, which does not change the order. It ignores validMeasurement,
    // like the samples column.
    auto measuredMsOrder = [] (const R* a, const R* b)
    { return (double) a->latencySamples / a->sampleRateHz < (double) b->latencySamples / b->sampleRateHz; };

    auto numIoText = [] (const R* r, bool)
    { return juce::String (ResultSums::channelCount (*r)); };
    auto numIoOrder = [] (const R* a, const R* b)
    { return ResultSums::channelCount (*a) < ResultSums::channelCount (*b); };

    // Shared description tails. s joins a prefix to one of them, so s ("Safety offset", osxIn)
    // reads "Safety offset reported by CoreAudio for the input ...".
    const auto osxIn = " reported by CoreAudio for the input (in samples) - this is just one sub-component of the overall input latency";
    const auto osxOut = " reported by CoreAudio for the output (in samples) - this is just one sub-component of the overall output latency";
    const auto s = [] (const char* a, const char* b)
    { return juce::String (a) + b; };

    // Moves each definition into columns; a column's index is its position in this sequence of
    // calls.
    auto add = [this] (ColumnDefinition c)
    { columns.add (std::move (c)); };

    // Ids are the keys getCellText and setCellText take, while indexes follow definition order.
    // Ids do not match indexes: id 29 sits at index 10, after ids 1 to 10.
    add (makeColumn (1, "Date/Time", "Date/Time", "Date/Time", 121, yes, yes, dateTimeText, plainOrder (&R::dateTime)));
    add (makeColumn (2, "Type", "Type", "Audio device type", 101, yes, yes, textColumn (&R::deviceTypeName), naturalOrder (&R::deviceTypeName)));
    add (makeColumn (3, "Device", "Device", "Audio device name", 135, yes, yes, textColumn (&R::deviceName), naturalOrder (&R::deviceName)));
    add (makeColumn (4, "Measurement Type", "Meas Type", "Type of measurement", 58, no, yes, typeText, typeOrder));
    add (makeColumn (5, "Input Channel", "Inp Ch", "Active input channel", 35, no, yes, textColumn (&R::activeInput), naturalOrder (&R::activeInput)));
    add (makeColumn (
        6, "Sample Rate", "SR", "Sample rate (Hz)", 50, yes, yes, [] (const R* r, bool)
        { return juce::String (r->sampleRateHz, 0); },
        plainOrder (&R::sampleRateHz)));
    add (makeColumn (7, "Bit Depth", "Bits", "Bit depth", 20, no, yes, intColumn (&R::bitDepth), plainOrder (&R::bitDepth)));
    add (makeColumn (8, "Buffer Size", "Buffer", "Buffer size (in samples)", 50, yes, yes, intColumn (&R::bufferSizeSamples), plainOrder (&R::bufferSizeSamples)));
    add (makeColumn (9, "Reported Input Latency", "Rep In Lat", "Reported input latency (in samples)", 53, no, yes, intColumn (&R::deviceInputLatencySamples), plainOrder (&R::deviceInputLatencySamples)));
    add (makeColumn (10, "Reported Output Latency", "Rep Out Lat", "Reported output latency (in samples)", 63, no, yes, intColumn (&R::deviceOutputLatencySamples), plainOrder (&R::deviceOutputLatencySamples)));

    // Builds CoreAudio columns, all hidden by default and sortable. The description is a
    // juce::String made with s, so it is assigned after makeColumn, which takes only literals.
    auto addCoreAudio = [&] (int id, const char* name, const char* shortName, juce::String description, int width, int R::*field)
    {
        auto c = makeColumn (id, name, shortName, "", width, no, yes, intColumn (field), plainOrder (field));
        c.description = description;
        add (std::move (c));
    };

    addCoreAudio (29, "CoreAudio Input Device Latency", "OSX In Dev Lat", "Device latency reported by CoreAudio for the input excluding the buffer size (in samples) - this is just one sub-component of the overall input latency", 71, &R::coreAudioDeviceInputLatency);
    addCoreAudio (30, "CoreAudio Output Device Latency", "OSX Out Dev Lat", "Device latency reported by CoreAudio for the output excluding the buffer size (in samples) - this is just one sub-component of the overall output latency", 81, &R::coreAudioDeviceOutputLatency);
    addCoreAudio (13, "CoreAudio Input Safety Offset", "OSX In Safety", s ("Safety offset", osxIn), 81, &R::coreAudioInputSafetyOffset);
    addCoreAudio (14, "CoreAudio Output Safety Offset", "OSX Out Safety", s ("Safety offset", osxOut), 81, &R::coreAudioOutputSafetyOffset);
    addCoreAudio (35, "CoreAudio Input Buffer Frame Size", "OSX In Buf", s ("Buffer frame size", osxIn), 81, &R::coreAudioInputBufferFrameSize);
    addCoreAudio (36, "CoreAudio Output Buffer Frame Size", "OSX Out Buf", s ("Buffer frame size", osxOut), 91, &R::coreAudioOutputBufferFrameSize);
    addCoreAudio (15, "CoreAudio Input Stream Latency", "OSX In StrmLat", s ("Stream latency", osxIn), 81, &R::coreAudioInputStreamLatency);
    addCoreAudio (16, "CoreAudio Output Stream Latency", "OSX Out StrmLat", s ("Stream latency", osxOut), 91, &R::coreAudioOutputStreamLatency);

    add (makeColumn (17, "Reported VEXO", "Rep VEXO", "Reported VEXO (in samples)", 50, yes, yes, reportedText, reportedOrder));
    // Shows N/A for invalid rows but orders by the stored sample count.
    add (makeColumn (18, "Measured VEXO", "Meas VEXO", "Measured VEXO (in samples)", 57, yes, yes, measuredText, plainOrder (&R::latencySamples)));
    add (makeColumn (19, "Measured VEXO (ms)", "Meas VEXO (ms)", "Measured VEXO (in milliseconds)", 81, yes, yes, measuredMsText, measuredMsOrder));
    add (makeColumn (20, "Return Level", "Return", "Return level (dB)", 50, yes, yes, floatColumn (&R::returnLevelDb), plainOrder (&R::returnLevelDb)));
    add (makeColumn (21, "Noise Floor", "Noise", "Noise floor (dB)", 50, yes, yes, floatColumn (&R::noiseFloorDb), plainOrder (&R::noiseFloorDb)));
    add (makeColumn (22, "Correlation Factor", "Correlation", "This factor indicates how well the returned signal matches the test signal at the measured VEXO offset", 65, yes, yes, floatColumn (&R::correlationFactor), plainOrder (&R::correlationFactor)));
    add (makeColumn (23, "Valid", "Valid", "Valid measurement", 50, yes, yes, flagColumn (&R::validMeasurement), flagOrder (&R::validMeasurement)));
    add (makeColumn (32, "Device Restarted", "Device Restarted", "Device restarted during measurement (perhaps due to a change in device settings)", 50, yes, yes, flagColumn (&R::deviceRestarted), flagOrder (&R::deviceRestarted)));
    add (makeColumn (33, "Device Stopped", "Device Stopped", "Device stopped during measurement (perhaps due to a change in device settings)", 50, yes, yes, flagColumn (&R::deviceStopped), flagOrder (&R::deviceStopped)));
    add (makeColumn (34, "Device Error", "Device Error", "Device error occurred during measurement", 50, yes, yes, flagColumn (&R::deviceError), flagOrder (&R::deviceError)));
    add (makeColumn (24, "Suspect Result", "Suspect", "Suspect result (too different from reported VEXO)", 50, yes, yes, flagColumn (&R::suspectResult), flagOrder (&R::suspectResult)));
    add (makeColumn (25, "Audio Glitch", "Glitch", "Buffer under/overrun detected", 50, yes, yes, flagColumn (&R::xRunOccurred), flagOrder (&R::xRunOccurred)));
    add (makeColumn (26, "Num Inputs", "Num Ins", "Number of active inputs", 46, no, yes, intColumn (&R::numInputs), plainOrder (&R::numInputs)));
    add (makeColumn (27, "Num Outputs", "Num Outs", "Number of active outputs", 56, no, yes, intColumn (&R::numOutputs), plainOrder (&R::numOutputs)));
    add (makeColumn (28, "Num I/O", "Num I/O", "Number of active inputs & outputs", 46, no, yes, numIoText, numIoOrder));

    // The only column with a setter, and the only one not sortable. sort() returns early for its
    // index even though an ordering is supplied.
    auto notes = makeColumn (31, "Notes", "Notes", "User notes/comments (double-click to edit)", 200, yes, no, textColumn (&R::notes), naturalOrder (&R::notes));
    notes.setter = [] (R* r, const juce::String& text)
    { r->notes = text; };
    add (std::move (notes));
}

//==============================================================================
void ResultTableModel::addResult (const VexoResult& result)
{
    // The row is stored as an owned copy. It is re-sorted by the remembered column before saving,
    // so the archive keeps display order. Because stable_sort is used, the new row stays after
    // rows that compare equal to it.
    results.add (new VexoResult (result));
    sort (sortColumnIndex, sortForwards);
    saveArchive();
}

void ResultTableModel::removeRow (int row)
{
    // An index outside the rows removes nothing, but the save below still runs, which also retries
    // an earlier failed save.
    if (juce::isPositiveAndBelow (row, results.size()))
        results.remove (row);

    saveArchive();
}

void ResultTableModel::clearRows()
{
    // Deletes the owned results as well as emptying the array.
    results.clear (true);
    saveArchive();
}

//==============================================================================
const ColumnDefinition* ResultTableModel::findColumn (int columnIndex) const
{
    // Gives nullptr for any index outside the list, including the -1 that indexOfColumnId returns
    // for an unknown id.
    return juce::isPositiveAndBelow (columnIndex, columns.size()) ? &columns.getReference (columnIndex) : nullptr;
}

// Linear search returning the first column with this id, or -1.
int ResultTableModel::indexOfColumnId (int columnId) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.getReference (i).id == columnId)
            return i;

    return -1;
}

// juce::Array's operator[] returns a copy, so each of these getters copies a whole definition,
// function objects included.
int ResultTableModel::getColumnId (int columnIndex) const { return columns[columnIndex].id; }
juce::String ResultTableModel::getColumnShortName (int columnIndex) const { return columns[columnIndex].shortName; }
juce::String ResultTableModel::getColumnDescription (int columnIndex) const { return columns[columnIndex].description; }
int ResultTableModel::getColumnDefaultWidth (int columnIndex) const { return columns[columnIndex].defaultWidth; }
bool ResultTableModel::isColumnVisibleByDefault (int columnIndex) const { return columns[columnIndex].visibleByDefault; }
bool ResultTableModel::isColumnSortable (int columnIndex) const { return columns[columnIndex].sortable; }

//==============================================================================
juce::String ResultTableModel::getCellTextAt (int row, int columnIndex) const
{
    // OwnedArray gives nullptr for a row outside the table, which leads to the empty text below.
    auto* record = results[row];
    auto* column = findColumn (columnIndex);

    if (record == nullptr || column == nullptr || ! column->formatter)
        return {};

    // false gives the cell form: text fields unquoted.
    return column->formatter (record, false);
}

juce::String ResultTableModel::getCellText (int row, int columnId) const
{
    // An unknown id maps to -1 and so to an empty text.
    return getCellTextAt (row, indexOfColumnId (columnId));
}

void ResultTableModel::setCellText (int row, int columnId, const juce::String& text)
{
    // Only the notes column has a setter; any other id, or a row outside the table, changes
    // nothing, but the save still runs.
    auto* column = findColumn (indexOfColumnId (columnId));

    if (auto* record = results[row]; record != nullptr && column != nullptr && column->setter)
        column->setter (record, text);

    saveArchive();
}

void ResultTableModel::sort (int columnIndex, bool forwards)
{
    auto* column = findColumn (columnIndex);

    // A stored layout may name any column; only the header's sortable ones order the rows.
    if (column == nullptr || ! column->sortable)
        return;

    // The column is remembered before the early return below, so a sort asked for on an empty
    // table still orders rows added later.
    sortColumnIndex = columnIndex;
    sortForwards = forwards;

    // Fewer than two rows, or a column with no ordering, leaves the row order untouched.
    if (results.size() < 2 || ! column->lessThan)
        return;

    // A merge sort stays within the array even when a comparator is not a strict weak order
    // (a NaN level read from a hand-edited archive), and keeps equal rows in place.
    std::stable_sort (results.begin(), results.end(), ColumnComparator (forwards, column->lessThan));
}

//==============================================================================
juce::String ResultTableModel::quoteForCsv (const juce::String& text, bool forCsv)
{
    // Table cells are shown as written. For CSV, He said "hi" becomes "He said ""hi""" with
    // surrounding quotes.
    if (! forCsv)
        return text;

    // Embedded quotes are doubled so that every reader gets the text back as written.
    return "\"" + text.replace ("\"", "\"\"") + "\"";
}

// Every column, shown or hidden, gets a field in definition order, under its full name. The quotes
// are added directly because no name built here contains one.
juce::String ResultTableModel::csvHeaderLine() const
{
    juce::StringArray names;

    for (auto& c : columns)
        names.add ("\"" + c.name + "\"");

    return names.joinIntoString (", ");
}

juce::String ResultTableModel::csvRowLine (const VexoResult* result) const
{
    juce::StringArray fields;

    // A null result or a column without a formatter gives an empty field, so each row keeps the
    // header's field count.
    for (auto& c : columns)
        fields.add (c.formatter && result != nullptr ? c.formatter (result, true) : juce::String());

    return fields.joinIntoString (", ");
}

juce::String ResultTableModel::toCsv() const
{
    // The header is written even when there are no rows. Rows follow in display order, each after
    // a newline, with no trailing newline.
    juce::MemoryOutputStream out;
    out << csvHeaderLine();

    for (auto* r : results)
        out << "\n"
            << csvRowLine (r);

    return out.toUTF8();
}

//==============================================================================
std::unique_ptr<juce::XmlElement> ResultTableModel::resultToXml (const VexoResult& result)
{
    // Delegates to ResultsArchive, so exported XML matches what the archive stores.
    return ResultsArchive::rowToXml (result);
}

std::unique_ptr<VexoResult> ResultTableModel::resultFromXml (const juce::XmlElement& element)
{
    return ResultsArchive::rowFromXml (element);
}

void ResultTableModel::loadArchive()
{
    // Rows arrive in the order the archive holds them; no sort is applied here.
    archive.load (headerState, results);
}

juce::Result ResultTableModel::saveArchive()
{
    // The result is returned whether or not anyone is listening for failures.
    auto result = archive.save (headerState, results);

    // The callback is optional; with none set, a failure is only returned.
    if (result.failed() && onArchiveSaveFailed != nullptr)
        onArchiveSaveFailed (result.getErrorMessage());

    return result;
}
