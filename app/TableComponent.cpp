#include "TableComponent.h"

#include <cmath>

namespace
{
namespace Colours
{
    constexpr juce::uint32 outline = 0xff808080;
    constexpr juce::uint32 background = 0xffd3d3d3;
    constexpr juce::uint32 selectedRow = 0xffadd8e6;
    constexpr juce::uint32 oddRow = 0xffe7e7e7;
    constexpr juce::uint32 evenRow = 0xffffffff;
    constexpr juce::uint32 text = 0xff000000;
    constexpr juce::uint32 notAvailableText = 0xff808080;
    constexpr juce::uint32 cellEdge = 0x33000000;
    constexpr juce::uint32 editorBackground = 0xff000000;
    constexpr juce::uint32 editorText = 0xffffffff;
} // namespace Colours

int roundedUpWidth (const juce::Font& f, const juce::String& text)
{
    return (int) std::ceil (f.getStringWidthFloat (text));
}

/** The start of a text that is enough to lay it out on one line up to `reach` pixels: the
    shortest of doubling prefixes whose glyphs, all but the last, start beyond `reach`.
    Up to there a prefix places each glyph as the whole text does; only the last one's width
    may differ, by kerning with the character that follows it. The whole text when no prefix
    reaches that far.

    Texts can be megabytes long, and laying out every glyph of one took seconds per paint. */
juce::String prefixReaching (const juce::Font& f, const juce::String& text, float reach)
{
    constexpr int firstLength = 256;
    constexpr int longestPrefix = 1 << 16; // even characters of no width end somewhere

    auto end = text.getCharPointer();
    int length = 0;

    for (int wanted = firstLength;; wanted *= 2)
    {
        while (length < wanted && ! end.isEmpty())
        {
            ++end;
            ++length;
        }

        if (end.isEmpty())
            return text;

        juce::String prefix (text.getCharPointer(), end);
        juce::Array<int> glyphs;
        juce::Array<float> xOffsets;
        f.getGlyphPositions (prefix, glyphs, xOffsets);

        if (xOffsets.size() < 2 || xOffsets[xOffsets.size() - 2] > reach || wanted >= longestPrefix)
            return prefix;
    }
}
} // namespace

//==============================================================================
TableComponent::TableComponent (ResultTableModel* model)
    : resultsModel (model), headerListener (model)
{
    addAndMakeVisible (table);
    table.setModel (this);

    table.setColour (juce::ListBox::outlineColourId, juce::Colour (Colours::outline));
    table.setOutlineThickness (1);
    table.setColour (juce::ListBox::backgroundColourId, juce::Colour (Colours::background));
    table.setTooltip ("Right-click header for more columns, hover over cells for description, select row and press DEL key to delete");

    auto& header = table.getHeader();

    for (auto& c : resultsModel->columns)
        header.addColumn (c.shortName, c.id, widthForNewColumn (c), minimumColumnWidth, maximumColumnWidth, headerFlagsFor (c));

    // No stored layout, or one of another shape, is as good as none.
    const auto layout = HeaderLayout::fromString (resultsModel->headerState);

    if (! layout.has_value())
    {
        resultsModel->sort (resultsModel->indexOfColumnId (defaultSortColumnId), false);
    }
    else
    {
        header.restoreFromString (withinColumnLimits (withSortableSortColumn (*layout)).toString());

        // A restored sort equal to the header's initial one sends no notification; order the
        // model as the header shows, so that new results land where the header says.
        resultsModel->sort (resultsModel->indexOfColumnId (header.getSortColumnId()), header.isSortedForwards());
    }

    table.setMultipleSelectionEnabled (false);
    table.setRowHeight (rowHeight);
    header.addListener (&headerListener);
}

TableComponent::~TableComponent()
{
    table.getHeader().removeListener (&headerListener);
}

int TableComponent::headerFlagsFor (const ColumnDefinition& c)
{
    using Header = juce::TableHeaderComponent;
    int flags = Header::visible | Header::resizable | Header::draggable | Header::appearsOnColumnMenu;

    if (c.sortable)
        flags |= Header::sortable;

    if (c.id == defaultSortColumnId)
        flags |= Header::sortedBackwards;

    if (! c.visibleByDefault)
        flags &= ~Header::visible;

    return flags;
}

HeaderLayout TableComponent::withSortableSortColumn (HeaderLayout layout) const
{
    // The framework sorts by whatever id is stored, even one its header would not let the user
    // click. Anything but a sortable column (none, unknown, Notes) gets the table's first
    // sort, as at the first start.
    const auto index = layout.sortedColumnId.has_value() ? resultsModel->indexOfColumnId (*layout.sortedColumnId) : -1;

    if (index < 0 || ! resultsModel->isColumnSortable (index))
    {
        layout.sortedColumnId = defaultSortColumnId;
        layout.sortForwards = false;
    }

    return layout;
}

