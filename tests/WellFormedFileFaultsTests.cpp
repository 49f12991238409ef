#include "app/MainAppWindow.h"
#include "app/TableComponent.h"
#include "app/TarnwickApplication.h"
#include "results/ResultTableModel.h"
#include "support/ChildTestRun.h"
#include "support/SampleResults.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Plain, well-formed XML that the program nevertheless mishandled past the parse: crashes in the
// framework's write-back of stored elements, roots it never finds, foreign files replaced without
// a copy, rows made of any element, parses that take minutes, numbers and widths that overflow.
// The rule: only files of the program's own shape are read; any other is kept as its
// "(unreadable)" copy, and the run goes on without it.
namespace
{
// Far beyond what a linear read of the largest text here takes, even under the sanitizers; far
// below the minutes the framework's parser spent on these texts.
constexpr int childTimeLimitMs = 60000;

std::string repeated (const char* piece, int times)
{
    return juce::String::repeatedString (piece, times).toStdString();
}

std::string distinctNames (int count)
{
    std::string s;

    for (int i = 0; i < count; ++i)
        s += "<n" + std::to_string (i) + "/>";

    return s;
}

std::string archive (const std::string& header, const std::string& rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Log_Table_Data_Archive>\r\n" + header + "<ROWS>" + rows
           + "</ROWS></Log_Table_Data_Archive>\r\n";
}

std::string settings (const std::string& prolog, const std::string& values)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + prolog + "<PROPERTIES>" + values + "</PROPERTIES>\r\n";
}

// An element as a value's text, its attributes single-quoted and named in descending order.
std::string manyAttributeNames (int count)
{
    std::string s = "&lt;x";

    for (int i = count; --i >= 0;)
        s += " a" + std::to_string (i) + "='1'";

    return s + "/&gt;";
}

// Values whose names share all but their last characters.
std::string longNamesOfOnePrefix (int count, size_t length)
{
    std::string s;

    for (int i = 0; i < count; ++i)
        s += "<VALUE name=\"" + std::string (length - 2, 'n') + std::to_string (10 + i) + "\" val=\"t\"/>";

    return s;
}

// A layout of the framework's shape with every column 2,000,000,000 pixels wide, as a state
// attribute.
std::string headerOfHugeWidths()
{
    std::string layout = "&lt;TABLELAYOUT sortedCol=&quot;1&quot; sortForwards=&quot;0&quot;&gt;";

    for (int id = 1; id <= 34; ++id)
        layout += "&lt;COLUMN id=&quot;" + std::to_string (id) + "&quot; visible=&quot;1&quot; width=&quot;2000000000&quot;/&gt;";

    return "<TABLE_HEADER state=\"" + layout + "&lt;/TABLELAYOUT&gt;\"/>";
}

// A layout of many columns, 10 MB long once escaped.
std::string longHeader()
{
    std::string layout = "&lt;TABLELAYOUT sortedCol=&quot;1&quot; sortForwards=&quot;0&quot;&gt;";

    for (int id = 1; layout.size() < 10'000'000; ++id)
        layout += "&lt;COLUMN id=&quot;" + std::to_string (id) + "&quot; visible=&quot;1&quot; width=&quot;60&quot;/&gt;";

    return "<TABLE_HEADER state=\"" + layout + "&lt;/TABLELAYOUT&gt;\"/>";
}

enum class Target
{
    archive,
    settings
};

struct Fault
{
    const char* name;
    Target target;
    std::function<std::string()> makeText; // made only in the case that uses it
    bool kept;     // kept as the "(unreadable)" copy
    int rows = 0;  // archive: rows read when not kept
};

