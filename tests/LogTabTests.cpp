/*
 * Drives the log tab through its buttons and public methods against a fresh application data
 * folder, checking its layout, the results file it appends to, the confirmation boxes shown before
 * clearing, CSV export and copy, and the actions that open files. Each test builds its own tab
 * with makeTab, which replaces the tab's file-opening hook with one that only records into
 * `opened`, so nothing external is launched. A confirmation box is answered by pressInNextBox,
 * which must be scheduled before the call that shows the box, because that call waits in the box's
 * modal loop. WithApplication adds an initialised application object for the tests that need its
 * logger.
 */
#include "app/LogTab.h"
#include "app/TarnwickApplication.h"
#include "support/AlertRecorder.h"
#include "support/SampleResults.h"

#include <gtest/gtest.h>

namespace
{
// The banner's rule line of 58 asterisks, matched against the start of each run's banner in the
// results file.
juce::String asterisks() { return juce::String::repeatedString ("*", 58); }

// Presses a button of the next confirmation box from a timer, as a person would once the
// box is up; the box runs its own modal loop meanwhile.
void pressInNextBox (const juce::String& buttonText, int triesLeft = 3000)
{
    // Polls every 10 ms, up to 3000 more times (about 30 seconds), for an open alert window that
    // has a button with this text; the first match is clicked and polling stops there.
    juce::Timer::callAfterDelay (10, [buttonText, triesLeft]
                                 {
            for (auto* box : AlertRecorder::openAlertWindows())
                for (auto* child : box->getChildren())
                    if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == buttonText)
                        return button->triggerClick();

            // No matching button yet, so another try is scheduled with one fewer try left, which
            // ends the chain even if no box ever appears.
            if (triesLeft > 0)
                pressInNextBox (buttonText, triesLeft - 1); });
}

// Each test gets an empty application data folder of its own and a record of every file the tab
// asked to open.
class LogTabTest : public testing::Test
{
protected:
    // The results file and the CSV exports are looked for in the folder kept here.
    void SetUp() override { folder = freshApplicationDataFolder(); }

    std::unique_ptr<LogTab> makeTab()
    {
        auto tab = std::make_unique<LogTab>();
        // Only records the file, so tests can check what would be opened without launching an
        // external application.
        tab->openWithDefaultApplication = [this] (const juce::File& f)
        { opened.add (f); };
        return tab;
    }

    // The results file the tab is expected to write, found by name in the application data folder.
    juce::File resultsFile() const { return folder.getChildFile ("Tarnwick measurements log.txt"); }

    // Raw bytes, so comparisons also catch changes in line endings and encoding.
    static juce::MemoryBlock bytesOf (const juce::File& f)
    {
        juce::MemoryBlock data;
        f.loadFileAsData (data);
        return data;
    }

    juce::File folder;
    // Every file handed to openWithDefaultApplication, in call order.
    juce::Array<juce::File> opened;
};

// For tests that need the application object, such as its logger; it starts after the base set-up
// and is shut down after each test.
struct WithApplication : public LogTabTest
{
    void SetUp() override
    {
        LogTabTest::SetUp();
        // Initialised after the base SetUp, so the folder is already fresh when the application
        // starts.
        app.initialise ({});
    }

    void TearDown() override { app.shutdown(); }

    TarnwickApplication app;
};
} // namespace

