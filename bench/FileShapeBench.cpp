#include "app/TableComponent.h"
#include "gui/VexoLookAndFeel.h"
#include "results/HeaderLayout.h"
#include "results/ResultTableModel.h"
#include "storage/ElementOnlyXml.h"
#include "storage/SafeFileWriter.h"
#include "storage/SettingsFileGuard.h"

#include <benchmark/benchmark.h>

#include <string>
#include <type_traits>

// The worst files the program accepts, each on the path the program takes with it: from start to
// a usable window (load, header restore and sort, first paint) and the saves at close. Each must
// stay within a second up to 16 MB, but for the save of rows holding a time stamp only, which
// grows about 16-fold by design.
namespace
{
constexpr size_t kilobyte = 1024;
constexpr size_t megabyte = 1024 * kilobyte;

std::string repeatedUpTo (size_t size, const std::string& head, const std::string& piece, const std::string& tail)
{
    std::string s = head;
    s.reserve (size + piece.size() + 64);

    while (s.size() + piece.size() + tail.size() <= size)
        s += piece;

    return s + tail;
}

juce::File benchFile (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("tarnwick-bench");
    folder.createDirectory();
    return folder.getChildFile (name);
}

void writeFile (const juce::File& file, const std::string& text)
{
    file.replaceWithData (text.data(), text.size());
}

std::string kibText (size_t bytes) { return std::to_string (bytes / kilobyte) + " KiB"; }

//==============================================================================
const std::string archiveHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Log_Table_Data_Archive>\r\n";
const std::string archiveTail = "</ROWS></Log_Table_Data_Archive>\r\n";

// Every row read holds a time stamp.
const std::string datedRow = "dateTime=\"1970-01-01T00:00:00.000Z\"";

std::string headerSortedBy (int columnId)
{
    return "<TABLE_HEADER state=\"&lt;TABLELAYOUT sortedCol=&quot;" + std::to_string (columnId)
           + "&quot; sortForwards=&quot;1&quot;&gt;&lt;/TABLELAYOUT&gt;\"/>";
}

enum ArchiveShape
{
    oneNoteOfReferences,
    rowsOfEveryField,
    rowsOfTimeStampOnly,
    headerOfManyColumns,
    distinctNamesRefused,
    // Equal digit runs of one length in a text column, the archive stored as sorted by it: two
    // rows of half the file each, or many rows of 4 KiB runs.
    twoDigitRunsOfType,
    twoDigitRunsOfDevice,
    twoDigitRunsOfInput,
    twoDigitRunsOfNotes,
    manyDigitRunsOfType,
    manyDigitRunsOfDevice,
    manyDigitRunsOfInput,
    manyDigitRunsOfNotes,
    numArchiveShapes
};

const char* const archiveShapeNames[] = { "one note of references",
                                          "rows of every field",
                                          "rows of a time stamp only",
                                          "header state of many columns",
                                          "distinct names (refused)",
                                          "two digit runs, sorted by Type",
                                          "two digit runs, sorted by Device",
                                          "two digit runs, sorted by Input",
                                          "two digit runs, sorted by Notes",
                                          "4 KiB digit runs, sorted by Type",
                                          "4 KiB digit runs, sorted by Device",
                                          "4 KiB digit runs, sorted by Input",
                                          "4 KiB digit runs, sorted by Notes" };

struct DigitColumn
{
    int id;
    const char* attribute;
};

const DigitColumn digitColumns[] = { { 2, "deviceTypeName" }, { 3, "deviceName" }, { 5, "activeInput" }, { 31, "notes" } };

std::string digitRunArchive (size_t size, const DigitColumn& column, size_t runLength)
{
    const auto head = archiveHead + headerSortedBy (column.id) + "<ROWS>";
    const auto rowHead = "<ROW " + datedRow + " " + column.attribute + "=\"";
    const auto rowTail = std::string ("\"/>");

    if (runLength == 0)
        runLength = (size - head.size() - archiveTail.size()) / 2 - rowHead.size() - rowTail.size();

    // No leading zero: the framework's natural order compares such runs from the right, again
    // for each digit.
    return repeatedUpTo (size, head, rowHead + std::string (runLength, '7') + rowTail, archiveTail);
}

std::string archiveOfShape (int shape, size_t size)
{
    switch (shape)
    {
        case oneNoteOfReferences:
            return repeatedUpTo (size, archiveHead + "<ROWS><ROW " + datedRow + " notes=\"", "ab&lt;", "\"/></ROWS></Log_Table_Data_Archive>\r\n");
        case rowsOfEveryField:
        {
            VexoResult r;
            r.notes = "a \"note\" <with> & references \xc3\xa9";
            auto row = ResultTableModel::resultToXml (r)->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
            return repeatedUpTo (size, archiveHead + "<ROWS>", row.toStdString(), archiveTail);
        }
        case rowsOfTimeStampOnly:
            return repeatedUpTo (size, archiveHead + "<ROWS>", "<ROW " + datedRow + "/>", archiveTail);
        case headerOfManyColumns:
        {
            std::string s = archiveHead + "<TABLE_HEADER state=\"&lt;TABLELAYOUT sortedCol=&quot;1&quot; sortForwards=&quot;0&quot;&gt;";
            const std::string tail = "&lt;/TABLELAYOUT&gt;\"/><ROWS/></Log_Table_Data_Archive>\r\n";

            for (int id = 1;; ++id)
            {
                const auto column = "&lt;COLUMN id=&quot;" + std::to_string (id) + "&quot; visible=&quot;1&quot; width=&quot;60&quot;/&gt;";

                if (s.size() + column.size() + tail.size() > size)
                    break;

                s += column;
            }

            return s + tail;
        }
        case distinctNamesRefused:
        {
            std::string s = archiveHead + "<ROWS>";

            for (int i = 0;; ++i)
            {
                const auto element = "<n" + std::to_string (i) + "/>";

                if (s.size() + element.size() + archiveTail.size() > size)
                    break;

                s += element;
            }

            return s + archiveTail;
        }
        default:
        {
            const auto twoRuns = shape < manyDigitRunsOfType;
            const auto& column = digitColumns[(shape - twoDigitRunsOfType) % 4];
            return digitRunArchive (size, column, twoRuns ? 0 : 4 * kilobyte);
        }
    }
}

void labelArchive (benchmark::State& state, size_t bytes)
{
    state.SetLabel (archiveShapeNames[state.range (0)] + std::string (", ") + kibText (bytes));
}

// Start: the archive loaded, the header restored and the rows sorted as the header says, as the
// Log tab builds them, and the table laid out in a window of its usual size.
void BM_OpenWorstArchive (benchmark::State& state)
{
    const auto text = archiveOfShape ((int) state.range (0), (size_t) state.range (1));
    const auto file = benchFile ("worst-open.xml");
    writeFile (file, text);

    for (auto _ : state)
    {
        ResultTableModel model (file);
        TableComponent view (&model);
        view.setSize (1600, 900);
        view.updateTable();
        benchmark::DoNotOptimize (model.getNumRows());
        state.counters["rows"] = model.getNumRows();
        state.counters["sortedBy"] = model.getColumnId (model.getSortColumnIndex());
    }

    labelArchive (state, text.size());
}

// The program's look-and-feel as the default while it exists, as the main window sets it: it
// draws the Notes cells.
struct ProgramLookAndFeel
{
    ProgramLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    ~ProgramLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    Gui::VexoLookAndFeel lookAndFeel;
};

// The first paint of the opened table.
void BM_PaintWorstArchive (benchmark::State& state)
{
    const ProgramLookAndFeel lookAndFeel;
    const auto text = archiveOfShape ((int) state.range (0), (size_t) state.range (1));
    const auto file = benchFile ("worst-paint.xml");
    writeFile (file, text);
    double slowest = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        {
            ResultTableModel model (file);
            TableComponent view (&model);
            view.setSize (1600, 900);

            // The framework keeps the layouts of the texts it drew before, for the whole process:
            // texts of their own for each iteration keep this a first paint.
            static int paintNumber = 0;
            ++paintNumber;

            for (int row = 0; row < juce::jmin (100, model.getNumRows()); ++row)
                for (auto cell : { &VexoResult::deviceTypeName, &VexoResult::deviceName, &VexoResult::activeInput, &VexoResult::notes })
                    model.results[row]->*cell += " " + juce::String (paintNumber);

            view.updateTable();
            juce::Image image (juce::Image::RGB, view.getWidth(), view.getHeight(), true);
            state.ResumeTiming();

            const auto start = juce::Time::getMillisecondCounterHiRes();
            juce::Graphics g (image);
            view.paintEntireComponent (g, false);
            const auto milliseconds = juce::Time::getMillisecondCounterHiRes() - start;

            state.PauseTiming();
            slowest = juce::jmax (slowest, milliseconds);
        }
        state.ResumeTiming();
    }

