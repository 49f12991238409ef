/*
 * Checks, pixel for pixel, that table cells and labels drawn by the program's painting code and
 * look and feel match what juce::Graphics draws from the whole text. It covers several widths,
 * texts built to fall at the points where a start is cut, and very long texts. Each test starts
 * with a fresh application data folder and keeps ProgramLookAndFeel alive for its duration. The
 * two megabyte tests run their bodies only when ChildTestRun reports a child run; otherwise they
 * hand themselves to runInChild with a time limit. The note editor is reached through a simulated
 * click followed by a double click on the Notes cell.
 */
#include "app/TableComponent.h"
#include "support/ProgramLookAndFeel.h"
#include "support/ChildTestRun.h"
#include "support/MessagePump.h"
#include "support/SampleResults.h"

#include <gtest/gtest.h>

#include <optional>

#include <cstdlib>
#include <string>

// A one-line cell shows at most what fits its width, so it lays out only the start of its text
// that can reach its edge. What it draws must stay exactly what the framework draws from the
// whole text; megabytes of text must cost no more than a short one.
namespace
{
// A mouse event at (5, 5) in the target with the given click count, with zero pressure,
// orientation and tilt, and stamped now both as the event time and as the mouse-down time.
juce::MouseEvent mouseEventFor (juce::Component& target, int clicks)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now, { 5.0f, 5.0f }, now, clicks, false };
}

class LongCellText : public testing::Test
{
protected:
    // A fresh folder means a default-constructed ResultTableModel finds no archive rows, so
    // results[0] is always the sample a test adds.
    void SetUp() override
    {
        freshApplicationDataFolder();
        // Kept in an optional so it is built after the folder is fresh and destroyed in TearDown.
        lookAndFeel.emplace();
    }

    void TearDown() override { lookAndFeel.reset(); }

    // Shows the table and double-clicks the Notes cell of its first row, as a user opens a note
    // to edit it; null when there is no such cell.
    static TableComponent::EditableTextCustomComponent* doubleClickFirstNote (TableComponent& view)
    {
        // Sized, put on the desktop and shown so the cell exists and the double click can open a
        // real editor; callers take the view off the desktop at the end.
        view.setSize (1600, 100);
        view.addToDesktop (0);
        view.setVisible (true);
        view.updateTable();

        auto* cell = dynamic_cast<TableComponent::EditableTextCustomComponent*> (view.getTable().getCellComponent (TableComponent::notesColumnId, 0));

        if (cell != nullptr)
        {
            // A single click first, then a pause, so the second event arrives as a double click on
            // a cell that already had its mouse down.
            cell->mouseDown (mouseEventFor (*cell, 1));
            pumpFor (30);
            static_cast<juce::Component*> (cell)->mouseDoubleClick (mouseEventFor (*cell, 2));
        }

        return cell;
    }

    // Counts the pixels that differ between two images, using the size of a for both, so b must be
    // at least as large.
    static int differingPixels (const juce::Image& a, const juce::Image& b)
    {
        int differing = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

        return differing;
    }

