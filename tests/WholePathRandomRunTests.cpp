// A seeded run of random files of the program's three kinds, and of records held in memory,
// through each one's whole path: load, the table view sorted by every column, the saves (the
// archive after each change, the settings at close) and the next start on what was saved.
#include "app/TableComponent.h"
#include "results/HeaderLayout.h"
#include "results/ResultTableModel.h"
#include "storage/ElementOnlyXml.h"
#include "storage/SafeFileWriter.h"
#include "storage/SettingsFileGuard.h"
#include "support/FailureLog.h"
#include "support/RecordFields.h"
#include "support/SampleResults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace
{
/** Random files of the program's three kinds, mostly of its own shape, often with one of the
    things a user may craft: text, CDATA or comments beside elements, long values full of
    references, many distinct names, long prologs, foreign roots, other elements and attributes,
    numbers and widths of other forms, NaNs of either sign, time stamps with odd offsets from UTC,
    long equal runs of digits in the texts the table sorts, settings values whose text holds an
    element of many attributes. Also records as the program holds them in memory, texts with
    invalid UTF-8 among them. */
class RandomFileText
{
public:
    enum Kind
    {
        archive,
        settings,
        headerLayout,
        recordsInMemory,
        numKinds
    };

    explicit RandomFileText (juce::int64 seed)
        : random (seed) {}

    std::string next (Kind kind)
    {
        std::string s;

        if (chance (2))
            s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

        if (chance (20))
            s += chance (2) ? std::string ((size_t) random.nextInt (9000), ' ') : "<!--" + std::string ((size_t) random.nextInt (9000), 'c') + "-->";

        if (kind == archive)
            s += element (chance (20) ? "Other" : "Log_Table_Data_Archive", {}, archiveChildren());
        else if (kind == settings)
            s += element (chance (20) ? "Other" : "PROPERTIES", {}, settingsChildren());
        else
            s += layout (false);

        return s;
    }

private:
    bool chance (int oneIn) { return random.nextInt (oneIn) == 0; }

    std::string element (const std::string& name, const std::string& attributes, const std::string& inside)
    {
        if (inside.empty() && chance (2))
            return "<" + name + attributes + "/>";

        return "<" + name + attributes + ">" + inside + maybeOther() + "</" + name + ">";
    }

    // Something beside the elements, now and then.
    std::string maybeOther()
    {
        if (! chance (12))
            return chance (3) ? "\r\n  " : "";

        static const std::string others[] = { "t", "<![CDATA[x]]>", "<!-- c -->", "&amp;", "<x/>", "<n1/><n2/><n3/>" };
        return others[random.nextInt ((int) std::size (others))];
    }

    std::string attribute (const std::string& name, const std::string& value) { return " " + name + "=\"" + value + "\""; }

    std::string text (bool mayBeLong = true)
    {
        static const std::string pieces[] = { "a", " ", "&amp;", "&lt;b&gt;", "&quot;", "&#233;", "&#x1F600;", "\xc3\xa9", "&#10;", "'" };
        std::string s;
        const auto length = mayBeLong && chance (30) ? 20000 + random.nextInt (200000) : random.nextInt (12);

        while ((int) s.size() < length)
            s += pieces[random.nextInt ((int) std::size (pieces))];

        return s;
    }

    std::string number()
    {
        static const std::string numbers[] = { "0", "1", "-1", "48000.0", "44100", "2.5", "-3.000000000000001", "1.0e-06", "1e308", "inf", "-inf", "nan", "-nan", "1e99999999999", " 1", "1.", "007", "-0", "2147483648", "12abc", "", "&#49;" };
        return numbers[random.nextInt ((int) std::size (numbers))];
    }

    std::string layout (bool escaped)
    {
        std::string columns;

        for (int n = random.nextInt (chance (40) ? 3000 : 40); --n >= 0;)
        {
            std::string a = attribute ("id", chance (20) ? number() : std::to_string (1 + random.nextInt (40)));

            if (! chance (10))
                a += attribute ("visible", chance (10) ? number() : (chance (2) ? "1" : "0"));

            if (! chance (10))
                a += attribute ("width", chance (5) ? (chance (2) ? "2000000000" : number()) : std::to_string (random.nextInt (500)));

            columns += element (chance (40) ? "COL" : "COLUMN", a, {});
        }

        auto s = element ("TABLELAYOUT", attribute ("sortedCol", std::to_string (random.nextInt (40))) + attribute ("sortForwards", chance (2) ? "1" : "0"), columns);

        if (! escaped)
            return s;

        return juce::String (s).replace ("&", "&amp;").replace ("<", "&lt;").replace ("\"", "&quot;").toStdString();
    }

    std::string archiveChildren()
    {
        std::string s;

        if (! chance (10))
            s += element (chance (10) ? "table_header" : "TABLE_HEADER", chance (10) ? "" : attribute ("state", chance (10) ? text() : layout (true)), {});

        std::string rows;

        const auto manyRows = chance (50);

        for (int n = manyRows ? 20000 : random.nextInt (6); --n >= 0;)
        {
            std::string a;
            int field = 0;

            for (auto* name : { "dateTime", "deviceName", "sampleRateHz", "latencySamples", "returnLevelDb", "validMeasurement", "notes", "activeInput" })
            {
                ++field;

                if (chance (6))
                    continue;

                if (field == 1)
                    a += attribute (name, chance (10) ? "garbage" : timeStamp());
                else if ((field == 2 || field == 8) && chance (4))
                    a += attribute (name, digitRun (manyRows ? 2 : 4));
                else if (field == 2 || field == 7 || field == 8)
                    a += attribute (name, text (! manyRows));
                else if (field == 6)
                    a += attribute (name, chance (5) ? number() : "1");
                else
                    a += attribute (name, number());
            }

            if (chance (30))
                a += attribute (chance (2) ? "NoiseFloorDb" : "unknown", "1");

            rows += element (chance (30) ? "a" : "ROW", a, {});
        }

        if (chance (40))
            for (int i = 0; i < 5000; ++i)
                rows += "<n" + std::to_string (i) + "/>";

        if (! chance (10))
            s += element (chance (10) ? "rows" : "ROWS", {}, rows);

        if (chance (30))
            s += element ("ROWS", {}, {});

        return s;
    }

    std::string settingsChildren()
    {
        std::string s;

        for (int n = chance (30) ? 100 : random.nextInt (4); --n >= 0;)
        {
            if (chance (2))
            {
                std::string a;

                for (auto* name : { "WindowWidth", "WindowHeight", "WindowFullScreen", "DesktopScaleFactor" })
                    if (! chance (4))
                        a += attribute (name, chance (3) ? number() : "900");

                if (chance (20))
                    a += attribute ("Notes", text());

                const auto stored = chance (20) ? element ("b", {}, "t" + element ("c", {}, "<d/>")) : element ("Application", a, {});
                s += chance (10) ? element ("VALUE", attribute ("name", "Application") + attribute ("val", juce::String (stored).replace ("&", "&amp;").replace ("<", "&lt;").replace ("\"", "&quot;").toStdString()), {})
                                 : element ("VALUE", attribute ("name", "Application"), stored);
            }
            else
            {
                const auto value = chance (8) ? elementText (chance (10) ? 20000 : 1 + random.nextInt (40)) : text();
                s += element ("VALUE", attribute ("name", chance (10) ? text() : "v" + std::to_string (random.nextInt (200))) + attribute ("val", value), {});
            }
        }

        return s;
    }

    // An instant of the archive's form, often at an offset from UTC of odd length or past 24:00.
    std::string timeStamp()
    {
        static const char* offsets[] = { "Z", "+02:00", "+24:59", "-24:59", "+24:00", "-24:00", "+05:45", "-00:44", "+00:19", "+23:59", "-09:30" };
        char s[64];
        std::snprintf (s, sizeof (s), "%04d-%02d-%02dT%02d:%02d:%02d.%03d%s", 1 + random.nextInt (9999), 1 + random.nextInt (12), 1 + random.nextInt (28), random.nextInt (24), random.nextInt (60), random.nextInt (60), random.nextInt (1000), offsets[random.nextInt ((int) std::size (offsets))]);
        return s;
    }

    // A name whose digits the table compares as a number: long runs of one digit, often equal in
    // several rows, differing only past the run if at all. The longest take a comparison that
    // reads a run again from each of its digits far past the time limit.
    std::string digitRun (int numLengths)
    {
        static const int lengths[] = { 19, 20, 400, 5000, 60000 };
        const auto length = lengths[random.nextInt (numLengths)];
        return "In " + std::string ((size_t) length, chance (2) ? '1' : '7') + (chance (2) ? std::to_string (random.nextInt (10)) : "");
    }

    // The escaped text of an element with many attributes, as a settings value's text.
    std::string elementText (int numAttributes)
    {
        std::string s = "&lt;a";

        for (int i = 0; i < numAttributes; ++i)
            s += " b" + std::to_string (i) + "='" + std::to_string (random.nextInt (100)) + "'";

        return s + (chance (2) ? "/&gt;" : "&gt;");
    }

public:
    /** Records as the program may hold them: texts from any bytes (invalid UTF-8 among them) and
        long digit runs, NaN of either sign, instants anywhere in the 64-bit range. */
    std::vector<VexoResult> records()
    {
        std::vector<VexoResult> list;
        const auto sharedRun = digitRun (5);

        for (int n = 1 + random.nextInt (8); --n >= 0;)
        {
            const auto instant = randomInstant();
            auto r = makeSampleResult (instant, random.nextInt());
            r.deviceName = RecordFields::rawText (chance (2) ? sharedRun + std::to_string (random.nextInt (10)) : bytes());
            r.deviceTypeName = RecordFields::rawText (bytes());
            r.activeInput = chance (3) ? RecordFields::rawText (digitRun (3)) : RecordFields::rawText (bytes());
            r.notes = RecordFields::rawText (bytes());
            r.sampleRateHz = chance (4) ? (chance (2) ? -1.0 : 1.0) * std::numeric_limits<double>::quiet_NaN() : 1 + random.nextInt (200000);
            r.returnLevelDb = specialFloat();
            r.noiseFloorDb = specialFloat();
            r.correlationFactor = specialFloat();
            r.validMeasurement = chance (2);
            list.push_back (r);
        }

        return list;
    }

private:
    std::string bytes()
    {
        static const std::string invalid[] = { "\x80", "\xc0\x80", "\xc2", "\xe0\x80\x80", "\xe2\x82", "\xed\xa0\x80", "\xf0\x9f\x98", "\xf4\x90\x80\x80", "\xf8\x88\x80\x80\x80", "\xff", "\xfe" };
        std::string s;

        for (int n = random.nextInt (12); --n >= 0;)
        {
            if (chance (3))
                s += invalid[random.nextInt ((int) std::size (invalid))];
            else
                s += (char) (1 + random.nextInt (255));
        }

        return s;
    }

    float specialFloat()
    {
        const float values[] = { std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), -0.0f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max(), -3.5f };
        return values[random.nextInt ((int) std::size (values))];
    }

    juce::int64 randomInstant()
    {
        constexpr auto smallest = std::numeric_limits<juce::int64>::min();
        constexpr auto largest = std::numeric_limits<juce::int64>::max();

        switch (random.nextInt (4))
        {
            case 0:
                return chance (2) ? smallest + random.nextInt (1000) : largest - random.nextInt (1000);
            case 1:
                return random.nextInt64();
            default:
                return (random.nextInt64() % 20000000000000) + 5000000000000;
        }
    }

    juce::Random random;
};

