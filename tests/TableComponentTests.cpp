/*
 * Tests the results table view against its model. Covered are the header built from the model's
 * column definitions, the sort the view applies to the model's rows, and the header layout the
 * model keeps as headerState and writes to the archive. Painting, note editing, row deletion,
 * auto-sizing and tooltips are checked too. Header changes reach the archive only after the
 * message loop is pumped, so every check of the archived layout follows pumpFor. Rows are added
 * straight into results in a known unsorted order, and the view sorts them when it is built.
 */
#include "app/TableComponent.h"
#include "support/MessagePump.h"
#include "support/SampleResults.h"

#include <gtest/gtest.h>

namespace
{
// Builds a mouse event at (5, 5) inside target. It has no modifiers, zero pressure, orientation,
// rotation and tilt, is pressed and happening now, and was not dragged; a click count of 2 marks a
// double-click.
juce::MouseEvent mouseEventFor (juce::Component& target, int clicks)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             { 5.0f, 5.0f },
             juce::ModifierKeys(),
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             &target,
             &target,
             now,
             { 5.0f, 5.0f },
             now,
             clicks,
             false };
}

class TableComponentTest : public testing::Test
{
protected:
    // Each test starts from an empty application-data folder, so the default archive holds nothing
    // from earlier tests.
    void SetUp() override { freshApplicationDataFolder(); }

    static juce::File archive() { return ResultTableModel::getDefaultArchiveFile(); }

    // Reads the state attribute of the archive's TABLE_HEADER element. When the file does not
    // parse or lacks that element, it returns the "<no archive>" marker so a comparison fails
    // readably.
    static juce::String archivedHeaderState()
    {
        auto xml = juce::XmlDocument::parse (archive());
        auto* header = xml != nullptr ? xml->getChildByName ("TABLE_HEADER") : nullptr;
        return header != nullptr ? header->getStringAttribute ("state") : juce::String ("<no archive>");
    }

    // getNumColumns (false) counts hidden columns too, so the list holds every column id in header
    // order.
    static juce::Array<int> visibleOrder (juce::TableHeaderComponent& header)
    {
        juce::Array<int> ids;

        for (int i = 0; i < header.getNumColumns (false); ++i)
            ids.add (header.getColumnIdOfIndex (i, false));

        return ids;
    }

    // Each date becomes a sample result named "Device <date>". Rows are appended in the given
    // order without sorting, so the view's own sort can be observed when it is built.
    static void addRows (ResultTableModel& model, std::initializer_list<juce::int64> dates)
    {
        for (auto d : dates)
        {
            auto r = makeSampleResult (d);
            r.deviceName = "Device " + juce::String (d);
            model.results.add (new VexoResult (r));
        }
    }

    static juce::Array<juce::int64> datesOf (const ResultTableModel& model)
    {
        juce::Array<juce::int64> dates;

        for (auto* r : model.results)
            dates.add (r->dateTime);

        return dates;
    }
};
} // namespace