// The tab starts at 800 by 600, and resized places the table above a bottom row of four group
// boxes, each of which frames 64 by 24 buttons at y 548.
TEST_F (LogTabTest, LaysOutTheTableAndFourBoxesOfButtons)
{
    auto tab = makeTab();
    ASSERT_EQ (tab->getWidth(), 800);
    ASSERT_EQ (tab->getHeight(), 600);
    // Called directly, so the layout is computed without putting the tab on screen.
    tab->resized();

    EXPECT_EQ (tab->table->getBounds(), juce::Rectangle<int> (8, 8, 782, 507));
    EXPECT_EQ (tab->table->getName(), "new component");
    EXPECT_EQ (tab->exportButton->getPosition(), juce::Point<int> (712, 548));

    struct Box
    {
        juce::GroupComponent* group;
        const char* name;
        const char* title;
        juce::Rectangle<int> bounds;
    };

    // Listed from the right edge leftwards; every group is 64 px tall from y 524, which leaves
    // room for its buttons inside at y 548.
    for (auto& b : { Box { tab->logTableGroup.get(), "logTableGroup", "Log Table", { 480, 524, 312, 64 } },
                     Box { tab->logFolderGroup.get(), "logFolderGroup", "Folder", { 376, 524, 96, 64 } },
                     Box { tab->applicationLogGroup.get(), "applicationLogGroup", "Application Log", { 192, 524, 168, 64 } },
                     Box { tab->resultsFileGroup.get(), "resultsFileGroup", "Results File", { 8, 524, 168, 64 } } })
    {
        SCOPED_TRACE (b.name);
        EXPECT_EQ (b.group->getName(), b.name);
        EXPECT_EQ (b.group->getText(), b.title);
        EXPECT_EQ (b.group->getBounds(), b.bounds);
        // The outline and title colours are compared as packed ARGB values.
        EXPECT_EQ (b.group->findColour (juce::GroupComponent::outlineColourId).getARGB(), 0xff606060u);
        EXPECT_EQ (b.group->findColour (juce::GroupComponent::textColourId).getARGB(), 0xffe0e0e0u);
        EXPECT_EQ (b.group->getParentComponent(), tab.get());
    }

    struct Button
    {
        juce::TextButton* button;
        const char* text;
        const char* tooltip;
        juce::Rectangle<int> bounds;
    };

    // Three buttons share the text Open and three share Clear, so the trace uses the tooltip to
    // tell them apart; the trailing space in the results file's Clear tooltip is part of the
    // expected text.
    for (auto& b : { Button { tab->copyButton.get(), "Copy", "Copy contents of table to clipboard in CSV format", { 640, 548, 64, 24 } },
                     Button { tab->exportButton.get(), "Export", "Export contents of table to a CSV file and open in default app", { 712, 548, 64, 24 } },
                     Button { tab->openResultsFileButton.get(), "Open", "Open measurements results file in external text editor", { 24, 548, 64, 24 } },
                     Button { tab->openFolderButton.get(), "Open", "Open folder containing the log file", { 392, 548, 64, 24 } },
                     Button { tab->clearResultsFileButton.get(), "Clear", "Empty the measurement results file ", { 96, 548, 64, 24 } },
                     Button { tab->clearTableButton.get(), "Clear", "Clear contents of table", { 568, 548, 64, 24 } },
                     Button { tab->openApplicationLogButton.get(), "Open", "Open application debug log in external text editor", { 208, 548, 64, 24 } },
                     Button { tab->clearApplicationLogButton.get(), "Clear", "Empty the application debug log", { 280, 548, 64, 24 } },
                     Button { tab->defaultsButton.get(), "Defaults", "Reset table layout to default", { 496, 548, 64, 24 } } })
    {
        SCOPED_TRACE (b.tooltip);
        EXPECT_EQ (b.button->getButtonText(), b.text);
        EXPECT_EQ (b.button->getTooltip(), b.tooltip);
        EXPECT_EQ (b.button->getBounds(), b.bounds);
        EXPECT_EQ (b.button->getParentComponent(), tab.get());
        // The buttons are left unnamed; only the groups and the table carry component names.
        EXPECT_TRUE (b.button->getName().isEmpty());
    }
}