    // Draws into an opaque RGB image cleared to white first, so both sides of a comparison start
    // from the same background.
    static juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& draw)
    {
        juce::Image image (juce::Image::RGB, width, height, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        draw (g);
        return image;
    }

    /** The shortest repetition of a pattern wider than `width` in the font, and one shorter. */
    static juce::StringArray aroundTheWidth (const juce::Font& font, const juce::String& pattern, float width)
    {
        // Grows the text one pattern at a time until it is wider than the width. For example, if
        // "i" measured 3 px and the width were 10, the loop would stop at four repetitions (12 px)
        // and return "iiii" and "iii". The pattern must not be empty, or the text never grows.
        juce::String text;

        while (font.getStringWidthFloat (text) <= width)
            text += pattern;

        return { text, text.dropLastCharacters (pattern.length()) };
    }

    /** Texts at the lengths where a start of a text is cut off, just around the cell's width,
        and long ones: kerned pairs at the cut, characters of no width before it, spaces across
        it, and line breaks. */
    static juce::StringArray textsAround (const juce::Font& font, float width)
    {
        juce::StringArray texts;

        // Each pattern gives a pair that straddles the width: AV puts a kerned pair at the cut, i
        // gives narrow glyphs, "To " a space, and W wide glyphs.
        for (auto* pattern : { "AV", "i", "To ", "W" })
            texts.addArray (aroundTheWidth (font, pattern, width));

        // Lengths just below, at and just above 256 and 512.
        for (auto length : { 255, 256, 257, 258, 511, 512, 513 })
        {
            // Cut to the length, so odd lengths end in the middle of a pair.
            texts.add (juce::String::repeatedString ("AV", length).substring (0, length));
            texts.add (juce::String::repeatedString ("i", length));
            // All spaces with a single visible character, first at the end and then at the start.
            texts.add (juce::String::repeatedString (" ", length - 1) + "x");
            texts.add ("x" + juce::String::repeatedString (" ", length - 1));
        }

        // U+0301, a combining acute accent, has no width of its own, so 300 of them come before
        // any ink.
        const auto acute = juce::String::charToString ((juce::juce_wchar) 0x301);
        texts.add (juce::String::repeatedString (acute, 300) + juce::String::repeatedString ("AV", 300));
        // A thousand U+200B zero-width spaces before the visible words.
        texts.add (juce::String::repeatedString (juce::String::charToString ((juce::juce_wchar) 0x200b), 1000) + "visible after nothing");
        // A visible start, a run of 3000 spaces across any cut, then text beyond it.
        texts.add ("abc" + juce::String::repeatedString (" ", 3000) + "x" + juce::String::repeatedString ("y", 300));
        texts.add ("   " + juce::String::repeatedString ("leading and trailing ", 40) + "   ");
        // Both LF and CRLF line breaks, which the one-line draw must handle just as the framework
        // does.
        texts.add (juce::String::repeatedString ("a line\nof a note\r\n", 60));
        // Long texts of about 104,000 characters of words and 100,000 of AV pairs.
        texts.add (juce::String::repeatedString ("AVery long text of words, ", 4000));
        texts.add (juce::String::repeatedString ("AV", 50000));
        return texts;
    }

    std::optional<ProgramLookAndFeel> lookAndFeel;
};
} // namespace

//==============================================================================
TEST_F (LongCellText, CellsLookAsTheFrameworkDrawsTheWholeText)
{
    // Paints the Device cell, column 3, of one row at three widths for every text and compares it
    // with drawText of the whole text in a 2 px inset, plus the column divider at the right edge.
    ResultTableModel model;
    model.results.add (new VexoResult (makeSampleResult()));
    TableComponent view (&model);
    const int height = 18;
    // The cell font is 70% of the row height: 12.6 px for 18.
    const auto font = juce::Font().withHeight (height * 0.7f);

    for (auto width : { 50, 121, 400 })
    {
        // Texts are chosen around the drawable width, the cell width less 2 px on each side; for
        // example, 117 px for a 121 px cell.
        for (auto& text : textsAround (font, (float) width - 4.0f))
        {
            SCOPED_TRACE (juce::String (width) + " px, " + juce::String (text.length()) + " characters: " + text.substring (0, 40));
            model.results[0]->deviceName = text;

            // The reference draws the whole text without ellipsis, since the last argument is
            // false.
            const auto reference = render (width, height, [&] (juce::Graphics& g)
                                           {
                                               g.setColour (juce::Colours::black);
                                               g.setFont (font);
                                               g.drawText (text, 2, 0, width - 4, height, juce::Justification::centredLeft, false);
                                               // The column divider the cell paints along its
                                               // rightmost pixel column.
                                               g.setColour (juce::Colour (0x33000000));
                                               g.fillRect (width - 1, 0, 1, height); });

            for (int pass = 0; pass < 2; ++pass) // the second pass draws from the layout cache
                EXPECT_EQ (differingPixels (render (width, height, [&] (juce::Graphics& g)
                                                    { view.paintCell (g, 0, 3, width, height, false); }),
                                            reference),
                           0);
        }
    }
}

