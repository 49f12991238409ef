#pragma once

#include "results/HeaderLayout.h"
#include "results/ResultTableModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <unordered_map>

/** The results table: one header column per column definition, the rows of the results model,
    sorting, resizing, hiding and dragging of columns through the header, an editable Notes column
    and the delete key. Every change of the header's layout is stored in the model and archived.
*/
class TableComponent : public juce::Component,
                       public juce::TableListBoxModel
{
public:
    explicit TableComponent (ResultTableModel* model);
    ~TableComponent() override;

    /** Re-reads the row count and repaints the rows. */
    void updateTable();

    /** Default widths, visibility and the Date/Time sort; the column order stays. */
    void resetColumns();

    juce::String getCellText (int columnId, int row) const;
    void setCellText (int columnId, int row, const juce::String& text);

    juce::TableListBox& getTable() { return table; }

    //==============================================================================
    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int row, int columnId, bool isRowSelected, juce::Component* existing) override;
    void cellDoubleClicked (int row, int columnId, const juce::MouseEvent&) override;
    void sortOrderChanged (int newSortColumnId, bool isForwards) override;
    int getColumnAutoSizeWidth (int columnId) override;
    juce::String getCellTooltip (int row, int columnId) override;
    void deleteKeyPressed (int lastRowSelected) override;

    void resized() override;

    //==============================================================================
    /** Stores the header's layout in the model, and sorts the model when the header's sort
        changes. */
    class HeaderListener : public juce::TableHeaderComponent::Listener
    {
    public:
        explicit HeaderListener (ResultTableModel* model)
            : resultsModel (model) {}

        void tableColumnsChanged (juce::TableHeaderComponent*) override;
        void tableColumnsResized (juce::TableHeaderComponent*) override;
        void tableSortOrderChanged (juce::TableHeaderComponent*) override;
        void tableColumnDraggingChanged (juce::TableHeaderComponent*, int) override {}

    private:
        void storeLayout (juce::TableHeaderComponent*);

        ResultTableModel* resultsModel;
    };

    /** The Notes cell: a single click selects the row, a double click edits the note. */
    class EditableTextCustomComponent : public juce::Label
    {
    public:
        explicit EditableTextCustomComponent (TableComponent& ownerTable);

        void bindToCell (int rowNumber, int columnIdentifier);
        int getRow() const { return row; }

        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        void textWasEdited() override;
        void editorShown (juce::TextEditor*) override;
        juce::TextEditor* createEditorComponent() override;

        /** Longer notes are edited wrapped within the cell, with nothing selected. */
        static constexpr int longNoteLength = 4096;

    private:
        TableComponent& owner;
        int row = 0;
        int columnId = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditableTextCustomComponent)
    };

    /** The header's property flags for a column when it is first added. */
    static int headerFlagsFor (const ColumnDefinition&);

    static constexpr int notesColumnId = 31;
    static constexpr int defaultSortColumnId = 1; // Date/Time, newest first
    static constexpr int minimumColumnWidth = 50;
    static constexpr int maximumColumnWidth = 400;

private:
    int widthForNewColumn (const ColumnDefinition&) const;
    HeaderLayout withSortableSortColumn (HeaderLayout) const;
    HeaderLayout withinColumnLimits (HeaderLayout) const;
    const juce::GlyphArrangement& layoutOfCellText (const juce::String& text, int width, int height);

    juce::Font font;
    juce::TableListBox table;
    ResultTableModel* resultsModel;
    HeaderListener headerListener;
    int rowHeight = 18;
    float fontScale = 0.7f;

    struct StringHash
    {
        size_t operator() (const juce::String& s) const noexcept { return (size_t) s.hash(); }
    };

    static constexpr size_t maxCachedLayouts = 4096;
    std::unordered_map<juce::String, juce::GlyphArrangement, StringHash> cachedLayouts;
    juce::Typeface* cachedLayoutTypeface = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TableComponent)
};