// Making a tab starts a run in the results file: a CRLF, the rule line, a title line, a "Log
// started:" line, a blank line and the CSV header. Each addResult then appends one CSV row ending
// in CRLF. A second tab appends a new banner and header after the earlier rows, and its table is
// filled again from the archive.
TEST_F (LogTabTest, ResultsFileGetsBannerAndHeaderAtEveryStartThenOneLinePerResult)
{
    const auto first = makeSampleResult (1);
    auto second = makeSampleResult (2);
    // Quotes and commas in the notes check that the line written to the file is exactly the
    // model's CSV row, whatever escaping that row applies.
    second.notes = "with \"quotes\", and commas";
    juce::String header, firstLine, secondLine;

    {
        // The first tab lives in this block, so it is destroyed before the second one is made, as
        // at a restart.
        auto tab = makeTab();
        header = tab->resultsModel.csvHeaderLine();
        EXPECT_EQ (tab->getResultsFile(), resultsFile());

        const auto text = resultsFile().loadFileAsString();
        EXPECT_TRUE (text.startsWith ("\r\n" + asterisks() + "\r\nTarnwick 1.0.5\r\nLog started: ")) << text;
        EXPECT_TRUE (text.endsWith ("\r\n\r\n" + header + "\r\n")) << text;

        tab->addResult (first);
        tab->addResult (second);
        // The expected lines come from the model itself, as it renders each result.
        firstLine = tab->resultsModel.csvRowLine (&first);
        secondLine = tab->resultsModel.csvRowLine (&second);
        EXPECT_TRUE (resultsFile().loadFileAsString().endsWith (header + "\r\n" + firstLine + "\r\n" + secondLine + "\r\n"));
        EXPECT_EQ (tab->resultsModel.getNumRows(), 2);
        EXPECT_EQ (tab->table->getTable().getNumRows(), 2);
    }

    // The next start appends a banner and the header line again, with no result following.
    auto tab = makeTab();
    // Everything after the first run's last row, which must be exactly the second run's banner and
    // header.
    const auto tail = resultsFile().loadFileAsString().fromFirstOccurrenceOf (secondLine + "\r\n", false, false);
    EXPECT_TRUE (tail.startsWith ("\r\n" + asterisks() + "\r\nTarnwick 1.0.5\r\nLog started: ")) << tail;
    EXPECT_TRUE (tail.endsWith ("\r\n\r\n" + header + "\r\n")) << tail;
    // The header occurs only once in the tail, so the second start wrote it a single time.
    EXPECT_EQ (tail.indexOf (header), tail.lastIndexOf (header));
    EXPECT_EQ (tab->resultsModel.getNumRows(), 2) << "the table came back from the archive";
}

