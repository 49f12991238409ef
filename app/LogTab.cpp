/*
 * Builds the Log tab: a results table fed by resultsModel, a results file written through
 * resultsLogger, and grouped buttons for the table and the files. addResult passes each
 * measurement to the model, refreshes the table and appends a CSV line to the file. Every button
 * reaches its member function through one helper that binds a member-function pointer; the
 * clearing actions ask first in an OK/Cancel box. Files are opened through the replaceable
 * openWithDefaultApplication hook, and the model reports archive save failures through
 * onArchiveSaveFailed.
 */
#include "LogTab.h"

#include "ProjectInfo.h"
#include "app/TarnwickApplication.h"

namespace
{
// Outline and title colours shared by the four groups.
constexpr juce::uint32 groupOutlineColour = 0xff606060;
constexpr juce::uint32 groupTitleColour = 0xffe0e0e0;
} // namespace

LogTab::LogTab()
{
    resultsModel.onArchiveSaveFailed = [this] (const juce::String& reason)
    { warnArchiveNotSaved (reason); };

    // The table reads its rows through a pointer to resultsModel, which is declared before it in
    // the class.
    table = std::make_unique<TableComponent> (&resultsModel);
    addAndMakeVisible (*table);
    table->setName ("new component");

    auto makeGroup = [this] (std::unique_ptr<juce::GroupComponent>& group, const char* groupName, const char* title)
    {
        group = std::make_unique<juce::GroupComponent> (groupName, TRANS (title));
        addAndMakeVisible (*group);
        group->setColour (juce::GroupComponent::outlineColourId, juce::Colour (groupOutlineColour));
        group->setColour (juce::GroupComponent::textColourId, juce::Colour (groupTitleColour));
    };

    makeGroup (logTableGroup, "logTableGroup", "Log Table");
    makeGroup (logFolderGroup, "logFolderGroup", "Folder");
    makeGroup (applicationLogGroup, "applicationLogGroup", "Application Log");
    makeGroup (resultsFileGroup, "resultsFileGroup", "Results File");

    // Each button calls its action through a member-function pointer bound to this tab, so one
    // lambda serves all nine buttons.
    auto makeButton = [this] (std::unique_ptr<juce::TextButton>& button, const char* text, const char* tooltip, void (LogTab::*action)())
    {
        button = std::make_unique<juce::TextButton>();
        addAndMakeVisible (*button);
        button->setTooltip (TRANS (tooltip));
        button->setButtonText (TRANS (text));
        button->onClick = [this, action]
        { (this->*action)(); };
    };

    makeButton (copyButton, "Copy", "Copy contents of table to clipboard in CSV format", &LogTab::copyTableToClipboard);
    makeButton (exportButton, "Export", "Export contents of table to a CSV file and open in default app", &LogTab::exportTableToCsv);
    makeButton (openResultsFileButton, "Open", "Open measurements results file in external text editor", &LogTab::openResultsFile);
    makeButton (openFolderButton, "Open", "Open folder containing the log file", &LogTab::openResultsFolder);
    makeButton (clearResultsFileButton, "Clear", "Empty the measurement results file ", &LogTab::confirmAndClearResultsFile);
    makeButton (clearTableButton, "Clear", "Clear contents of table", &LogTab::confirmAndClearTable);
    makeButton (openApplicationLogButton, "Open", "Open application debug log in external text editor", &LogTab::openApplicationLog);
    makeButton (clearApplicationLogButton, "Clear", "Empty the application debug log", &LogTab::confirmAndClearApplicationLog);
    makeButton (defaultsButton, "Defaults", "Reset table layout to default", &LogTab::resetTableLayout);

    setSize (800, 600);

    const juce::String name (ProjectInfo::projectName);
    // The file is named after the project. A file larger than maxInitialResultsFileSizeBytes is
    // trimmed when opened, and the name and version string are written as its welcome message.
    resultsLogger.reset (juce::FileLogger::createDefaultAppLogger (name,
                                                                   name + " measurements log.txt",
                                                                   name + " " + ProjectInfo::versionString,
                                                                   maxInitialResultsFileSizeBytes));
    // A CSV header is logged at every start, so the file holds one header per run ahead of that
    // run's rows.
    resultsLogger->logMessage (resultsModel.csvHeaderLine());
}

LogTab::~LogTab()
{
    // Cleared first, so that a save failure reported during teardown no longer calls into this
    // half-destroyed tab.
    resultsModel.onArchiveSaveFailed = nullptr;
    // The table goes first; resultsModel is destroyed only after this body, so the table never
    // outlives its model.
    table.reset();

    for (auto* group : { &logTableGroup, &logFolderGroup, &applicationLogGroup, &resultsFileGroup })
        group->reset();

    for (auto* button : { &copyButton, &exportButton, &openResultsFileButton, &openFolderButton, &clearResultsFileButton, &clearTableButton, &openApplicationLogButton, &clearApplicationLogButton, &defaultsButton })
        button->reset();

    resultsLogger.reset();
}

void LogTab::addResult (const VexoResult& result)
{
    // The model takes the row before updateTable reads from it; the results file gets its line
    // only while the logger exists.
    resultsModel.addResult (result);
    table->updateTable();

    if (resultsLogger != nullptr)
        resultsLogger->logMessage (resultsModel.csvRowLine (&result));
}

