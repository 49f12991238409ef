#pragma once

#include "app/TableComponent.h"
#include "results/ResultTableModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The Log tab: the results table with its model and archive, the results file (a CSV line per
    measurement), and buttons to copy, export, open and empty the table and the files.
*/
class LogTab : public juce::Component
{
public:
    LogTab();
    ~LogTab() override;

    /** Hands over one finished measurement: a table row, the archive and a results-file line. */
    void addResult (const VexoResult& result);

    void paint (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    void copyTableToClipboard();
    void exportTableToCsv();
    void exportTableToCsv (juce::Time when);
    void openResultsFile();
    void openResultsFolder();
    void openApplicationLog();
    void confirmAndClearResultsFile();
    void confirmAndClearTable();
    void confirmAndClearApplicationLog();
    void resetTableLayout();

    /** The file of the export made at that local time. */
    juce::File getExportFile (juce::Time when) const;
    juce::File getResultsFile() const;

    /** Opens an existing file or folder with the desktop's default application; tests put a
        stand-in here so that nothing is launched. */
    std::function<void (const juce::File&)> openWithDefaultApplication = [] (const juce::File& f)
    { f.startAsProcess(); };

    static constexpr juce::int64 maxInitialResultsFileSizeBytes = 10 * 1024 * 1024;

    //==============================================================================
    ResultTableModel resultsModel;
    std::unique_ptr<juce::FileLogger> resultsLogger;
    std::unique_ptr<TableComponent> table;
    std::unique_ptr<juce::GroupComponent> logTableGroup;
    std::unique_ptr<juce::GroupComponent> logFolderGroup;
    std::unique_ptr<juce::GroupComponent> applicationLogGroup;
    std::unique_ptr<juce::GroupComponent> resultsFileGroup;
    std::unique_ptr<juce::TextButton> copyButton;
    std::unique_ptr<juce::TextButton> exportButton;
    std::unique_ptr<juce::TextButton> openResultsFileButton;
    std::unique_ptr<juce::TextButton> openFolderButton;
    std::unique_ptr<juce::TextButton> clearResultsFileButton;
    std::unique_ptr<juce::TextButton> clearTableButton;
    std::unique_ptr<juce::TextButton> openApplicationLogButton;
    std::unique_ptr<juce::TextButton> clearApplicationLogButton;
    std::unique_ptr<juce::TextButton> defaultsButton;

private:
    void open (const juce::File&);
    static bool confirm (const juce::String& title, const juce::String& message);
    static juce::File applicationLogFile();
    static void emptyFile (const juce::File&);
    void warnArchiveNotSaved (const juce::String& reason);

    bool archiveWarningShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogTab)
};