// Clearing the results file asks first. Cancel leaves its bytes unchanged, OK truncates it to zero
// bytes, and afterwards the next result is the file's only content, with no banner or header
// written again.
TEST_F (LogTabTest, ClearingTheResultsFileAsksAndThenHoldsOnlyLaterLines)
{
    AlertRecorder alerts;
    auto tab = makeTab();
    tab->addResult (makeSampleResult (1));
    const auto before = bytesOf (resultsFile());

    // Scheduled before the click, because the answer comes from the timer while the box waits in
    // its modal loop.
    pressInNextBox ("Cancel");
    tab->clearResultsFileButton->triggerClick();
    // triggerClick delivers the click through the message queue, so messages are pumped for the
    // click to happen and the box to run.
    AlertRecorder::pumpMessages (100);
    EXPECT_TRUE (bytesOf (resultsFile()) == before);

    // The recorder logged exactly one box so far, with its buttons listed as OK then Cancel.
    ASSERT_EQ (alerts.alerts.size(), 1u);
    EXPECT_EQ (alerts.alerts[0].title, "Do you really want to clear the measurement results file?");
    EXPECT_EQ (alerts.alerts[0].message, "This will remove your entire history of measurements from the log. This does not affect the table above.");
    EXPECT_EQ (alerts.alerts[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (alerts.alerts[0].buttons, (juce::StringArray { "OK", "Cancel" }));

    pressInNextBox ("OK");
    // Called directly, it returns only once OK has been pressed, so the file size is checked
    // straight afterwards.
    tab->confirmAndClearResultsFile();
    EXPECT_EQ (resultsFile().getSize(), 0);
    EXPECT_EQ (tab->resultsModel.getNumRows(), 1) << "the table is not touched";

    const auto next = makeSampleResult (2);
    tab->addResult (next);
    // The file now holds only the new row and its CRLF.
    EXPECT_EQ (resultsFile().loadFileAsString(), tab->resultsModel.csvRowLine (&next) + "\r\n");
}

// Clearing the table asks first. Cancel keeps the rows and the archive's bytes, and OK empties
// both the table and its archive on disk, while the results file stays byte for byte as it was.
TEST_F (LogTabTest, ClearingTheTableAsksAndLeavesTheResultsFileAlone)
{
    AlertRecorder alerts;
    auto tab = makeTab();
    tab->addResult (makeSampleResult (1));
    tab->addResult (makeSampleResult (2));
    AlertRecorder::pumpMessages (30); // the header's first layout reaches the archive
    const auto resultsBefore = bytesOf (resultsFile());
    // Taken after the pump, so no layout write still pending can make the Cancel check differ.
    const auto archiveBefore = bytesOf (ResultTableModel::getDefaultArchiveFile());

    pressInNextBox ("Cancel");
    tab->confirmAndClearTable();
    EXPECT_EQ (tab->resultsModel.getNumRows(), 2);
    EXPECT_TRUE (bytesOf (ResultTableModel::getDefaultArchiveFile()) == archiveBefore);

    pressInNextBox ("OK");
    tab->confirmAndClearTable();
    EXPECT_EQ (tab->resultsModel.getNumRows(), 0);
    EXPECT_EQ (tab->table->getTable().getNumRows(), 0);
    // A new model loaded from the archive file shows that the clear reached the disk, not only the
    // model in memory.
    EXPECT_EQ (ResultTableModel (ResultTableModel::getDefaultArchiveFile()).getNumRows(), 0);
    EXPECT_TRUE (bytesOf (resultsFile()) == resultsBefore);

    // One box per call, two in all; the wording of the second is checked.
    ASSERT_EQ (alerts.alerts.size(), 2u);
    EXPECT_EQ (alerts.alerts[1].title, "Do you really want to clear the log table?");
    EXPECT_EQ (alerts.alerts[1].message, "This will remove your entire history of measurements from the log table. This does not affect the results file.");
}

// Needs the application object for its logger. Cancel keeps the log file's bytes, OK empties it,
// and the logger then goes on writing to the same file, each message ending in CRLF.
TEST_F (WithApplication, ClearingTheApplicationLogAsksAndTheLogGoesOn)
{
    AlertRecorder alerts;
    auto tab = makeTab();
    const auto logFile = app.appLogger->getLogFile();
    // Sent through juce::Logger, which reaches the application's logger, so the line lands in
    // logFile.
    juce::Logger::writeToLog ("something worth keeping");
    const auto before = bytesOf (logFile);

    pressInNextBox ("Cancel");
    tab->confirmAndClearApplicationLog();
    EXPECT_TRUE (bytesOf (logFile) == before);

    pressInNextBox ("OK");
    tab->confirmAndClearApplicationLog();
    EXPECT_EQ (logFile.getSize(), 0);

    juce::Logger::writeToLog ("after clearing");
    // Exactly the new message and its CRLF, with nothing left before it from the cleared log.
    EXPECT_EQ (logFile.loadFileAsString(), "after clearing\r\n");

    ASSERT_EQ (alerts.alerts.size(), 2u);
    EXPECT_EQ (alerts.alerts[0].title, "Do you really want to clear the application debug log file?");
    EXPECT_EQ (alerts.alerts[0].message, "This will remove your entire history of debug information");

    // With an application present the log exists, so openApplicationLog hands it to the opener
    // exactly once.
    tab->openApplicationLog();
    EXPECT_EQ (opened, (juce::Array<juce::File> { logFile }));
}

// The export is the model's CSV with each LF turned into CRLF, in UTF-8 with no byte-order mark
// and no line end after the last row. It is written to a single .csv in the folder and then handed
// to the opener.
TEST_F (LogTabTest, ExportWritesCrLfWithoutAFinalLineEndAndOpensTheFile)
{
    auto tab = makeTab();
    auto r = makeSampleResult (1);
    // A non-ASCII note, so the file holds multi-byte UTF-8 that the byte comparison must match.
    r.notes = juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9"));
    tab->addResult (r);
    tab->addResult (makeSampleResult (2));

    // Export names follow the minute and the export may cross into the next one, so the name is
    // accepted for the time either before or after the click.
    const auto before = juce::Time::getCurrentTime();
    tab->exportButton->triggerClick();
    AlertRecorder::pumpMessages (50);

    auto exported = folder.findChildFiles (juce::File::findFiles, false, "*.csv");
    ASSERT_EQ (exported.size(), 1);
    const auto file = exported.getFirst();
    EXPECT_TRUE (file == tab->getExportFile (before) || file == tab->getExportFile (juce::Time::getCurrentTime())) << file.getFileName();
    EXPECT_EQ (opened, (juce::Array<juce::File> { file }));

    const auto expected = tab->resultsModel.toCsv().replace ("\n", "\r\n");
    const auto bytes = bytesOf (file);
    EXPECT_TRUE (bytes == juce::MemoryBlock (expected.toRawUTF8(), expected.getNumBytesAsUTF8())) << bytes.toString();
    // The header line plus two rows.
    EXPECT_EQ (juce::StringArray::fromLines (bytes.toString()).size(), 3);
    // A UTF-8 byte-order mark would begin with the byte 0xEF.
    EXPECT_NE ((unsigned char) bytes[0], 0xef) << "no byte-order mark";
    EXPECT_FALSE (bytes.toString().endsWith ("\n"));
}

// The name keeps only the minute, so a second export in the same minute replaces the first file,
// which then holds just the header because the rows were cleared in between; every export still
// opens the file. A later minute gives a second file.
TEST_F (LogTabTest, ExportsInTheSameMinuteShareOneFile)
{
    auto tab = makeTab();
    tab->addResult (makeSampleResult (1));
    // The last argument makes these local times, the same clock the file name follows.
    const juce::Time nine (2024, 2, 5, 9, 7, 1, 0, true), laterThatMinute (2024, 2, 5, 9, 7, 58, 0, true);

    tab->exportTableToCsv (nine);
    tab->resultsModel.clearRows();
    tab->exportTableToCsv (laterThatMinute);

    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.csv");
    ASSERT_EQ (files.size(), 1);
    // With no final line end, an empty table exports exactly the header line.
    EXPECT_EQ (files[0].loadFileAsString(), tab->resultsModel.csvHeaderLine());
    EXPECT_EQ (opened.size(), 2);

    tab->exportTableToCsv (juce::Time (2024, 2, 5, 9, 8, 0, 0, true));
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.csv").size(), 2);
}

// The name uses local time with the seconds dropped, so 59 seconds still names minute 07;
// juce::Time counts months from zero, so month index 2 is written as 03.
TEST_F (LogTabTest, ExportNameFollowsTheLocalMinute)
{
    auto tab = makeTab();
    const juce::Time when (2024, 2, 5, 9, 7, 59, 0, true);
    EXPECT_EQ (tab->getExportFile (when), folder.getChildFile ("Tarnwick Results 20240305_0907.csv"));
}

// Copy puts the same CSV as toCsv on the clipboard with plain LF line ends, unlike the CRLF
// export; an empty table copies just the header line.
TEST_F (LogTabTest, CopyPutsTheCsvWithPlainLineFeedsOnTheClipboard)
{
    auto tab = makeTab();
    // Sent through the button, whose click arrives through the message queue, hence the pump.
    tab->copyButton->triggerClick();
    AlertRecorder::pumpMessages (30);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), tab->resultsModel.csvHeaderLine());

    tab->addResult (makeSampleResult (1));
    tab->addResult (makeSampleResult (2));
    tab->copyTableToClipboard();
    const auto text = juce::SystemClipboard::getTextFromClipboard();
    EXPECT_EQ (text, tab->resultsModel.toCsv());
    EXPECT_EQ (text.indexOfChar ('\r'), -1);
    EXPECT_EQ (juce::StringArray::fromLines (text).size(), 3);
}