// Compares the look and feel's drawLabel with drawFittedText of the whole text across widths,
// minimum horizontal scales and justifications, using the label's own colours, border and outline,
// with its font at 70% of its height.
TEST_F (LongCellText, LabelsLookAsTheFrameworkFitsTheWholeText)
{
    const int height = 18;

    // The label's drawing as it was, from the whole text.
    auto drawnWhole = [] (juce::Label& label)
    {
        return render (label.getWidth(), label.getHeight(), [&] (juce::Graphics& g)
                       {
                           g.fillAll (label.findColour (juce::Label::backgroundColourId));
                           auto font = label.getFont();
                           font.setHeight ((float) label.getHeight() * 0.7f);
                           g.setColour (label.findColour (juce::Label::textColourId));
                           g.setFont (font);
                           g.drawFittedText (label.getText(),
                                             label.getBorderSize().subtractedFrom (label.getLocalBounds()),
                                             label.getJustificationType(),
                                             juce::jmax (1, (int) ((float) label.getHeight() / font.getHeight())),
                                             label.getMinimumHorizontalScale());
                           g.setColour (label.findColour (juce::Label::outlineColourId));
                           g.drawRect (label.getLocalBounds()); });
    };

    struct Case
    {
        int width;
        float minimumHorizontalScale;
        juce::Justification justification;
    };

    for (auto c : { Case { 60, 0.0f, juce::Justification::centredLeft },
                    Case { 200, 0.0f, juce::Justification::centredLeft },
                    Case { 400, 0.0f, juce::Justification::centred },
                    Case { 200, 1.0f, juce::Justification::centredRight },
                    Case { 200, 0.5f, juce::Justification::horizontallyJustified } })
    {
        juce::Label label;
        label.setBounds (0, 0, c.width, height);
        label.setColour (juce::Label::textColourId, juce::Colours::black);
        label.setMinimumHorizontalScale (c.minimumHorizontalScale);
        label.setJustificationType (c.justification);

        const auto font = label.getFont().withHeight (height * 0.7f);
        // A minimum scale of 0 is taken as the font's default squeeze factor, and texts are built
        // both around the width reachable at the tightest squeeze (the width divided by the scale)
        // and around the plain width.
        const auto scale = c.minimumHorizontalScale == 0.0f ? juce::Font::getDefaultMinimumHorizontalScaleFactor() : c.minimumHorizontalScale;
        const auto textWidth = (float) label.getBorderSize().subtractedFrom (label.getLocalBounds()).getWidth();

        // For example, a 200 px label at scale 0.5 is also tried with texts around twice its inner
        // width, beyond which squeezing alone can no longer fit them.
        auto texts = textsAround (font, textWidth / scale);
        texts.addArray (textsAround (font, textWidth));

        for (auto& text : texts)
        {
            SCOPED_TRACE (juce::String (c.width) + " px, scale " + juce::String (c.minimumHorizontalScale) + ", "
                          + juce::String (text.length()) + " characters: " + text.substring (0, 40));
            label.setText (text, juce::dontSendNotification);

            EXPECT_EQ (differingPixels (render (c.width, height, [&] (juce::Graphics& g)
                                                { lookAndFeel->get().drawLabel (g, label); }),
                                        drawnWhole (label)),
                       0);
        }
    }
}