HeaderLayout TableComponent::withinColumnLimits (HeaderLayout layout) const
{
    // The framework takes stored widths as they are and adds them up; the header itself keeps a
    // width within the column's limits, or at the starting width when that lies below them.
    for (auto& stored : layout.columns)
    {
        const auto index = resultsModel->indexOfColumnId (stored.id);

        if (index >= 0)
        {
            const auto startingWidth = widthForNewColumn (resultsModel->columns.getReference (index));
            stored.width = juce::jlimit (juce::jmin (startingWidth, minimumColumnWidth), maximumColumnWidth, stored.width);
        }
    }

    return layout;
}

int TableComponent::widthForNewColumn (const ColumnDefinition& c) const
{
    return c.defaultWidth >= 1 ? c.defaultWidth : roundedUpWidth (font, c.shortName) + 24;
}

void TableComponent::updateTable()
{
    table.updateContent();
}

void TableComponent::resetColumns()
{
    auto& header = table.getHeader();

    for (auto& c : resultsModel->columns)
    {
        header.setColumnWidth (c.id, widthForNewColumn (c));
        header.setColumnVisible (c.id, c.visibleByDefault);
    }

    header.setSortColumnId (defaultSortColumnId, false);
    updateTable();
}

juce::String TableComponent::getCellText (int columnId, int row) const
{
    return resultsModel->getCellText (row, columnId);
}

void TableComponent::setCellText (int columnId, int row, const juce::String& text)
{
    resultsModel->setCellText (row, columnId, text);
}

void TableComponent::resized()
{
    table.setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);
}

//==============================================================================
int TableComponent::getNumRows()
{
    return resultsModel->getNumRows();
}

void TableComponent::paintRowBackground (juce::Graphics& g, int row, int, int, bool rowIsSelected)
{
    if (rowIsSelected)
        g.fillAll (juce::Colour (Colours::selectedRow));
    else
        g.fillAll (juce::Colour ((row & 1) != 0 ? Colours::oddRow : Colours::evenRow));
}

void TableComponent::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    const auto text = resultsModel->getCellTextAt (row, resultsModel->indexOfColumnId (columnId));

    const juce::Rectangle<int> textArea (2, 0, width - 4, height);

    if (text.isNotEmpty() && g.clipRegionIntersects (textArea))
    {
        g.setColour (juce::Colour (text == "N/A" ? Colours::notAvailableText : Colours::text));
        layoutOfCellText (text, width, height).draw (g);
    }

    g.setColour (juce::Colour (Colours::cellEdge));
    g.fillRect (width - 1, 0, 1, height);
}

const juce::GlyphArrangement& TableComponent::layoutOfCellText (const juce::String& text, int width, int height)
{
    auto* typeface = font.getTypefacePtr().get();

    if (typeface != cachedLayoutTypeface || cachedLayouts.size() > maxCachedLayouts)
    {
        cachedLayouts.clear();
        cachedLayoutTypeface = typeface;
    }

    // The line ends where a glyph passes the cell's width by more than a pixel: whatever
    // follows can never show, so only the text that reaches there is laid out and kept.
    const auto lineFont = font.withHeight ((float) height * fontScale);
    const auto maxWidth = (float) width - 4.0f;
    const auto shown = prefixReaching (lineFont, text, maxWidth + 1.0f);

    auto key = shown + "\x01" + juce::String (width) + "x" + juce::String (height);
    auto found = cachedLayouts.find (key);

    if (found != cachedLayouts.end())
        return found->second;

    // The same layout as Graphics::drawText.
    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText (lineFont, shown, 0.0f, 0.0f, maxWidth, false);
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), 2.0f, 0.0f, (float) width - 4.0f, (float) height, juce::Justification::centredLeft);
    return cachedLayouts.emplace (std::move (key), std::move (glyphs)).first->second;
}

juce::Component* TableComponent::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
{
    if (columnId != notesColumnId)
        return nullptr;

    auto* cell = dynamic_cast<EditableTextCustomComponent*> (existing);

    if (cell == nullptr)
        cell = new EditableTextCustomComponent (*this);

    cell->bindToCell (row, columnId);
    return cell;
}

void TableComponent::cellDoubleClicked (int, int columnId, const juce::MouseEvent&)
{
    table.autoSizeColumn (columnId);
}