// The results file and the folder exist once the tab is made, so their buttons open them in click
// order; a missing results file or a missing application log is never handed to the opener.
TEST_F (LogTabTest, OpenButtonsOpenOnlyFilesThatExist)
{
    auto tab = makeTab();

    tab->openResultsFileButton->triggerClick();
    tab->openFolderButton->triggerClick();
    AlertRecorder::pumpMessages (30);
    EXPECT_EQ (opened, (juce::Array<juce::File> { resultsFile(), folder }));

    // Without an application object there is no application log to open.
    opened.clear();
    tab->openApplicationLog();
    EXPECT_TRUE (opened.isEmpty());

    // Deleted, so openResultsFile finds nothing and must skip the opener.
    resultsFile().deleteFile();
    tab->openResultsFile();
    EXPECT_TRUE (opened.isEmpty());
}

// Defaults resets the header without asking: column 3 goes back to 135 px and sorting goes back to
// column 1, while the rows stay.
TEST_F (LogTabTest, DefaultsAsksNothingAndKeepsTheRows)
{
    AlertRecorder alerts;
    auto tab = makeTab();
    tab->addResult (makeSampleResult (1));
    auto& header = tab->table->getTable().getHeader();
    // Width and sort are first moved away from the defaults, then pumped so the change has settled
    // before the reset.
    header.setColumnWidth (3, 300);
    header.setSortColumnId (3, true);
    AlertRecorder::pumpMessages (30);

    tab->defaultsButton->triggerClick();
    AlertRecorder::pumpMessages (50);

    EXPECT_TRUE (alerts.alerts.empty());
    EXPECT_EQ (header.getColumnWidth (3), 135);
    EXPECT_EQ (header.getSortColumnId(), 1);
    EXPECT_EQ (tab->resultsModel.getNumRows(), 1);
}