// Long enough to name a text that is quadratic or worse for some reader on the path; far above
// what a linear one takes for a file of its size, even under the sanitizers or a loaded machine.
double timeLimitSecondsFor (size_t bytes)
{
   #if defined(__SANITIZE_ADDRESS__)
    constexpr double factor = 10.0;
   #else
    constexpr double factor = 1.0;
   #endif
    return factor * (3.0 + (double) bytes / (1024.0 * 1024.0));
}

int countChildren (const juce::XmlElement* parent, juce::StringRef name)
{
    int n = 0;

    if (parent != nullptr)
        for (auto* child : parent->getChildIterator())
            n += child->hasTagName (name) ? 1 : 0;

    return n;
}

/** Where the run stands, for each failure's message. */
std::string where (int text, const char* step) { return "text " + std::to_string (text) + ", " + step; }

// Each width within the limits the header keeps: from the smaller of the starting width and the
// smallest a user can drag to, up to the largest.
void checkWidths (TableComponent& view, const ResultTableModel& model, const std::string& at, FailureLog& failures)
{
    auto& header = view.getTable().getHeader();

    for (int c = 0; c < model.getNumColumns(); ++c)
    {
        const auto id = model.getColumnId (c);
        const auto width = header.getColumnWidth (id);
        const auto lowest = juce::jmin (model.getColumnDefaultWidth (c), TableComponent::minimumColumnWidth);

        if (width < lowest || width > TableComponent::maximumColumnWidth)
            failures.add ("column width outside its limits", at + ": column " + std::to_string (id) + " is " + std::to_string (width) + " wide, limits " + std::to_string (lowest) + " to " + std::to_string (TableComponent::maximumColumnWidth));
    }
}