// The text is drawn through the Device cell and through labels at three scales, each compared with
// the whole text drawn by the framework.
TEST_F (LongCellText, EveryWidthAroundWhereTheFirstStartsEndLooksAsTheWholeText)
{
    // A width for each few pixels, from well inside to past the width of the first starts
    // taken, whatever margin the cut keeps.
    ResultTableModel model;
    model.results.add (new VexoResult (makeSampleResult()));
    TableComponent view (&model);
    const int height = 18;
    const auto font = juce::Font().withHeight (height * 0.7f);
    // The second has a kerned pair across the end of the first start.
    for (auto& text : { juce::String::repeatedString ("AV il. To", 150), juce::String::repeatedString ("VA", 600) })
    {
        model.results[0]->deviceName = text;
        // The width of the first 256 characters sets the centre of the sweep.
        const auto firstStartWidth = font.getStringWidthFloat (text.substring (0, 256));

        // For example, at 1000 px the widths run 450, 456 and so on to 984 in steps of 6, then 990
        // to 1012 in steps of 1, then 1018 to 1054 in steps of 6.
        for (int width = (int) (firstStartWidth * 0.45f); width < (int) firstStartWidth + 60; width += std::abs (width - (int) firstStartWidth) < 12 ? 1 : 6)
        {
            SCOPED_TRACE (juce::String (width) + " px of " + juce::String (firstStartWidth) + " px");

            const auto cellDrawnWhole = render (width, height, [&] (juce::Graphics& g)
                                                {
                                                g.setColour (juce::Colours::black);
                                                g.setFont (font);
                                                g.drawText (text, 2, 0, width - 4, height, juce::Justification::centredLeft, false);
                                                g.setColour (juce::Colour (0x33000000));
                                                g.fillRect (width - 1, 0, 1, height); });

            EXPECT_EQ (differingPixels (render (width, height, [&] (juce::Graphics& g)
                                                { view.paintCell (g, 0, 3, width, height, false); }),
                                        cellDrawnWhole),
                       0);

            // Each minimum horizontal scale is given both to the label and to the reference
            // drawFittedText, which is limited to one line.
            for (auto scale : { 0.0f, 0.5f, 1.0f })
            {
                juce::Label label ({}, text);
                label.setBounds (0, 0, width, height);
                label.setColour (juce::Label::textColourId, juce::Colours::black);
                label.setMinimumHorizontalScale (scale);

                const auto labelDrawnWhole = render (width, height, [&] (juce::Graphics& g)
                                                     {
                                                     g.setColour (juce::Colours::black);
                                                     g.setFont (font);
                                                     g.drawFittedText (text, label.getBorderSize().subtractedFrom (label.getLocalBounds()), label.getJustificationType(), 1, scale);
                                                     g.setColour (label.findColour (juce::Label::outlineColourId));
                                                     g.drawRect (label.getLocalBounds()); });

                EXPECT_EQ (differingPixels (render (width, height, [&] (juce::Graphics& g)
                                                    { lookAndFeel->get().drawLabel (g, label); }),
                                            labelDrawnWhole),
                           0)
                    << "scale " << scale;
            }
        }
    }
}

// Paints the whole Notes cell component after each update and compares it with drawFittedText of
// the model's note on one line, in the cell's font, colour, border and scale, up to a note of
// 600,000 characters.
TEST_F (LongCellText, NotesCellLooksAsTheFrameworkFitsTheWholeNote)
{
    ResultTableModel model;
    model.results.add (new VexoResult (makeSampleResult()));
    TableComponent view (&model);
    view.setSize (1600, 100);
    view.updateTable();

    // A reference into the model, so after each assignment it names the current note.
    const auto& notes = model.results[0]->notes;
    auto& header = view.getTable().getHeader();

    for (auto text : { juce::String ("short"), juce::String::repeatedString ("a long note, ", 20), juce::String::repeatedString ("AV To ", 100000) })
    {
        model.results[0]->notes = text;
        view.updateTable();
        auto* cell = dynamic_cast<TableComponent::EditableTextCustomComponent*> (view.getTable().getCellComponent (TableComponent::notesColumnId, 0));
        ASSERT_NE (cell, nullptr);
        // The cell holds the whole note, not a shortened start.
        ASSERT_TRUE (cell->getText() == notes);
        // The cell spans the whole Notes column, so both images cover the same area.
        ASSERT_EQ (cell->getWidth(), header.getColumnWidth (TableComponent::notesColumnId));

        const auto drawn = render (cell->getWidth(), cell->getHeight(), [&] (juce::Graphics& g)
                                   { cell->paintEntireComponent (g, false); });

        const auto expected = render (cell->getWidth(), cell->getHeight(), [&] (juce::Graphics& g)
                                      {
                                          auto font = cell->getFont();
                                          font.setHeight ((float) cell->getHeight() * 0.7f);
                                          g.setColour (cell->findColour (juce::Label::textColourId));
                                          g.setFont (font);
                                          g.drawFittedText (notes, cell->getBorderSize().subtractedFrom (cell->getLocalBounds()), cell->getJustificationType(), 1, cell->getMinimumHorizontalScale());
                                          g.setColour (cell->findColour (juce::Label::outlineColourId));
                                          g.drawRect (cell->getLocalBounds()); });

        EXPECT_EQ (differingPixels (drawn, expected), 0) << text.length() << " characters";
    }
}