void TableComponent::sortOrderChanged (int newSortColumnId, bool isForwards)
{
    resultsModel->sort (resultsModel->indexOfColumnId (newSortColumnId), isForwards);
    updateTable();
}

int TableComponent::getColumnAutoSizeWidth (int columnId)
{
    const auto index = resultsModel->indexOfColumnId (columnId);

    if (index < 0 || ! resultsModel->columns.getReference (index).formatter)
        return 0;

    const auto formatter = resultsModel->columns.getReference (index).formatter;

    const auto measuringFont = font.withHeight ((float) rowHeight * fontScale);
    auto widest = juce::jmax (32, roundedUpWidth (measuringFont, resultsModel->getColumnShortName (index)));

    for (int row = resultsModel->getNumRows(); --row >= 0;)
    {
        // A text wider than the header allows is measured only that far: the header limits
        // the width anyway.
        auto* record = resultsModel->results[row];
        const auto text = record != nullptr ? formatter (record, false) : juce::String();
        widest = juce::jmax (widest, roundedUpWidth (measuringFont, prefixReaching (measuringFont, text, (float) maximumColumnWidth)));
    }

    return juce::jmax (minimumColumnWidth, widest + 10);
}

juce::String TableComponent::getCellTooltip (int, int columnId)
{
    return resultsModel->getColumnDescription (resultsModel->indexOfColumnId (columnId));
}

void TableComponent::deleteKeyPressed (int lastRowSelected)
{
    resultsModel->removeRow (lastRowSelected);
    updateTable();
}

//==============================================================================
void TableComponent::HeaderListener::storeLayout (juce::TableHeaderComponent* header)
{
    resultsModel->headerState = header->toString();
    resultsModel->saveArchive();
}

void TableComponent::HeaderListener::tableColumnsChanged (juce::TableHeaderComponent* header)
{
    storeLayout (header);
}

void TableComponent::HeaderListener::tableColumnsResized (juce::TableHeaderComponent* header)
{
    storeLayout (header);
}

void TableComponent::HeaderListener::tableSortOrderChanged (juce::TableHeaderComponent* header)
{
    resultsModel->sort (resultsModel->indexOfColumnId (header->getSortColumnId()), header->isSortedForwards());
    storeLayout (header);
}

//==============================================================================
TableComponent::EditableTextCustomComponent::EditableTextCustomComponent (TableComponent& ownerTable)
    : owner (ownerTable)
{
    setEditable (false, true, false);
    setFont (owner.font);
    setColour (juce::Label::textColourId, juce::Colour (Colours::text));
    setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (Colours::editorBackground));
    setColour (juce::Label::textWhenEditingColourId, juce::Colour (Colours::editorText));
}

void TableComponent::EditableTextCustomComponent::bindToCell (int rowNumber, int columnIdentifier)
{
    row = rowNumber;
    columnId = columnIdentifier;
    setText (owner.getCellText (columnId, row), juce::dontSendNotification);
    setTooltip (owner.getCellTooltip (row, columnId));
}

void TableComponent::EditableTextCustomComponent::mouseDown (const juce::MouseEvent& e)
{
    owner.table.selectRowsBasedOnModifierKeys (row, e.mods, false);
}

void TableComponent::EditableTextCustomComponent::paint (juce::Graphics& g)
{
    auto& lf = getLookAndFeel();

    if (dynamic_cast<juce::LookAndFeel_V4*> (&lf) == nullptr)
        lf.setColour (juce::Label::textColourId, juce::Colour (Colours::text));

    juce::Label::paint (g);
}

void TableComponent::EditableTextCustomComponent::textWasEdited()
{
    owner.setCellText (columnId, row, getText());
}

juce::TextEditor* TableComponent::EditableTextCustomComponent::createEditorComponent()
{
    auto* editor = juce::Label::createEditorComponent();

    // On one line a note of megabytes runs millions of pixels wide, past what the renderer's
    // coordinates hold: the editor crashed drawing it. Wrapped, it is only ever as wide as the
    // cell; the return key still ends the edit.
    if (getText().length() > longNoteLength)
    {
        editor->setMultiLine (true, true);
        editor->setReturnKeyStartsNewLine (false);
    }

    return editor;
}

void TableComponent::EditableTextCustomComponent::editorShown (juce::TextEditor* editor)
{
    // The framework selects the whole text, and the editor measures a selection glyph by glyph
    // on every paint: a long note starts with the caret at its start instead.
    if (editor != nullptr && editor->getTotalNumChars() > longNoteLength)
        editor->setCaretPosition (0);

    juce::Label::editorShown (editor);
}