// Every field of every row as expected, in order.
void checkRows (const std::vector<VexoResult>& expected, const juce::OwnedArray<VexoResult>& actual, const std::string& at, FailureLog& failures)
{
    if ((int) expected.size() != actual.size())
    {
        failures.add ("row count", at + ": " + std::to_string (expected.size()) + " expected, " + std::to_string (actual.size()) + " read");
        return;
    }

    for (size_t i = 0; i < expected.size(); ++i)
    {
        RecordFields::forEach ([&] (const char* name, auto member)
                               {
                                   if (! RecordFields::same (expected[i].*member, actual[(int) i]->*member))
                                       failures.add (std::string ("field ") + name, at + ", row " + std::to_string (i) + ": expected "
                                                                                     + RecordFields::text (expected[i].*member) + ", read " + RecordFields::text (actual[(int) i]->*member)); });
    }
}

std::vector<VexoResult> copyOf (const juce::OwnedArray<VexoResult>& rows)
{
    std::vector<VexoResult> list;

    for (auto* r : rows)
        list.push_back (*r);

    return list;
}

// The rows of an accepted archive as the framework's parser reads them, each float that the
// framework cannot read (a NaN) taken from its text.
std::vector<VexoResult> rowsAsTheFrameworkReadsThem (const juce::XmlElement& archive)
{
    std::vector<VexoResult> list;

    if (auto* rows = archive.getChildByName ("ROWS"))
    {
        for (auto* row : rows->getChildWithTagNameIterator ("ROW"))
        {
            auto r = *ResultsArchive::rowFromXml (*row);

            RecordFields::forEach ([&] (const char* name, auto member)
                                   {
                                       using T = std::remove_reference_t<decltype (r.*member)>;

                                       if constexpr (std::is_floating_point_v<T>)
                                       {
                                           const auto text = row->getStringAttribute (name);

                                           if (text == "nan" || text == "-nan")
                                               r.*member = std::copysign (std::numeric_limits<T>::quiet_NaN(), text == "nan" ? (T) 1 : (T) -1);
                                       } });

            list.push_back (r);
        }
    }

    return list;
}