    state.counters["slowestMs"] = slowest;
    labelArchive (state, text.size());
}

// The first save after the start (a measurement, an edit, a header change): every row formatted
// anew.
void BM_SaveWorstArchive (benchmark::State& state)
{
    const auto text = archiveOfShape ((int) state.range (0), (size_t) state.range (1));
    const auto file = benchFile ("worst-save.xml");
    writeFile (file, text);
    juce::int64 savedSize = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        {
            writeFile (file, text);
            ResultTableModel model (file);
            state.ResumeTiming();

            if (model.saveArchive().failed())
                state.SkipWithError ("the archive was not saved");

            state.PauseTiming();
        }
        savedSize = file.getSize();
        state.ResumeTiming();
    }

    state.SetLabel (archiveShapeNames[state.range (0)] + std::string (", ") + kibText (text.size()) + " saved as "
                    + kibText ((size_t) savedSize));
}

void everyArchiveShape (benchmark::internal::Benchmark* b)
{
    for (int shape = 0; shape < numArchiveShapes; ++shape)
        b->Args ({ shape, (juce::int64) (16 * megabyte) });
}

// The quadratic comparison shows already at small sizes: these run on the old code too, where the
// 16 MB digit runs would take hours to open or paint; there run
// --benchmark_filter='(Open|Paint)WorstArchive/[0-4]/|OpenWorstArchive/.*/16384$|SaveWorstArchive|WorstSettings'.
void digitRunsSmall (benchmark::internal::Benchmark* b)
{
    for (int shape = twoDigitRunsOfType; shape < numArchiveShapes; ++shape)
        b->Args ({ shape, (juce::int64) (16 * kilobyte) });
}