// A note of 208,013 characters opened by double click reaches the editor whole; after an edit and
// Return, both the model and the archive read back from disk hold the whole edited note.
TEST_F (LongCellText, LongNoteGoesWholeToItsEditorAndWholeIntoTheArchive)
{
    ResultTableModel model;
    model.results.add (new VexoResult (makeSampleResult()));
    const auto note = juce::String::repeatedString ("a long note that goes on, ", 8000) + "and ends here";
    model.results[0]->notes = note;

    TableComponent view (&model);
    auto* cell = doubleClickFirstNote (view);
    ASSERT_NE (cell, nullptr);
    ASSERT_TRUE (cell->isBeingEdited());
    auto* editor = cell->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (editor->getText() == note) << editor->getText().length() << " of " << note.length() << " characters";

    editor->setText (note + ", edited");
    // Return ends the edit, and pumpUntil waits until editing has closed and the change has
    // reached the model.
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (pumpUntil ([&]
                            { return ! cell->isBeingEdited(); }));
    EXPECT_TRUE (model.results[0]->notes == note + ", edited") << model.results[0]->notes.getLastCharacters (40);

    // Built from the default archive file, so it shows what was written to disk after the edit.
    ResultTableModel reloaded (ResultTableModel::getDefaultArchiveFile());
    ASSERT_EQ (reloaded.getNumRows(), 1);
    EXPECT_TRUE (reloaded.results[0]->notes == note + ", edited") << reloaded.results[0]->notes.getLastCharacters (40);

    // Taken off the desktop before the view is destroyed.
    view.removeFromDesktop();
}

//==============================================================================
// Four rows whose Device and Notes texts hold 16 MB in all, one note in lines. The table laid
// out every glyph of each on every paint: seconds per paint for each megabyte of a note.
TEST_F (LongCellText, TableOfMegabyteTextsPaintsAndAutoSizes)
{
    // Far beyond what loading, painting and sizing take here, even under the sanitizers.
    constexpr int childTimeLimitMs = 60000;

    // Outside a child run the test only hands itself to runInChild with the time limit and
    // returns; the body below runs only in the child run.
    if (! ChildTestRun::isChildRun())
    {
        ChildTestRun::runInChild (childTimeLimitMs);
        return;
    }

    // 2 << 20 is 2,097,152 characters per text: 262,144 repetitions of the 8-character device
    // text, 131,072 of the 16-character words and 190,650 of the 11-character line unit.
    constexpr int textBytes = 2 << 20;
    const auto device = juce::String::repeatedString ("AVDevice", textBytes / 8).toStdString();
    const auto words = juce::String::repeatedString ("a note in words ", textBytes / 16).toStdString();
    // &#10; is an XML character reference for a line feed, so each 11-character unit is read back
    // as "a line" plus a line break, and the third row's note becomes lines.
    const auto lines = juce::String::repeatedString ("a line&#10;", textBytes / 11).toStdString();

    std::string rows;

    // Each row gets its own timestamp and its row number appended to its texts, so no two rows are
    // alike.
    for (int i = 0; i < 4; ++i)
        rows += "<ROW dateTime=\"2024-05-0" + std::to_string (i + 1) + "T12:00:00.000Z\" deviceName=\"" + device + std::to_string (i)
                + "\" notes=\"" + (i == 2 ? lines : words) + std::to_string (i) + "\"/>";

    // Written straight into the default archive file, so the default-constructed model below loads
    // the four rows.
    const auto archive = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Log_Table_Data_Archive>\r\n<ROWS>" + rows + "</ROWS></Log_Table_Data_Archive>\r\n";
    ASSERT_TRUE (freshApplicationDataFolder().createDirectory());
    ASSERT_TRUE (ResultTableModel::getDefaultArchiveFile().replaceWithData (archive.data(), archive.size()));

    ResultTableModel model;
    ASSERT_EQ (model.getNumRows(), 4);
    // The first note is the words text plus its row digit, so it is longer than 2 MiB less 16
    // characters.
    ASSERT_GT (model.results[0]->notes.length(), textBytes - 16);

    TableComponent view (&model);
    view.setSize (1600, 200);
    view.updateTable();
    auto& table = view.getTable();

    // As while dragging the edges of the columns: each paint at new widths.
    for (int paint = 0; paint < 24; ++paint)
    {
        // Per paint, the Device column widens by 14 px from 60 and Notes narrows by 13 px from
        // 380; by the last paint they are 382 and 81 px.
        table.getHeader().setColumnWidth (3, 60 + paint * 14);
        table.getHeader().setColumnWidth (TableComponent::notesColumnId, 380 - paint * 13);
        // The selection moves on each paint, so every row is also drawn selected.
        table.selectRow (paint % 4);
        const auto snapshot = view.createComponentSnapshot (view.getLocalBounds());

        // Some ink in each row's Device and Notes cells.
        for (int row = 0; row < 4; ++row)
            for (auto columnId : { 3, TableComponent::notesColumnId })
            {
                // The cell's bounds within the table, shifted into the view's coordinates to match
                // the snapshot.
                const auto cell = table.getCellPosition (columnId, row, true) + table.getPosition();
                int dark = 0;

                // The last pixel column, which holds the divider, is left out of the count.
                for (int y = cell.getY(); y < cell.getBottom(); ++y)
                    for (int x = cell.getX(); x < cell.getRight() - 1; ++x)
                        dark += snapshot.getPixelAt (x, y).getBrightness() < 0.5f ? 1 : 0;

                EXPECT_GT (dark, 0) << "column " << columnId << ", row " << row;
            }
    }

    for (auto columnId : { 3, TableComponent::notesColumnId })
    {
        // The double click is expected to size the column, and texts this long must stop at
        // maximumColumnWidth.
        view.cellDoubleClicked (0, columnId, mouseEventFor (view, 2));
        EXPECT_EQ (table.getHeader().getColumnWidth (columnId), TableComponent::maximumColumnWidth);
    }

    // One last paint at the widths just set, which must also finish within the time limit.
    view.createComponentSnapshot (view.getLocalBounds());
}