// The header tells its listeners of a new sort through the message loop, as after a click: run
// it until the model is sorted so.
void clickToSort (juce::TableHeaderComponent& header, const ResultTableModel& model, int columnIndex, bool forwards)
{
    header.setSortColumnId (model.getColumnId (columnIndex), forwards);
    const auto end = juce::Time::getMillisecondCounter() + 10000;

    while ((model.getSortColumnIndex() != columnIndex || model.isSortedForwards() != forwards) && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
}

/** What follows the load: the table view, sorted by every column both ways as a user clicks the
    header (each sort saved), then the next start on the saved archive, whose view must show the
    same. */
void followArchivePath (ResultTableModel& model, int text, bool everyColumn, juce::Random& pick, FailureLog& failures)
{
    juce::String layoutShown;

    {
        TableComponent view (&model);
        checkWidths (view, model, where (text, "first view"), failures);
        auto& header = view.getTable().getHeader();
        const std::set<const VexoResult*> rows (model.results.begin(), model.results.end());

        // Each sort is saved, as after a click: every column where the rows hold the run's new
        // shapes, a few where they hold little.
        std::vector<int> sortBy;

        for (int c = 0; c < model.getNumColumns(); ++c)
            if (model.isColumnSortable (c) && model.getNumRows() > 1 && (everyColumn || pick.nextInt (8) == 0))
                sortBy.push_back (c);

        for (auto c : sortBy)
        {
            for (auto forwards : { true, false })
            {
                clickToSort (header, model, c, forwards);
                const ColumnComparator before (forwards, model.columns.getReference (c).lessThan);

                for (int i = 0; i + 1 < model.getNumRows(); ++i)
                {
                    if (before (model.results[i + 1], model.results[i]))
                    {
                        failures.add ("rows out of order", where (text, "sorted") + " by column " + std::to_string (model.getColumnId (c)) + (forwards ? " forwards" : " backwards") + ": row " + std::to_string (i + 1) + " \"" + RecordFields::printable (model.getCellTextAt (i + 1, c).toStdString()) + "\" before row " + std::to_string (i) + " \"" + RecordFields::printable (model.getCellTextAt (i, c).toStdString()) + "\"");
                        break;
                    }
                }

                if (std::set<const VexoResult*> (model.results.begin(), model.results.end()) != rows)
                    failures.add ("rows lost or doubled by a sort", where (text, "sorted") + " by column " + std::to_string (model.getColumnId (c)));
            }
        }

        layoutShown = header.toString();
    }

    // The archive was saved after each sort; the next start reads what the view showed.
    const auto shown = copyOf (model.results);
    ResultTableModel next;
    checkRows (shown, next.results, where (text, "next start"), failures);

    if (next.headerState != model.headerState)
        failures.add ("header state at the next start", where (text, "next start") + ": saved \"" + RecordFields::printable (model.headerState.toStdString()) + "\", read \"" + RecordFields::printable (next.headerState.toStdString()) + "\"");

    TableComponent view (&next);
    checkWidths (view, next, where (text, "view at the next start"), failures);

    if (view.getTable().getHeader().toString() != layoutShown)
        failures.add ("header layout at the next start", where (text, "view at the next start") + ": was \"" + RecordFields::printable (layoutShown.toStdString()) + "\", now \"" + RecordFields::printable (view.getTable().getHeader().toString().toStdString()) + "\"");
}

/** What the window does with the settings: reads its value, changes it, stores it and saves at
    close; then the next start, which must accept the saved file and read every value back. */
void followSettingsPath (const juce::PropertiesFile::Options& options, const juce::String& text, int index, double& comparisonSeconds, FailureLog& failures)
{
    const auto settingsFile = options.getDefaultFile();
    juce::StringPairArray saved;

    {
        juce::PropertiesFile file (options);
        const auto parseStarted = juce::Time::getMillisecondCounterHiRes();
        auto parsed = juce::parseXML (text);
        comparisonSeconds += (juce::Time::getMillisecondCounterHiRes() - parseStarted) / 1000.0;

        if (parsed == nullptr || file.getAllProperties().size() != countChildren (parsed.get(), "VALUE"))
            failures.add ("settings values lost at the load", where (index, "settings load") + ": " + std::to_string (file.getAllProperties().size()) + " values read, " + std::to_string (parsed != nullptr ? countChildren (parsed.get(), "VALUE") : -1) + " in the file");

        SettingsFileGuard::forgetUnsafeValues (file);
        auto application = file.getXmlValue ("Application");

        if (application == nullptr)
            application = std::make_unique<juce::XmlElement> ("Application");

        application->setAttribute ("WindowWidth", 900);
        application->setAttribute ("WindowHeight", 700);
        application->setAttribute ("WindowFullScreen", 0);
        application->setAttribute ("DesktopScaleFactor", 1.25);
        file.setValue ("Application", application.get());

        if (auto result = SafeFileWriter::saveIfNeeded (file); result.failed())
        {
            failures.add ("settings save at close failed", where (index, "settings save") + ": " + result.getErrorMessage().toStdString());
            return;
        }

        saved = file.getAllProperties();
    }

    // The next start, as the program's own.
    const auto savedBytes = fileBytes (settingsFile);

    if (! SettingsFileGuard::moveAsideUnsafeFiles (options) || ! settingsFile.existsAsFile())
    {
        failures.add ("saved settings refused at the next start", where (index, "next start") + ": " + RecordFields::printable (savedBytes));
        return;
    }

    juce::PropertiesFile next (options);
    SettingsFileGuard::forgetUnsafeValues (next);
    const auto& read = next.getAllProperties();

    for (auto& key : saved.getAllKeys())
        if (! read.containsKey (key) || read[key] != saved[key])
            failures.add ("settings value at the next start", where (index, "next start") + ": \"" + RecordFields::printable (key.toStdString()) + "\" saved as \"" + RecordFields::printable (saved[key].toStdString()) + "\", read as \"" + RecordFields::printable (read[key].toStdString()) + "\"");

    if (read.size() != saved.size())
        failures.add ("settings value count at the next start", where (index, "next start") + ": " + std::to_string (saved.size()) + " saved, " + std::to_string (read.size()) + " read");
}
} // namespace