void LogTab::paint (juce::Graphics&)
{
}

void LogTab::resized()
{
    const auto w = getWidth(), h = getHeight();

    // Fixed pixel layout, worked for 800 x 600: the table is 782 x 507, the groups start at y 524
    // and the buttons 24 pixels lower. The table group is anchored to the right edge.
    table->setBounds (8, 8, w - 18, h - 93);
    resultsFileGroup->setBounds (8, h - 76, 168, 64);
    openResultsFileButton->setBounds (24, h - 52, 64, 24);
    clearResultsFileButton->setBounds (96, h - 52, 64, 24);
    applicationLogGroup->setBounds (192, h - 76, 168, 64);
    openApplicationLogButton->setBounds (208, h - 52, 64, 24);
    clearApplicationLogButton->setBounds (280, h - 52, 64, 24);
    logFolderGroup->setBounds (376, h - 76, 96, 64);
    openFolderButton->setBounds (392, h - 52, 64, 24);
    logTableGroup->setBounds (w - 320, h - 76, 312, 64);
    defaultsButton->setBounds (w - 304, h - 52, 64, 24);
    clearTableButton->setBounds (w - 232, h - 52, 64, 24);
    copyButton->setBounds (w - 160, h - 52, 64, 24);
    exportButton->setBounds (w - 88, h - 52, 64, 24);
}

//==============================================================================
juce::File LogTab::getResultsFile() const
{
    // With no logger this is a default File, which open and emptyFile both skip.
    return resultsLogger != nullptr ? resultsLogger->getLogFile() : juce::File();
}

juce::File LogTab::getExportFile (juce::Time when) const
{
    // The name has minute resolution, so a second export within the same minute gets the same file
    // and replaces the first.
    const auto name = when.formatted (juce::String (ProjectInfo::projectName) + " Results %Y%m%d_%H%M.csv");
    return getResultsFile().getParentDirectory().getChildFile (juce::File::createLegalFileName (name));
}

void LogTab::open (const juce::File& file)
{
    // A missing file or an empty hook is ignored silently.
    if (file.exists() && openWithDefaultApplication != nullptr)
        openWithDefaultApplication (file);
}

void LogTab::emptyFile (const juce::File& file)
{
    // A default File has no path, so there is nothing to empty.
    if (file == juce::File())
        return;

    // Writes empty text without a byte-order mark, leaving a zero-length file.
    file.replaceWithText ({}, false, false, "\r\n");
}

juce::File LogTab::applicationLogFile()
{
    // Without an application object (the tab on its own) there is no application log.
    if (juce::JUCEApplicationBase::getInstance() == nullptr)
        return {};

    const auto& logger = TarnwickApplication::getApp().appLogger;
    return logger != nullptr ? logger->getLogFile() : juce::File();
}

void LogTab::warnArchiveNotSaved (const juce::String& reason)
{
    // One box a run: every later save tries again, and the log has each failure streak.
    if (archiveWarningShown)
        return;

    // The flag is set before the box is shown and is never reset, so each tab shows at most one
    // warning.
    archiveWarningShown = true;
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                            "The results could not be saved",
                                            "The results table could not be saved to\n"
                                                + resultsModel.getArchiveFile().getFullPathName() + "\n(" + reason + ").\n\n"
                                                + "The results stay in the table, and are saved with the next measurement "
                                                  "or when the program closes, once there is room on the disk.",
                                            "OK");
}

bool LogTab::confirm (const juce::String& title, const juce::String& message)
{
    // Returns true only when OK is chosen.
    return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, title, message, "OK", "Cancel", nullptr, nullptr);
}

//==============================================================================
void LogTab::copyTableToClipboard()
{
    juce::SystemClipboard::copyTextToClipboard (resultsModel.toCsv());
}

void LogTab::exportTableToCsv()
{
    exportTableToCsv (juce::Time::getCurrentTime());
}

// The time only names the file; the contents are the table as it is at the moment of the call.
void LogTab::exportTableToCsv (juce::Time when)
{
    const auto file = getExportFile (when);
    // An existing file of that name is overwritten, with CRLF line ends.
    file.replaceWithText (resultsModel.toCsv(), false, false, "\r\n");
    open (file);
}

void LogTab::openResultsFile()
{
    open (getResultsFile());
}

void LogTab::openResultsFolder()
{
    // This folder also receives the exports.
    open (getResultsFile().getParentDirectory());
}

void LogTab::openApplicationLog()
{
    open (applicationLogFile());
}

void LogTab::confirmAndClearResultsFile()
{
    if (confirm ("Do you really want to clear the measurement results file?",
                 "This will remove your entire history of measurements from the log. This does not affect the table above."))
        emptyFile (getResultsFile());
}

void LogTab::confirmAndClearTable()
{
    if (confirm ("Do you really want to clear the log table?",
                 "This will remove your entire history of measurements from the log table. This does not affect the results file."))
    {
        // Only the table's rows are removed; the results file keeps its lines.
        resultsModel.clearRows();
        table->updateTable();
    }
}

void LogTab::confirmAndClearApplicationLog()
{
    if (confirm ("Do you really want to clear the application debug log file?",
                 "This will remove your entire history of debug information"))
        emptyFile (applicationLogFile());
}

void LogTab::resetTableLayout()
{
    table->resetColumns();
}
