#include "results/HeaderLayout.h"
#include "results/ResultTableModel.h"
#include "storage/ElementOnlyXml.h"
#include "storage/SettingsFileGuard.h"

#include <benchmark/benchmark.h>

#include <string>

// The worst files of 16 MB that the guards let through (and the worst they refuse), each on the
// path the program takes with it: every one must load in well under a second.
namespace
{
constexpr size_t sixteenMegabytes = 16 * 1024 * 1024;

std::string repeatedUpTo (const std::string& head, const std::string& piece, const std::string& tail)
{
    std::string s = head;
    s.reserve (sixteenMegabytes + 64);

    while (s.size() + piece.size() + tail.size() <= sixteenMegabytes)
        s += piece;

    return s + tail;
}

const std::string archiveHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Log_Table_Data_Archive>\r\n";

enum Shape
{
    referencesInOneValue,
    fullRows,
    emptyRows,
    longHeaderState,
    distinctNames,
    numShapes
};

const char* const shapeNames[] = { "one note of references", "rows of every field", "rows of a time stamp only",
                                   "header state of many columns", "distinct names (refused)" };

std::string archiveOfShape (int shape)
{
    switch (shape)
    {
        case referencesInOneValue:
            return repeatedUpTo (archiveHead + "<ROWS><ROW notes=\"", "ab&lt;", "\"/></ROWS></Log_Table_Data_Archive>\r\n");
        case fullRows:
        {
            VexoResult r;
            r.notes = "a \"note\" <with> & references \xc3\xa9";
            auto row = ResultTableModel::resultToXml (r)->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
            return repeatedUpTo (archiveHead + "<ROWS>", row.toStdString(), "</ROWS></Log_Table_Data_Archive>\r\n");
        }
        case emptyRows:
            return repeatedUpTo (archiveHead + "<ROWS>", "<ROW dateTime=\"1970-01-01T00:00:00.000Z\"/>", "</ROWS></Log_Table_Data_Archive>\r\n");
        case longHeaderState:
        {
            std::string s = archiveHead + "<TABLE_HEADER state=\"&lt;TABLELAYOUT sortedCol=&quot;1&quot; sortForwards=&quot;0&quot;&gt;";

            for (int id = 1; s.size() < sixteenMegabytes - 200; ++id)
                s += "&lt;COLUMN id=&quot;" + std::to_string (id) + "&quot; visible=&quot;1&quot; width=&quot;60&quot;/&gt;";

            return s + "&lt;/TABLELAYOUT&gt;\"/><ROWS/></Log_Table_Data_Archive>\r\n";
        }
        default:
        {
            std::string s = archiveHead + "<ROWS>";

            for (int i = 0; s.size() < sixteenMegabytes - 64; ++i)
                s += "<n" + std::to_string (i) + "/>";

            return s + "</ROWS></Log_Table_Data_Archive>\r\n";
        }
    }
}

juce::File benchFile (const char* name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("tarnwick-bench");
    folder.createDirectory();
    return folder.getChildFile (name);
}

// The archive's whole load, and for a stored layout what restoring it parses.
void BM_LoadWorstArchive (benchmark::State& state)
{
    const auto text = archiveOfShape ((int) state.range (0));
    const auto file = benchFile ("worst.xml");
    file.replaceWithData (text.data(), text.size());

    for (auto _ : state)
    {
        ResultsArchive archive (file);
        juce::String header;
        juce::OwnedArray<VexoResult> rows;
        archive.load (header, rows);

        if (auto layout = HeaderLayout::fromString (header))
            benchmark::DoNotOptimize (juce::parseXMLIfTagMatches (layout->toString(), "TABLELAYOUT"));

        benchmark::DoNotOptimize (rows.size());
    }

    state.SetLabel (juce::String (shapeNames[state.range (0)]).toStdString() + ", " + std::to_string (text.size() / 1024) + " KiB");
}

// Settings: the guard's check, then the framework's own load with its write-back of the stored
// element. The worst accepted: as many values as allowed, each a long text with as many
// references as allowed.
void BM_LoadWorstSettings (benchmark::State& state)
{
    std::string values;
    const auto valueLength = sixteenMegabytes / 64 - 100;

    for (int i = 0; i < 63; ++i)
    {
        std::string text;

        for (int r = 0; r < 16; ++r)
            text += "&lt;";

        text += std::string (valueLength - text.size(), 'x');
        values += "<VALUE name=\"v" + std::to_string (i) + "\" val=\"" + text + "\"/>";
    }

    values += "<VALUE name=\"Application\"><Application WindowWidth=\"900\" WindowHeight=\"700\" WindowFullScreen=\"0\" DesktopScaleFactor=\"1.0\"/></VALUE>";
    const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<PROPERTIES>" + values + "</PROPERTIES>\r\n";

    juce::PropertiesFile::Options options;
    options.applicationName = "Tarnwick";
    options.filenameSuffix = ".settings";
    options.folderName = benchFile ("settings").getFullPathName();
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.doNotSave = true;
    options.getDefaultFile().getParentDirectory().createDirectory();
    options.getDefaultFile().replaceWithData (text.data(), text.size());

    for (auto _ : state)
    {
        if (! SettingsFileGuard::isReadable (ElementOnlyXml::loadFileText (options.getDefaultFile())))
        {
            state.SkipWithError ("the guard refused the settings");
            break;
        }

        juce::PropertiesFile settings (options);
        benchmark::DoNotOptimize (settings.getXmlValue ("Application"));
    }

    state.SetLabel (std::to_string (text.size() / 1024) + " KiB");
}
} // namespace

BENCHMARK (BM_LoadWorstArchive)->DenseRange (0, numShapes - 1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LoadWorstSettings)->Unit (benchmark::kMillisecond);