//==============================================================================
// Settings at the guard's bounds: as many values as it allows, each text with as many references
// as it allows, the whole file as long as it allows (16 MB where the guard sets no size).
constexpr int maximumValues = 64;
constexpr int maximumReferencesPerText = 16;

template <typename Guard, typename = void>
struct SettingsSizeBound
{
    static constexpr size_t value = 16 * megabyte;
};

template <typename Guard>
struct SettingsSizeBound<Guard, std::void_t<decltype (Guard::maximumFileSize)>>
{
    static constexpr size_t value = (size_t) Guard::maximumFileSize;
};

constexpr size_t maximumSettingsSize = SettingsSizeBound<SettingsFileGuard>::value;

enum SettingsShape
{
    longTexts,
    elementsOfManyAttributes,
    longNamesOfOnePrefix,
    numSettingsShapes
};

const char* const settingsShapeNames[] = { "long texts of references", "texts of an element of many attributes", "long names of one prefix" };

const std::string applicationValue = "<VALUE name=\"Application\"><Application WindowWidth=\"900\" WindowHeight=\"700\" "
                                     "WindowFullScreen=\"0\" DesktopScaleFactor=\"1.0\"/></VALUE>";

std::string textOfReferences (size_t length)
{
    // Ampersands: a text holding a '<' that is no element is forgotten at the start.
    std::string text;

    for (int r = 0; r < maximumReferencesPerText; ++r)
        text += "&amp;";

    return text + std::string (length > text.size() ? length - text.size() : 0, 'x');
}

std::string textOfAnElement (size_t length)
{
    // An element in single quotes needs one reference only, for its opening bracket.
    std::string text = "&lt;e";

    for (int i = 0; text.size() + 16 < length; ++i)
        text += " a" + std::to_string (i) + "='" + std::to_string (i % 10) + "'";

    return text + "/>";
}

std::string textOfShape (int shape, size_t length)
{
    if (shape == longTexts)
        return textOfReferences (length);

    if (shape == elementsOfManyAttributes)
        return textOfAnElement (length);

    return "x";
}

