#pragma once

#include "results/ColumnDefinition.h"
#include "results/ResultsArchive.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** Orders two results by one column; a backwards sort swaps the operands instead of negating
    the answer, so rows that compare equal stay equal in both directions. */
struct ColumnComparator
{
    ColumnComparator (bool sortForwards, ColumnDefinition::LessThan columnLessThan)
        : forwards (sortForwards), lessThan (std::move (columnLessThan))
    {
    }

    bool operator() (const VexoResult* a, const VexoResult* b) const
    {
        return forwards ? lessThan (a, b) : lessThan (b, a);
    }

    bool forwards;
    ColumnDefinition::LessThan lessThan;
};

/** Every measurement result the results table shows, in display order, with the column
    definitions, the remembered sort, the table header's layout text and the XML archive that keeps
    all of it from one run to the next.

    Rows are addressed by row index, columns by column index (definition order) or column id.
    Indexes outside the table never fail: texts are empty, column fields take the default
    definition's values, removals and edits do nothing. Message thread only.
*/
class ResultTableModel
{
public:
    /** Builds the columns and loads the archive from the user's application-data folder, or
        creates it empty there. */
    ResultTableModel();

    /** The same with the archive at another place (tests, benchmarks). */
    explicit ResultTableModel (const juce::File& archiveLocation);

    ~ResultTableModel();

    static juce::File getDefaultArchiveFile();

    //==============================================================================
    int getNumRows() const { return results.size(); }
    void addResult (const VexoResult& result);
    void removeRow (int row);
    void clearRows();

    //==============================================================================
    int getNumColumns() const { return columns.size(); }
    int indexOfColumnId (int columnId) const;
    int getColumnId (int columnIndex) const;
    juce::String getColumnShortName (int columnIndex) const;
    juce::String getColumnDescription (int columnIndex) const;
    int getColumnDefaultWidth (int columnIndex) const;
    bool isColumnVisibleByDefault (int columnIndex) const;
    bool isColumnSortable (int columnIndex) const;

    //==============================================================================
    juce::String getCellTextAt (int row, int columnIndex) const;
    juce::String getCellText (int row, int columnId) const;
    void setCellText (int row, int columnId, const juce::String& text);

    /** Sorts the rows by a column index and remembers it for results added later; an index
        outside the column list, or of a column that is not sortable, changes nothing. */
    void sort (int columnIndex, bool forwards);
    int getSortColumnIndex() const { return sortColumnIndex; }
    bool isSortedForwards() const { return sortForwards; }

    //==============================================================================
    static juce::String quoteForCsv (const juce::String& text, bool forCsv);
    juce::String csvHeaderLine() const;
    juce::String csvRowLine (const VexoResult* result) const;
    juce::String toCsv() const;

    //==============================================================================
    void buildColumns();

    /** Rewrites the whole archive from the header state and the rows. When that fails the
        previous file stays, the rows stay here, onArchiveSaveFailed hears the reason, and every
        later save (the last one at destruction) tries again. */
    juce::Result saveArchive();

    /** Told of every failed archive save, with the reason; set by the component that shows the
        table, which tells the user. */
    std::function<void (const juce::String& reason)> onArchiveSaveFailed;

    /** Replaces the header state and the rows from the archive. */
    void loadArchive();

    static std::unique_ptr<juce::XmlElement> resultToXml (const VexoResult& result);
    static std::unique_ptr<VexoResult> resultFromXml (const juce::XmlElement& element);

    const juce::File& getArchiveFile() const { return archive.getFile(); }

    /** Where the last unreadable archive was kept before it was replaced (none when it never
        happened). */
    const juce::File& getUnreadableArchiveCopy() const { return archive.getUnreadableCopy(); }

    //==============================================================================
    juce::String headerState;
    juce::OwnedArray<VexoResult> results;
    juce::Array<ColumnDefinition> columns;

private:
    void openArchive();
    const ColumnDefinition* findColumn (int columnIndex) const;

    ResultsArchive archive;
    int sortColumnIndex = 0;
    bool sortForwards = true;

    JUCE_DECLARE_NON_COPYABLE (ResultTableModel)
};