const std::vector<Fault>& faults()
{
    static const std::vector<Fault> list = {
        // Crash at every start: an element after text, with a child, written back as one line.
        { "SettingsElementAfterText", Target::settings, [] { return settings ({}, "<VALUE name=\"a\"><b>t<c><d/></c></b></VALUE>"); }, true },
        // Crash at every close: the same held as an escaped text.
        { "SettingsEscapedElementAfterText", Target::settings,
          [] { return settings ({}, "<VALUE name=\"Application\" val=\"&lt;Application WindowWidth=&quot;900&quot;&gt;t&lt;x&gt;&lt;y/&gt;&lt;/x&gt;&lt;/Application&gt;\"/>"); }, true },
        // The framework looks for the root in the first 8 KB only; the next save replaced it.
        { "SettingsRootPastTheFirst8KB", Target::settings, [] { return settings (std::string (9000, ' '), "<VALUE name=\"other\" val=\"kept\"/>"); }, true },
        { "SettingsRootAfter1024Bytes", Target::settings, [] { return std::string (1024, ' ') + "<PROPERTIES><VALUE name=\"other\" val=\"kept\"/></PROPERTIES>"; }, false },
        { "SettingsRootAfter1025Bytes", Target::settings, [] { return std::string (1025, ' ') + "<PROPERTIES><VALUE name=\"other\" val=\"kept\"/></PROPERTIES>"; }, true },
        { "SettingsLongTextOfReferences", Target::settings, [] { return settings ({}, "<VALUE name=\"other\" val=\"" + repeated ("ab&lt;", 2'000'000) + "\"/>"); }, true },
        // Seconds to minutes at close: the save pools every attribute name of a stored element.
        { "SettingsTextOfManyAttributeNames", Target::settings, [] { return settings ({}, "<VALUE name=\"other\" val=\"" + manyAttributeNames (350'000) + "\"/>"); }, true },
        // Seconds at start: each name is compared with those read before.
        { "SettingsLongNamesOfOnePrefix", Target::settings, [] { return settings ({}, longNamesOfOnePrefix (64, 258'000)); }, true },
        // Files of 64 KiB at most: the program writes a few hundred bytes.
        { "SettingsOf65536Bytes", Target::settings, [] { return settings ({}, std::string (65536 - settings ({}, {}).size(), ' ')); }, false },
        { "SettingsOf65537Bytes", Target::settings, [] { return settings ({}, std::string (65537 - settings ({}, {}).size(), ' ')); }, true },
        // Another XML file in the archive's place read as empty and replaced.
        { "ArchiveOfAnotherRoot", Target::archive, [] { return std::string ("<Other><ROWS><ROW dateTime=\"1970-01-01T00:00:00.000Z\" notes=\"precious\"/></ROWS></Other>"); }, true },
        // Every child of ROWS a full row: 1 MB of <a/> saved back as 219 MB. Dated here, so that
        // only their name refuses them.
        { "ArchiveRowsOfAnyName", Target::archive, [] { return archive ({}, repeated ("<a dateTime=\"1970-01-01T00:00:00.000Z\"/>", 24'000)); }, true },
        // Minutes in the framework's parser: references in one long value, a long layout, many
        // distinct names.
        { "ArchiveLongValueOfReferences", Target::archive, [] { return archive ({}, "<ROW dateTime=\"1970-01-01T00:00:00.000Z\" notes=\"" + repeated ("ab&lt;", 2'000'000) + "\"/>"); }, false, 1 },
        { "ArchiveLongHeaderState", Target::archive, [] { return archive (longHeader(), "<ROW dateTime=\"1970-01-01T00:00:00.000Z\"/>"); }, false, 1 },
        { "ArchiveManyDistinctNames", Target::archive, [] { return archive ({}, distinctNames (700'000)); }, true },
        // Numbers of forms the program never writes.
        { "ArchiveHugeExponents", Target::archive,
          [] { return archive ({}, "<ROW dateTime=\"1970-01-01T00:00:00.000Z\" sampleRateHz=\"1e99999999999\" returnLevelDb=\"1e99999999999\" correlationFactor=\"1e99999999999\"/>"); }, true },
        { "ArchiveHugeColumnWidths", Target::archive, [] { return archive (headerOfHugeWidths(), "<ROW dateTime=\"1970-01-01T00:00:00.000Z\"/>"); }, false, 1 },
    };

    return list;
}

class WellFormedFault : public testing::TestWithParam<size_t>
{
};

} // namespace

TEST_P (WellFormedFault, IsReadWithoutLossOrKeptAsItsCopy)
{
    // In a child process, killed past the time limit: a crash or a hang there fails the case here.
    if (! ChildTestRun::isChildRun())
    {
        ChildTestRun::runInChild (childTimeLimitMs);
        return;
    }

    const auto& fault = faults()[GetParam()];
    const auto text = fault.makeText();
    const auto folder = freshApplicationDataFolder();
    ASSERT_TRUE (folder.createDirectory());

    if (fault.target == Target::archive)
    {
        const auto file = folder.getChildFile ("Log table data archive.xml");
        ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));

        ResultTableModel model;
        TableComponent view (&model);
        auto& header = view.getTable().getHeader();
        int widths = 0;

        for (int i = 0; i < header.getNumColumns (false); ++i)
        {
            const auto width = header.getColumnWidth (header.getColumnIdOfIndex (i, false));
            EXPECT_LE (width, TableComponent::maximumColumnWidth);
            widths += juce::jmin (width, TableComponent::maximumColumnWidth);
        }

        EXPECT_GT (widths, 0);
        EXPECT_EQ (model.getNumRows(), fault.kept ? 0 : fault.rows);
        model.saveArchive();

        EXPECT_EQ (model.getUnreadableArchiveCopy().existsAsFile(), fault.kept);

        if (fault.kept)
        {
            EXPECT_TRUE (fileBytes (model.getUnreadableArchiveCopy()) == text);
            EXPECT_LT (file.getSize(), 64 * 1024) << "the archive is written anew, empty";
        }
    }
    else
    {
        const auto file = folder.getChildFile ("Tarnwick.settings");
        const auto kept = folder.getChildFile ("Tarnwick (unreadable).settings");
        ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));

        {
            TarnwickApplication app;
            app.initialise ({});
            ASSERT_NE (app.mainWindow, nullptr);
            EXPECT_EQ (app.mainWindow->getWidth(), 840);
            app.shutdown();
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        }

        ASSERT_EQ (kept.existsAsFile(), fault.kept);

        if (fault.kept)
        {
            EXPECT_TRUE (fileBytes (kept) == text);
        }

        auto written = juce::parseXML (file);
        ASSERT_NE (written, nullptr) << "sane settings are written at close";
        EXPECT_NE (written->getChildByAttribute ("name", "Application"), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P (Faults,
                          WellFormedFault,
                          testing::Range<size_t> (0, faults().size()),
                          [] (const testing::TestParamInfo<size_t>& param)
                          { return std::string (faults()[param.param].name); });