std::string settingsOfShape (int shape, size_t length)
{
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<PROPERTIES>";

    for (int i = 0; i < maximumValues - 1; ++i)
    {
        // Names that differ in their last characters only, each compared with those before it.
        const auto index = std::to_string (100 + i);
        const auto name = shape == longNamesOfOnePrefix ? textOfReferences (length) + index : "v" + index;
        s += "<VALUE name=\"" + name + "\" val=\"" + textOfShape (shape, length) + "\"/>";
    }

    return s + applicationValue + "</PROPERTIES>\r\n";
}

// The longest values that the guard accepts within the size bound: found by halving, so that a
// tighter bound on a value's text is picked up as it comes.
std::string worstSettings (int shape)
{
    size_t accepted = 0, refused = maximumSettingsSize / (maximumValues - 1);

    while (refused - accepted > 1)
    {
        const auto length = (accepted + refused) / 2;
        const auto text = settingsOfShape (shape, length);

        if (text.size() <= maximumSettingsSize && SettingsFileGuard::isReadable (juce::String::fromUTF8 (text.data(), (int) text.size())))
            accepted = length;
        else
            refused = length;
    }

    return settingsOfShape (shape, accepted);
}

juce::PropertiesFile::Options settingsOptions()
{
    // As the application sets them.
    juce::PropertiesFile::Options options;
    options.applicationName = "Tarnwick";
    options.filenameSuffix = ".settings";
    options.folderName = benchFile ("settings").getFullPathName();
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = true;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

bool settingsFileStayed (benchmark::State& state, const juce::File& file)
{
    if (file.existsAsFile())
        return true;

    state.SkipWithError ("the guard refused the settings");
    return false;
}

// Start: the guard's check, the framework's load with its write-back of each stored element, the
// unsafe values forgotten, and the window's element read.
void BM_OpenWorstSettings (benchmark::State& state)
{
    const auto text = worstSettings ((int) state.range (0));
    const auto options = settingsOptions();
    const auto file = options.getDefaultFile();
    file.getParentDirectory().createDirectory();
    writeFile (file, text);

    for (auto _ : state)
    {
        if (! SettingsFileGuard::moveAsideUnsafeFiles (options) || ! settingsFileStayed (state, file))
            break;

        juce::PropertiesFile settings (options);
        SettingsFileGuard::forgetUnsafeValues (settings);
        benchmark::DoNotOptimize (settings.getXmlValue ("Application"));
    }

    state.SetLabel (settingsShapeNames[state.range (0)] + std::string (", ") + kibText (text.size()));
}

// Close: the window's element stored and the file saved as the main window saves it.
void BM_SaveWorstSettingsAtClose (benchmark::State& state)
{
    const auto text = worstSettings ((int) state.range (0));
    const auto options = settingsOptions();
    const auto file = options.getDefaultFile();
    file.getParentDirectory().createDirectory();
    juce::int64 savedSize = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        writeFile (file, text);

        if (! SettingsFileGuard::moveAsideUnsafeFiles (options) || ! settingsFileStayed (state, file))
            break;

        {
            juce::PropertiesFile settings (options);
            SettingsFileGuard::forgetUnsafeValues (settings);
            auto window = settings.getXmlValue ("Application");
            window->setAttribute ("WindowWidth", 901);
            state.ResumeTiming();

            settings.setValue ("Application", window.get());

            if (SafeFileWriter::saveIfNeeded (settings).failed())
                state.SkipWithError ("the settings were not saved");

            state.PauseTiming();
        }

        savedSize = file.getSize();
        // The next start must take the file back.
        state.counters["savedReadable"] = SettingsFileGuard::isReadable (ElementOnlyXml::loadFileText (file)) ? 1 : 0;
        state.ResumeTiming();
    }

    state.SetLabel (settingsShapeNames[state.range (0)] + std::string (", ") + kibText (text.size()) + " saved as "
                    + kibText ((size_t) savedSize));
}
} // namespace

BENCHMARK (BM_OpenWorstArchive)->Apply (everyArchiveShape)->Apply (digitRunsSmall)->Unit (benchmark::kMillisecond);
// Each of these opens the file again untimed for every iteration: a few are enough.
BENCHMARK (BM_PaintWorstArchive)->Apply (everyArchiveShape)->Iterations (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SaveWorstArchive)->Apply (everyArchiveShape)->Iterations (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_OpenWorstSettings)->DenseRange (0, numSettingsShapes - 1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SaveWorstSettingsAtClose)->DenseRange (0, numSettingsShapes - 1)->Iterations (4)->Unit (benchmark::kMillisecond);