// The model defines 34 columns, 18 of them shown by default. The header starts sorted by id 1,
// descending.
TEST_F (TableComponentTest, HeaderColumnsFollowTheDefinitions)
{
    ResultTableModel model;
    TableComponent view (&model);
    auto& header = view.getTable().getHeader();

    ASSERT_EQ (header.getNumColumns (false), 34);
    EXPECT_EQ (header.getNumColumns (true), 18);
    EXPECT_EQ (header.getSortColumnId(), 1);
    EXPECT_FALSE (header.isSortedForwards());

    juce::PopupMenu menu;
    header.addMenuItems (menu, 0);
    juce::Array<int> menuIds;

    // Column ids lie between 1 and 36, with gaps since there are only 34, so menu entries outside
    // that range belong to the table itself.
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
    {
        auto& item = items.getItem();

        if (item.itemID < 1 || item.itemID > 36)
            continue; // the table's own auto-size entries and their separator

        menuIds.add (item.itemID);
        EXPECT_EQ (item.isTicked, header.isColumnVisible (item.itemID)) << item.itemID;
        EXPECT_EQ (item.isEnabled, item.itemID != 1) << "the sorting column cannot be hidden";
    }

    EXPECT_EQ (menuIds.size(), 34);

    for (int i = 0; i < 34; ++i)
    {
        // The definitions are in header order, and each short name is the header title.
        const auto& c = model.columns.getReference (i);
        SCOPED_TRACE (c.id);
        EXPECT_EQ (header.getColumnIdOfIndex (i, false), c.id);
        EXPECT_EQ (header.getColumnName (c.id), c.shortName);
        EXPECT_EQ (header.getColumnWidth (c.id), c.defaultWidth) << "first widths are not raised to the minimum";
        EXPECT_EQ (header.isColumnVisible (c.id), c.visibleByDefault);

        // The juce header flags are visible 1, resizable 2, draggable 4, column menu 8, sortable
        // 16 and sorted backwards 64. Id 1 gets 1+2+4+8+16+64 = 95 for the default descending
        // sort. Notes (id 31) gets 15, lacking sortable. Other columns get 31, or 30 when hidden
        // by default.
        const int expectedFlags = c.id == 1 ? 95 : (c.id == 31 ? 15 : (c.visibleByDefault ? 31 : 30));
        EXPECT_EQ (TableComponent::headerFlagsFor (c), expectedFlags);
    }

    // Notes is not sortable: a click on its header leaves the sort alone.
    header.columnClicked (31, {});
    EXPECT_EQ (header.getSortColumnId(), 1);
    header.columnClicked (3, {});
    EXPECT_EQ (header.getSortColumnId(), 3);
}

// Rows 1, 3, 2 come out as 3, 2, 1 because the view applies the default descending sort on column
// index 0 when it is built.
TEST_F (TableComponentTest, FirstStartSortsNewestFirstAndArchivesTheLayout)
{
    ResultTableModel model;
    addRows (model, { 1, 3, 2 });
    TableComponent view (&model);

    EXPECT_EQ (datesOf (model), (juce::Array<juce::int64> { 3, 2, 1 }));
    EXPECT_EQ (model.getSortColumnIndex(), 0);
    EXPECT_FALSE (model.isSortedForwards());

    // The layout is archived asynchronously, so the archive is read only after pumping.
    pumpFor (30);
    EXPECT_EQ (model.headerState, view.getTable().getHeader().toString());
    EXPECT_EQ (archivedHeaderState(), model.headerState);
}

// The first view is changed and then destroyed. Its archived layout is read back by a new model
// and applied by a new view.
TEST_F (TableComponentTest, StoredLayoutIsRestoredWithItsSort)
{
    juce::String layout;

    {
        ResultTableModel model;
        TableComponent view (&model);
        auto& header = view.getTable().getHeader();
        header.moveColumn (3, 33);
        header.setColumnWidth (2, 222);
        header.setColumnVisible (7, true);
        header.setColumnVisible (20, false);
        header.setSortColumnId (36, true);
        pumpFor (30);
        layout = archivedHeaderState();
    }

    ResultTableModel model;
    // The model loads headerState from the default archive by itself, before any view exists.
    EXPECT_EQ (model.headerState, layout);
    addRows (model, { 1, 2, 3 });

    for (int i = 0; i < 3; ++i)
        model.results[i]->coreAudioOutputBufferFrameSize = 10 - i;

    TableComponent view (&model);
    auto& header = view.getTable().getHeader();
    EXPECT_EQ (header.getColumnIdOfIndex (33, false), 3);
    EXPECT_EQ (header.getColumnWidth (2), 222);
    EXPECT_TRUE (header.isColumnVisible (7));
    EXPECT_FALSE (header.isColumnVisible (20));
    EXPECT_EQ (header.getSortColumnId(), 36);
    EXPECT_TRUE (header.isSortedForwards());

    // Id 36 is the definition at index 15.
    EXPECT_EQ (model.getSortColumnIndex(), 15);
    EXPECT_TRUE (model.isSortedForwards());
    EXPECT_EQ (datesOf (model), (juce::Array<juce::int64> { 3, 2, 1 }));

    pumpFor (30);
    // Restoring writes the same state back, so the archive is unchanged.
    EXPECT_EQ (archivedHeaderState(), layout);
}