// Every random file of the three kinds goes through its whole path in the program, and so do
// records held in memory: no crash, no text that runs long, and what is read, shown, sorted,
// saved and read at the next start loses nothing.
TEST (WholePathRandomRun, EveryRandomFileGoesThroughItsWholePathWithoutLoss)
{
    constexpr juce::int64 seed = 20261213;
    constexpr int numFileTexts = 600, recordsEvery = 15;
    constexpr int numTexts = numFileTexts + numFileTexts / (recordsEvery - 1);
    const auto folder = freshApplicationDataFolder();
    ASSERT_TRUE (folder.createDirectory());
    const auto archiveFile = ResultTableModel::getDefaultArchiveFile();

    juce::PropertiesFile::Options options;
    options.applicationName = "Tarnwick";
    options.filenameSuffix = ".settings";
    options.folderName = folder.getFullPathName();
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = true;

    RandomFileText texts (seed);
    juce::Random pick (seed);
    FailureLog failures;
    int accepted[RandomFileText::numKinds] {};
    int numRows = 0;
    double slowest = 0;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    for (int i = 0, fileTexts = 0; i < numTexts; ++i)
    {
        const auto kind = i % recordsEvery == recordsEvery - 1 ? RandomFileText::recordsInMemory : (RandomFileText::Kind) (fileTexts++ % RandomFileText::recordsInMemory);
        // Made before the clock starts: only the program's path is timed.
        std::vector<VexoResult> records;
        std::string bytes;

        if (kind == RandomFileText::recordsInMemory)
            records = texts.records();
        else
            bytes = texts.next (kind);

        const auto textStarted = juce::Time::getMillisecondCounterHiRes();
        auto size = bytes.size();

        // The framework's parser reads what the program accepted, for comparison only: it is no
        // part of the program's path, and the sanitizers slow it down by far the most.
        double comparisonSeconds = 0;

        for (auto& kept : folder.findChildFiles (juce::File::findFiles, false, "*(unreadable)*"))
            kept.deleteFile();

        if (kind == RandomFileText::recordsInMemory)
        {
            archiveFile.deleteFile();
            std::vector<VexoResult> held;

            {
                ResultTableModel model;

                for (auto& r : records)
                    model.addResult (r);

                held = copyOf (model.results);
            }

            ++accepted[kind];
            numRows += (int) held.size();
            ResultTableModel model;
            checkRows (held, model.results, where (i, "records saved from memory, next start"), failures);
            size = (size_t) archiveFile.getSize();
            followArchivePath (model, i, true, pick, failures);
        }

        const auto text = RecordFields::rawText (bytes);
        SCOPED_TRACE ("text " + std::to_string (i) + (kind == RandomFileText::recordsInMemory ? " (records from memory, an archive of " + std::to_string (size) + " bytes)" : " (" + std::to_string (bytes.size()) + " bytes): " + bytes.substr (0, 300)));

        if (kind == RandomFileText::archive)
        {
            ASSERT_TRUE (archiveFile.replaceWithData (bytes.data(), bytes.size()));
            ResultTableModel model;
            const auto loaded = copyOf (model.results);
            const auto loadedHeader = model.headerState;
            model.saveArchive();

            if (! model.getUnreadableArchiveCopy().existsAsFile())
            {
                ++accepted[kind];
                numRows += model.getNumRows();
                const auto parseStarted = juce::Time::getMillisecondCounterHiRes();
                auto parsed = juce::parseXML (text);
                ASSERT_NE (parsed, nullptr);
                EXPECT_EQ (parsed->getTagName(), "Log_Table_Data_Archive");
                const auto expected = rowsAsTheFrameworkReadsThem (*parsed);
                comparisonSeconds += (juce::Time::getMillisecondCounterHiRes() - parseStarted) / 1000.0;
                checkRows (expected, model.results, where (i, "archive load"), failures);
                const auto* header = parsed->getChildByName ("TABLE_HEADER");
                EXPECT_EQ (loadedHeader, header != nullptr ? header->getStringAttribute ("state") : juce::String());
                followArchivePath (model, i, false, pick, failures);
            }
            else
            {
                ResultTableModel reloaded;
                EXPECT_EQ (reloaded.getNumRows(), model.getNumRows()) << "the saved archive reads back whole";
            }

            EXPECT_FALSE (folder.getChildFile ("Log table data archive (unreadable)(2).xml").exists()) << "the program's own save is read back";
        }
        else if (kind == RandomFileText::settings)
        {
            const auto readable = SettingsFileGuard::isReadable (text);
            ASSERT_TRUE (options.getDefaultFile().replaceWithData (bytes.data(), bytes.size()));

            // As the program starts: a file of another shape is moved aside first.
            ASSERT_TRUE (SettingsFileGuard::moveAsideUnsafeFiles (options));
            EXPECT_EQ (options.getDefaultFile().existsAsFile(), readable);

            if (readable)
            {
                ++accepted[kind];
                followSettingsPath (options, text, i, comparisonSeconds, failures);
            }
        }
        else if (kind == RandomFileText::headerLayout)
        {
            if (HeaderLayout::fromString (text))
            {
                ++accepted[kind];
                archiveFile.deleteFile();
                ResultTableModel model;
                model.headerState = text;
                model.addResult (makeSampleResult());
                followArchivePath (model, i, false, pick, failures);
            }
        }

        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - textStarted) / 1000.0 - comparisonSeconds;
        slowest = juce::jmax (slowest, seconds);
        EXPECT_LT (seconds, timeLimitSecondsFor (size)) << "this text ran long";
    }

    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    std::cout << numTexts << " random texts (seed " << seed << ") in " << seconds << " s, slowest " << slowest << " s: accepted "
              << accepted[RandomFileText::archive] << " archives, " << accepted[RandomFileText::settings] << " settings, "
              << accepted[RandomFileText::headerLayout] << " header layouts, " << accepted[RandomFileText::recordsInMemory]
              << " sets of records from memory; " << numRows << " rows" << std::endl;

    EXPECT_TRUE (failures.empty()) << "failures by kind (seed " << seed << "):\n"
                                   << failures.summary();

    // The run must reach both sides of each guard to mean anything.
    for (auto kind : { RandomFileText::archive, RandomFileText::settings, RandomFileText::headerLayout })
    {
        EXPECT_GT (accepted[kind], numFileTexts / 3 / 40);
        EXPECT_LT (accepted[kind], numFileTexts / 3 * 9 / 10);
    }
}