// A note of one and a half megabytes in its editor: on one line it ran millions of pixels wide,
// and the editor crashed drawing it, after measuring its selection of the whole text glyph by
// glyph for minutes. One megabyte did not crash.
TEST_F (LongCellText, MegabyteNoteIsEditedWhole)
{
    // Far beyond what opening, drawing and closing the editor take here, even under the sanitizers.
    constexpr int childTimeLimitMs = 60000;

    // As above, the body runs only in the child run, under the time limit.
    if (! ChildTestRun::isChildRun())
    {
        ChildTestRun::runInChild (childTimeLimitMs);
        return;
    }

    ResultTableModel model;
    model.results.add (new VexoResult (makeSampleResult()));
    // 3 << 15 is 98,304 repetitions of 16 characters, 1,572,864 characters in all.
    const auto note = juce::String::repeatedString ("a note in words ", 3 << 15);
    model.results[0]->notes = note;

    TableComponent view (&model);
    auto* cell = doubleClickFirstNote (view);
    ASSERT_NE (cell, nullptr);
    ASSERT_TRUE (cell->isBeingEdited());
    auto* editor = cell->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    // The editor holds every character of the note.
    EXPECT_EQ (editor->getTotalNumChars(), note.length());

    // Snapshots paint the editor with the whole text, both before and after the insert.
    view.createComponentSnapshot (view.getLocalBounds());
    // The expected note below shows that the caret sits at the start of the text once the editor
    // opens.
    editor->insertTextAtCaret ("edited: ");
    view.createComponentSnapshot (view.getLocalBounds());
    // Return commits the edit, so the model then holds the inserted prefix followed by the whole
    // note.
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (pumpUntil ([&]
                            { return ! cell->isBeingEdited(); }));
    EXPECT_TRUE (model.results[0]->notes == "edited: " + note) << model.results[0]->notes.substring (0, 40);

    view.removeFromDesktop();
}