TEST_F (TableComponentTest, RestoredDefaultSortPlacesNewResultsAsTheHeaderShows)
{
    ResultTableModel model;
    model.headerState = "<TABLELAYOUT sortedCol=\"1\" sortForwards=\"0\"/>";
    addRows (model, { 2, 1, 3 });

    TableComponent view (&model);
    EXPECT_EQ (model.getSortColumnIndex(), 0);
    EXPECT_FALSE (model.isSortedForwards());

    // addResult places date 5 first to match the restored descending sort, instead of appending
    // it.
    model.addResult (makeSampleResult (5));
    EXPECT_EQ (datesOf (model), (juce::Array<juce::int64> { 5, 3, 2, 1 }));
}

TEST_F (TableComponentTest, StoredSortByAColumnThatIsNotSortableGivesTheFirstSort)
{
    // Notes, an unknown id, none: the header would not let the user sort so.
    const char* const layouts[] = {
        "<TABLELAYOUT sortedCol=\"31\" sortForwards=\"1\"/>",
        "<TABLELAYOUT sortedCol=\"31\" sortForwards=\"0\"><COLUMN id=\"31\" visible=\"1\" width=\"200\"/></TABLELAYOUT>",
        "<TABLELAYOUT sortedCol=\"12\" sortForwards=\"1\"/>",
        "<TABLELAYOUT sortedCol=\"-3\" sortForwards=\"1\"/>",
        "<TABLELAYOUT sortedCol=\"0\" sortForwards=\"1\"/>",
        "<TABLELAYOUT sortForwards=\"1\"/>",
    };

    for (auto* layout : layouts)
    {
        SCOPED_TRACE (layout);
        // SetUp runs only once per test, and the previous case archived its own layout, so each
        // case clears the folder again.
        freshApplicationDataFolder();
        ResultTableModel model;
        model.headerState = layout;
        addRows (model, { 2, 1, 3 });

        // Notes "0", "1", "2" on dates 2, 1, 3 would make a Notes sort visible. Forwards it keeps
        // 2, 1, 3 and backwards it gives 3, 1, 2, neither of which is the expected 3, 2, 1.
        for (int i = 0; i < 3; ++i)
            model.results[i]->notes = juce::String (i);

        TableComponent view (&model);
        auto& header = view.getTable().getHeader();
        EXPECT_EQ (header.getSortColumnId(), 1);
        EXPECT_FALSE (header.isSortedForwards());
        EXPECT_EQ (model.getSortColumnIndex(), 0);
        EXPECT_FALSE (model.isSortedForwards());
        EXPECT_EQ (datesOf (model), (juce::Array<juce::int64> { 3, 2, 1 }));

        model.addResult (makeSampleResult (5));
        EXPECT_EQ (datesOf (model), (juce::Array<juce::int64> { 5, 3, 2, 1 }));

        pumpFor (30);
        // The archive receives the corrected sort, not the stored one.
        EXPECT_TRUE (archivedHeaderState().startsWith ("<TABLELAYOUT sortedCol=\"1\" sortForwards=\"0\">")) << archivedHeaderState();
    }
}

TEST_F (TableComponentTest, EveryHeaderChangeIsStoredAndArchived)
{
    ResultTableModel model;
    addRows (model, { 1, 2, 3 });
    TableComponent view (&model);
    auto& header = view.getTable().getHeader();
    pumpFor (30);

    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        { "resized", [&]
          { header.setColumnWidth (3, 300); } },
        { "moved", [&]
          { header.moveColumn (2, 10); } },
        { "shown", [&]
          { header.setColumnVisible (4, true); } },
        { "hidden", [&]
          { header.setColumnVisible (6, false); } },
        { "sorted", [&]
          { header.setSortColumnId (3, true); } },
    };

    for (auto& [name, change] : changes)
    {
        SCOPED_TRACE (name);
        // Overwriting the archive with "stale" makes each check prove a fresh write caused by that
        // change alone.
        ASSERT_TRUE (archive().replaceWithText ("stale"));
        const auto before = model.headerState;

        change();
        pumpFor (30);

        EXPECT_NE (model.headerState, before);
        EXPECT_EQ (model.headerState, header.toString());
        EXPECT_EQ (archivedHeaderState(), model.headerState);
    }

    // The last change sorts by id 3 forwards. Id 3 is the definition at index 2, and the names
    // "Device 1" to "Device 3" order the dates 1, 2, 3.
    EXPECT_EQ (model.getSortColumnIndex(), 2);
    EXPECT_EQ (datesOf (model), (juce::Array<juce::int64> { 1, 2, 3 }));
}

TEST_F (TableComponentTest, DefaultsRestoreWidthsVisibilityAndSortButNotOrder)
{
    ResultTableModel model;
    addRows (model, { 1, 2 });
    TableComponent view (&model);
    auto& header = view.getTable().getHeader();

    header.moveColumn (3, 33);
    header.setColumnWidth (1, 333);
    header.setColumnVisible (7, true);
    header.setColumnVisible (5, true);
    header.setColumnVisible (2, false);
    header.setSortColumnId (8, true);
    pumpFor (30);

    // Puts back default visibility, widths and the descending sort on id 1. A moved column keeps
    // its position and the rows stay.
    view.resetColumns();
    pumpFor (30);

    EXPECT_EQ (header.getColumnIdOfIndex (33, false), 3) << "dragged columns stay where they are";
    EXPECT_EQ (header.getSortColumnId(), 1);
    EXPECT_FALSE (header.isSortedForwards());
    EXPECT_EQ (model.getSortColumnIndex(), 0);
    EXPECT_FALSE (model.isSortedForwards());
    EXPECT_EQ (model.getNumRows(), 2);

    for (auto& c : model.columns)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (header.isColumnVisible (c.id), c.visibleByDefault);
        EXPECT_EQ (header.getColumnWidth (c.id), juce::jmax (50, c.defaultWidth)) << "narrow columns come back at the minimum";
    }

    EXPECT_EQ (archivedHeaderState(), header.toString());
}

TEST_F (TableComponentTest, HeaderSortByAnIdThatDiffersFromItsIndex)
{
    ResultTableModel model;
    addRows (model, { 1, 2, 3 });

    // dateTime % 3 gives frame sizes 1, 2, 0 for dates 1, 2, 3. A descending sort on id 36, which
    // is definition index 15, orders them 2, 1, 0, so the dates come out 2, 1, 3.
    for (int i = 0; i < 3; ++i)
        model.results[i]->coreAudioOutputBufferFrameSize = (int) model.results[i]->dateTime % 3;

    TableComponent view (&model);
    view.getTable().getHeader().setSortColumnId (36, false);
    pumpFor (30);

    EXPECT_EQ (model.getSortColumnIndex(), 15);
    EXPECT_FALSE (model.isSortedForwards());
    EXPECT_EQ (datesOf (model), (juce::Array<juce::int64> { 2, 1, 3 }));
}

TEST_F (TableComponentTest, RowsAndCellsPaintWithTheirColours)
{
    ResultTableModel model;
    TableComponent view (&model);
    constexpr int w = 120, h = 18;

    // Paints only the row background into a transparent image; the centre pixel gives its colour.
    auto pixelsOfRow = [&] (int row, bool selected)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        view.paintRowBackground (g, row, w, h, selected);
        return image;
    };

    // Even rows are white and odd rows light grey. A selected row is light blue whatever its
    // index.
    EXPECT_EQ (pixelsOfRow (0, false).getPixelAt (60, 9).getARGB(), 0xffffffffu);
    EXPECT_EQ (pixelsOfRow (1, false).getPixelAt (60, 9).getARGB(), 0xffe7e7e7u);
    EXPECT_EQ (pixelsOfRow (2, false).getPixelAt (60, 9).getARGB(), 0xffffffffu);
    EXPECT_EQ (pixelsOfRow (1, true).getPixelAt (60, 9).getARGB(), 0xffadd8e6u);

    auto valid = makeSampleResult();
    auto invalid = makeSampleResult (2);
    invalid.validMeasurement = false;
    invalid.activeInput = "n/a";
    model.results.add (new VexoResult (valid));
    model.results.add (new VexoResult (invalid));

    // The darkest pixel of a cell painted over white tells the text's colour.
    auto darkestOfCell = [&] (int row, int columnId, juce::Colour* edge = nullptr)
    {
        // The last pixel column holds the cell's separator. It is left out of the text search and
        // returned through edge instead.
        juce::Image image (juce::Image::RGB, w, h, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        view.paintCell (g, row, columnId, w, h, false);

        if (edge != nullptr)
            *edge = image.getPixelAt (w - 1, 9);

        int darkest = 255;

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w - 1; ++x)
                darkest = juce::jmin (darkest, (int) image.getPixelAt (x, y).getRed());

        return darkest;
    };

    juce::Colour edge;
    EXPECT_LT (darkestOfCell (0, 18, &edge), 0x40) << "a measured latency is black";
    EXPECT_NEAR (edge.getRed(), 0xcc, 1) << "black at 20 % over white";
    EXPECT_EQ (edge.getRed(), edge.getBlue());

    // For an invalid measurement, column 18 shows grey "N/A". The bounds accept grey text but
    // reject an empty cell, whose darkest pixel would stay white. Column 5 holds the result's own
    // "n/a" text, which stays black.
    const auto notAvailable = darkestOfCell (1, 18);
    EXPECT_GE (notAvailable, 0x7f) << "\"N/A\" is grey";
    EXPECT_LT (notAvailable, 0xc0) << "\"N/A\" is drawn";
    EXPECT_LT (darkestOfCell (1, 5), 0x40) << "\"n/a\" is black";
}

TEST_F (TableComponentTest, CellTextLooksExactlyAsTheFrameworksTextDrawing)
{
    ResultTableModel model;
    TableComponent view (&model);
    auto r = makeSampleResult();
    r.deviceName = "A device name far too long to fit into the narrow cell";
    model.results.add (new VexoResult (r));

    // Column 3 gets the long device name, clipped at width 90 and with room at 400; column 1 is
    // tested at 121 and column 20 at 50.
    for (auto [columnId, width] : { std::pair { 3, 90 }, { 3, 400 }, { 1, 121 }, { 20, 50 } })
    {
        SCOPED_TRACE (columnId);
        const int height = 18;
        const auto text = model.getCellText (0, columnId);

        for (int pass = 0; pass < 2; ++pass) // the second pass draws from the layout cache
        {
            juce::Image painted (juce::Image::RGB, width, height, true), reference (juce::Image::RGB, width, height, true);

            {
                juce::Graphics g (painted);
                g.fillAll (juce::Colours::white);
                view.paintCell (g, 0, columnId, width, height, false);
            }

            {
                // The reference draws black text in a font 0.7 times the row height, inset 2
                // pixels on each side, centred vertically and cut without ellipsis. It then adds a
                // separator of black at 0x33 alpha, about 20 %, in the last pixel column. Every
                // pixel of the painted cell must match.
                juce::Graphics g (reference);
                g.fillAll (juce::Colours::white);
                g.setColour (juce::Colours::black);
                g.setFont (juce::Font().withHeight (height * 0.7f));
                g.drawText (text, 2, 0, width - 4, height, juce::Justification::centredLeft, false);
                g.setColour (juce::Colour (0x33000000));
                g.fillRect (width - 1, 0, 1, height);
            }

            int differing = 0;

            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    differing += painted.getPixelAt (x, y) != reference.getPixelAt (x, y) ? 1 : 0;

            EXPECT_EQ (differing, 0);
        }
    }
}

TEST_F (TableComponentTest, SelectedRowShowsInTheRenderedTable)
{
    ResultTableModel model;
    addRows (model, { 1, 2, 3 });
    TableComponent view (&model);
    view.setSize (1800, 120);
    view.updateTable();
    view.getTable().selectRow (1);

    const auto snapshot = view.createComponentSnapshot (view.getLocalBounds());
    const int headerHeight = view.getTable().getHeader().getHeight();
    const int x = 1750; // right of the last visible column

    // Rows are 18 pixels high and start one pixel below the header; adding 9 samples the middle of
    // a row.
    auto rowColour = [&] (int row)
    { return snapshot.getPixelAt (x, headerHeight + 1 + row * 18 + 9).getARGB(); };

    EXPECT_EQ (rowColour (0), 0xffffffffu);
    EXPECT_EQ (rowColour (1), 0xffadd8e6u);
    EXPECT_EQ (rowColour (2), 0xffffffffu);
    EXPECT_EQ (snapshot.getPixelAt (x, 118).getARGB(), 0xffd3d3d3u) << "background below the rows";
}

TEST_F (TableComponentTest, NotesCellSelectsOnClickEditsOnDoubleClickAndArchivesTheEdit)
{
    ResultTableModel model;
    addRows (model, { 1, 2 });
    TableComponent view (&model);
    view.setSize (1600, 200);
    // The view is put on the desktop and made visible as a shown table would be, so the cell can
    // open its text editor.
    view.addToDesktop (0);
    view.setVisible (true);
    view.updateTable();

    // The notes column (id 31) of row 1 is a custom component created by the table.
    auto* cell = dynamic_cast<TableComponent::EditableTextCustomComponent*> (view.getTable().getCellComponent (31, 1));
    ASSERT_NE (cell, nullptr);
    EXPECT_EQ (cell->getText(), "first run");
    EXPECT_EQ (cell->getTooltip(), "User notes/comments (double-click to edit)");

    // A single click selects the cell's row but does not start editing.
    cell->mouseDown (mouseEventFor (*cell, 1));
    EXPECT_EQ (view.getTable().getSelectedRow(), 1);
    EXPECT_FALSE (cell->isBeingEdited());

    // Escape discards.
    static_cast<juce::Component*> (cell)->mouseDoubleClick (mouseEventFor (*cell, 2));
    ASSERT_TRUE (cell->isBeingEdited());
    cell->getCurrentTextEditor()->setText ("thrown away");
    cell->getCurrentTextEditor()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pumpFor (30);
    EXPECT_FALSE (cell->isBeingEdited());
    EXPECT_EQ (model.results[1]->notes, "first run");

    // Return commits to the record and the archive.
    ASSERT_TRUE (archive().replaceWithText ("stale"));
    static_cast<juce::Component*> (cell)->mouseDoubleClick (mouseEventFor (*cell, 2));
    ASSERT_TRUE (cell->isBeingEdited());
    // The ampersand and quotes must survive the round trip through the XML archive.
    cell->getCurrentTextEditor()->setText ("loopback via patchbay & \"desk\"");
    cell->getCurrentTextEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpFor (30);
    EXPECT_FALSE (cell->isBeingEdited());
    EXPECT_EQ (model.results[1]->notes, "loopback via patchbay & \"desk\"");
    EXPECT_EQ (model.results[0]->notes, "first run");

    // A model read from the archive file proves the edit was written to disk, not just kept in
    // memory.
    ResultTableModel reloaded (archive());
    ASSERT_EQ (reloaded.getNumRows(), 2);
    EXPECT_EQ (reloaded.results[1]->notes, "loopback via patchbay & \"desk\"");

    view.removeFromDesktop();
}

TEST_F (TableComponentTest, DeleteKeyRemovesTheSelectedRowAndAlwaysRewritesTheArchive)
{
    ResultTableModel model;
    addRows (model, { 1, 2, 3 });
    TableComponent view (&model);
    view.setSize (800, 200);
    view.updateTable();

    // The view has sorted the rows to 3, 2, 1, so selected row 1 is date 2.
    view.getTable().selectRow (1);
    ASSERT_TRUE (archive().replaceWithText ("stale"));
    EXPECT_TRUE (view.getTable().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (datesOf (model), (juce::Array<juce::int64> { 3, 1 }));
    EXPECT_EQ (ResultTableModel (archive()).getNumRows(), 2);

    ASSERT_TRUE (archive().replaceWithText ("stale"));
    // A row index past the end removes nothing, yet the archive is still rewritten.
    view.deleteKeyPressed (7);
    EXPECT_EQ (model.getNumRows(), 2);
    EXPECT_EQ (ResultTableModel (archive()).getNumRows(), 2);
}

TEST_F (TableComponentTest, AutoSizeFitsTheWidestCellWithinTheHeaderLimits)
{
    ResultTableModel model;
    TableComponent view (&model);
    auto& header = view.getTable().getHeader();

    // With no rows the width falls back to 50. A column id with no definition gives 0.
    EXPECT_EQ (view.getColumnAutoSizeWidth (6), 50) << "empty table, short name";
    EXPECT_EQ (view.getColumnAutoSizeWidth (99), 0);

    addRows (model, { 1, 2 });
    model.results[0]->deviceName = "A";
    model.results[1]->deviceName = "A rather long device name for the width";
    const auto font = juce::Font().withHeight (18 * 0.7f);
    // The auto-size width is the widest cell text measured in the cell font, rounded up, plus 10
    // pixels of padding.
    EXPECT_EQ (view.getColumnAutoSizeWidth (3), (int) std::ceil (font.getStringWidthFloat (model.results[1]->deviceName)) + 10);

    // Double-clicking a cell sizes its column to the auto-size width.
    view.cellDoubleClicked (0, 3, mouseEventFor (view, 2));
    EXPECT_EQ (header.getColumnWidth (3), view.getColumnAutoSizeWidth (3));

    // 300 characters of notes ask for more than 400 pixels, but the header caps the column at 400.
    model.results[1]->notes = juce::String::repeatedString ("wide ", 60);
    EXPECT_GT (view.getColumnAutoSizeWidth (31), 400);
    view.cellDoubleClicked (0, 31, mouseEventFor (view, 2));
    EXPECT_EQ (header.getColumnWidth (31), 400);
}

TEST_F (TableComponentTest, CellTooltipIsTheColumnDescription)
{
    ResultTableModel model;
    TableComponent view (&model);

    // The tooltip depends only on the column. Row 5 does not exist yet still gets its column's
    // description, and id 12, which has no definition, gives an empty string.
    EXPECT_EQ (view.getCellTooltip (0, 36), "Buffer frame size reported by CoreAudio for the output (in samples) - this is just one sub-component of the overall output latency");
    EXPECT_EQ (view.getCellTooltip (5, 2), "Audio device type");
    EXPECT_EQ (view.getCellTooltip (0, 12), "");
    EXPECT_EQ (view.getTable().getTooltip(), "Right-click header for more columns, hover over cells for description, select row and press DEL key to delete");
}
