/*
 * Checks the look-and-feel's colour table, its font getters, and its choice between embedded and
 * platform typefaces. Each test starts from an empty face registry. The fixture deletes the
 * registry singleton before constructing the look-and-feel, so a test sees only the faces that
 * construction registers. Font getters are expected to name the framework's default sans-serif
 * family in plain style. getTypefaceForFont then maps that family, or an embedded family name, to
 * an embedded face. The last test installs the look-and-feel as the default, so ordinary fonts
 * reach the embedded faces through the framework's typeface cache.
 */
#include "gui/FreeTypeFace.h"
#include "gui/FreeTypeFacesImplementation.h"
#include "gui/FreeTypeHintedFace.h"
#include "gui/VexoLookAndFeel.h"

#include <gtest/gtest.h>
#include <iterator>

namespace
{
class VexoLookAndFeelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Deleting the registry first means the constructor below registers its faces into an
        // empty registry, so the counts and order seen here cannot carry over from an earlier
        // test.
        Gui::FreeTypeFacesImplementation::deleteInstance();
        lookAndFeel = std::make_unique<Gui::VexoLookAndFeel>();
    }

    void TearDown() override
    {
        // The default look-and-feel may point at this fixture's object, so it is cleared before
        // that object is destroyed two lines below.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        // Cached typefaces may wrap this look-and-feel's embedded faces, so the cache is emptied
        // before the registry that owns those faces is deleted.
        juce::Typeface::clearTypefaceCache();
        lookAndFeel.reset();
        Gui::FreeTypeFacesImplementation::deleteInstance();
    }

    std::unique_ptr<Gui::VexoLookAndFeel> lookAndFeel;
};

// Returns null for any typeface that is not a FreeTypeFace; the tests read null as "the platform's
// typeface".
const Gui::FreeTypeFace* asEmbedded (const juce::Typeface::Ptr& typeface)
{
    return dynamic_cast<const Gui::FreeTypeFace*> (typeface.get());
}
} // namespace

TEST_F (VexoLookAndFeelTest, ConstructionRegistersTheFourEmbeddedFonts)
{
    const auto& faces = Gui::FreeTypeFacesImplementation::getInstance()->getFaces();
    // ASSERT rather than EXPECT, so a wrong count stops the test before the indices below are
    // read.
    ASSERT_EQ (faces.size(), 4);
    EXPECT_EQ (faces[0].fullName, "Russo One Regular");
    EXPECT_EQ (faces[3].fullName, "Open Sans Italic");
}

// A colour id set twice keeps the value of its last row, so each row's expectation is found by
// scanning the rows after it.
TEST_F (VexoLookAndFeelTest, EveryTableColourTakesEffectLaterRowsWinAndUnnamedIdsKeepTheDarkScheme)
{
    // The whole table in row order: colour id, ARGB.
    const struct
    {
        int id;
        juce::uint32 argb;
    } rows[] = {
        { 0x1000100, 0xffbbbbccu }, // 1 TextButton::buttonColourId
        { 0x1000101, 0xff4444ffu }, // 2 TextButton::buttonOnColourId
        { 0x1000103, 0xff000000u }, // 3 TextButton::textColourOnId
        { 0x1000102, 0xff000000u }, // 4 TextButton::textColourOffId
        { 0x1006501, 0xffbbbbccu }, // 5 ToggleButton::textColourId
        { 0x1006502, 0xff000000u }, // 6 ToggleButton::tickColourId
        { 0x1006503, 0xffbbbbccu }, // 7 ToggleButton::tickDisabledColourId
        { 0x1000d00, 0xffbbbbffu }, // 8 ComboBox::buttonColourId
        { 0x1000c00, 0x80ffffffu }, // 9 ComboBox::outlineColourId
        { 0x1000a00, 0xffffffffu }, // 10 ComboBox::textColourId
        { 0x1000b00, 0xff000000u }, // 11 ComboBox::backgroundColourId
        { 0x1000e00, 0xc0ffffffu }, // 12 ComboBox::arrowColourId
        { 0x1006501, 0xff000000u }, // 13 ToggleButton::textColourId
        { 0x1000200, 0xff000000u }, // 14 TextEditor::backgroundColourId
        { 0x1000201, 0xffffffffu }, // 15 TextEditor::textColourId
        { 0x1000202, 0xffffffffu }, // 16 TextEditor::highlightColourId
        { 0x1000203, 0xff000000u }, // 17 TextEditor::highlightedTextColourId
        { 0x1000205, 0x00000000u }, // 18 TextEditor::outlineColourId
        { 0x1000206, 0xffbbbbccu }, // 19 TextEditor::focusedOutlineColourId
        { 0x1000207, 0x38000000u }, // 20 TextEditor::shadowColourId
        { 0x1000204, 0xffffffffu }, // 21 CaretComponent::caretColourId
        { 0x1000280, 0x00000000u }, // 22 Label::backgroundColourId
        { 0x1000281, 0xffffffffu }, // 23 Label::textColourId
        { 0x1000282, 0x00000000u }, // 24 Label::outlineColourId
        { 0x1000283, 0xffffffffu }, // 25 Label::backgroundWhenEditingColourId
        { 0x1000284, 0xff000000u }, // 26 Label::textWhenEditingColourId
        { 0x1000285, 0x00000000u }, // 27 Label::outlineWhenEditingColourId
        { 0x1000400, 0xff303030u }, // 28 ScrollBar::thumbColourId
        { 0x1000501, 0x4c000000u }, // 29 TreeView::linesColourId
        { 0x1000500, 0x00000000u }, // 30 TreeView::backgroundColourId
        { 0x1000502, 0x80ff0000u }, // 31 TreeView::dragAndDropIndicatorColourId
        { 0x1000700, 0xffffffffu }, // 32 PopupMenu::backgroundColourId
        { 0x1000600, 0xff000000u }, // 33 PopupMenu::textColourId
        { 0x1000601, 0xff000000u }, // 34 PopupMenu::headerTextColourId
        { 0x1000800, 0xffffffffu }, // 35 PopupMenu::highlightedTextColourId
        { 0x1000900, 0x991111aau }, // 36 PopupMenu::highlightedBackgroundColourId
        { 0x1002800, 0xffffffffu }, // 37 ListBox::backgroundColourId
        { 0x1002810, 0x80ffffffu }, // 38 ListBox::outlineColourId
        { 0x1002820, 0xff000000u }, // 39 ListBox::textColourId
        { 0x1001200, 0x00000000u }, // 40 Slider::backgroundColourId
        { 0x1001300, 0xffbbbbccu }, // 41 Slider::thumbColourId
        { 0x1001310, 0xff555555u }, // 42 Slider::trackColourId
        { 0x1001311, 0xff9535a5u }, // 43 Slider::rotarySliderFillColourId
        { 0x1001312, 0xffffd040u }, // 44 Slider::rotarySliderOutlineColourId
        { 0x1001400, 0xffffffffu }, // 45 Slider::textBoxTextColourId
        { 0x1001500, 0xff000000u }, // 46 Slider::textBoxBackgroundColourId
        { 0x1001600, 0xffffffffu }, // 47 Slider::textBoxHighlightColourId
        { 0x1001700, 0x80ffffffu }, // 48 Slider::textBoxOutlineColourId
        { 0x1005700, 0xff777777u }, // 49 ResizableWindow::backgroundColourId
        { 0x1001800, 0xffedededu }, // 50 AlertWindow::backgroundColourId
        { 0x1001810, 0xff000000u }, // 51 AlertWindow::textColourId
        { 0x1001820, 0xff666666u }, // 52 AlertWindow::outlineColourId
        { 0x1001900, 0xffeeeeeeu }, // 53 ProgressBar::backgroundColourId
        { 0x1001a00, 0xffaaaaeeu }, // 54 ProgressBar::foregroundColourId
        { 0x1001b00, 0xffeeeebbu }, // 55 TooltipWindow::backgroundColourId
        { 0x1001c00, 0xff000000u }, // 56 TooltipWindow::textColourId
        { 0x1001c10, 0x4c000000u }, // 57 TooltipWindow::outlineColourId
        { 0x1005800, 0x00000000u }, // 58 TabbedComponent::backgroundColourId
        { 0x1005801, 0xff777777u }, // 59 TabbedComponent::outlineColourId
        { 0x1005812, 0x80ffffffu }, // 60 TabbedButtonBar::tabOutlineColourId
        { 0x1005814, 0x90ffffffu }, // 61 TabbedButtonBar::frontOutlineColourId
        { 0x1005813, 0xd9ffffffu }, // 62 TabbedButtonBar::tabTextColourId
        { 0x1005815, 0xffffffffu }, // 63 TabbedButtonBar::frontTextColourId
        { 0x1003200, 0xfff6f8f9u }, // 64 Toolbar::backgroundColourId
        { 0x1003210, 0x4c000000u }, // 65 Toolbar::separatorColourId
        { 0x1003220, 0x4c0000ffu }, // 66 Toolbar::buttonMouseOverBackgroundColourId
        { 0x1003230, 0x800000ffu }, // 67 Toolbar::buttonMouseDownBackgroundColourId
        { 0x1003240, 0xff000000u }, // 68 Toolbar::labelTextColourId
        { 0x1003250, 0xffff0000u }, // 69 Toolbar::editingModeOutlineColourId
        { 0x1001f00, 0xcc1111eeu }, // 70 HyperlinkButton::textColourId
        { 0x1005400, 0x66000000u }, // 71 GroupComponent::outlineColourId
        { 0x1005410, 0xff000000u }, // 72 GroupComponent::textColourId
        { 0x1000540, 0xffffffffu }, // 73 DirectoryContentsDisplayComponent::highlightColourId
        { 0x1000541, 0xff000000u }, // 74 DirectoryContentsDisplayComponent::textColourId
        { 0x1000440, 0x66ddddddu }, // 75 LassoComponent::lassoFillColourId
        { 0x1000441, 0x99111111u }, // 76 LassoComponent::lassoOutlineColourId
        { 0x1004500, 0xffffffffu }, // 77 CodeEditorComponent::backgroundColourId
        { 0x1004502, 0xffffffffu }, // 78 CodeEditorComponent::highlightColourId
        { 0x1004503, 0xff000000u }, // 79 CodeEditorComponent::defaultTextColourId
        { 0x1007000, 0xffe5e5e5u }, // 80 ColourSelector::backgroundColourId
        { 0x1007001, 0xff000000u }, // 81 ColourSelector::labelTextColourId
        { 0x100ad00, 0x00000000u }, // 82 KeyMappingEditorComponent::backgroundColourId
        { 0x100ad01, 0xff000000u }, // 83 KeyMappingEditorComponent::textColourId
        { 0x1004100, 0xffffffffu }, // 84 FileSearchPathListComponent::backgroundColourId
        { 0x1000850, 0xff000000u }, // 85 FileChooserDialogBox::titleTextColourId
        { 0x1004010, 0xff000000u }, // 86 DrawableButton::textColourId
        { 0x1100001, 0xff303030u }, // 87 the program's own
        { 0x1100002, 0xffffd040u }, // 88 the program's own
        { 0x1100003, 0xff705090u }, // 89 the program's own
    };
    // Pins the row count, so a dropped or duplicated row fails at compile time instead of silently
    // shrinking the check.
    static_assert (std::size (rows) == 89);

    for (size_t i = 0; i < std::size (rows); ++i)
    {
        // An id set by an earlier row is replaced by the later one.
        auto expected = rows[i].argb;

        // Example: rows 5 and 13 both set 0x1006501, so row 5 expects row 13's 0xff000000 rather
        // than its own 0xffbbbbcc.
        for (auto j = i + 1; j < std::size (rows); ++j)
            if (rows[j].id == rows[i].id)
                expected = rows[j].argb;

        // The message reports the 1-based row number used in the table's comments, plus the id in
        // hex.
        EXPECT_EQ (lookAndFeel->findColour (rows[i].id).getARGB(), expected)
            << "row " << i + 1 << ", id 0x" << juce::String::toHexString (rows[i].id);
    }

    // Repeats the row 13 override through the framework's named constant, tying the raw id in the
    // table to that symbol.
    EXPECT_EQ (lookAndFeel->findColour (juce::ToggleButton::textColourId).getARGB(), 0xff000000u);

    // Ids the table does not name keep the base's dark scheme.
    const juce::LookAndFeel_V4 base;

    // focusedOutlineColourId appears in no row, so it must equal what a plain LookAndFeel_V4
    // returns.
    EXPECT_EQ (lookAndFeel->findColour (juce::ComboBox::focusedOutlineColourId), base.findColour (juce::ComboBox::focusedOutlineColourId));
    // backgroundColourId is row 11; requiring it to differ from the base shows that the table
    // replaces base values rather than coinciding with them.
    EXPECT_NE (lookAndFeel->findColour (juce::ComboBox::backgroundColourId), base.findColour (juce::ComboBox::backgroundColourId));
}

// The expected heights fit these rules. The text button font is 0.6 of the given button height,
// capped at 15: 20 gives 12, 25 gives 15, and 40 would give 24 but stays 15. The combo box font is
// 0.75 of the box's 24, and the menu bar font is 0.7 of the bar's 24. The popup menu and alert
// fonts are fixed.
TEST_F (VexoLookAndFeelTest, FontGettersScaleWithTheirWidgets)
{
    juce::TextButton button;
    juce::ComboBox combo;
    // The combo box and menu bar getters take no height argument, so these components are given
    // sizes; the button's height is passed to its getter explicitly.
    combo.setSize (100, 24);
    juce::MenuBarComponent menuBar;
    menuBar.setSize (300, 24);

    const struct
    {
        const char* name;
        juce::Font font;
        float height;
    } cases[] = {
        { "text button 20", lookAndFeel->getTextButtonFont (button, 20), 12.0f },
        { "text button 25", lookAndFeel->getTextButtonFont (button, 25), 15.0f },
        { "text button 40", lookAndFeel->getTextButtonFont (button, 40), 15.0f },
        { "combo box 24", lookAndFeel->getComboBoxFont (combo), 18.0f },
        { "menu bar 24", lookAndFeel->getMenuBarFont (menuBar, 0, "File"), 24.0f * 0.7f },
        { "popup menu", lookAndFeel->getPopupMenuFont(), 13.0f },
        { "alert message", lookAndFeel->getAlertWindowMessageFont(), 18.0f },
        { "alert", lookAndFeel->getAlertWindowFont(), 12.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.height);
        // Getters keep the default sans-serif family and plain style, leaving the switch to an
        // embedded face to getTypefaceForFont.
        EXPECT_EQ (c.font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
        EXPECT_EQ (c.font.getStyleFlags(), juce::Font::plain);
    }

    juce::Label label;
    label.setFont (juce::Font ("Russo One", 33.0f, juce::Font::bold));
    // A label's font passes through unchanged, including a bold style and a non-default family.
    EXPECT_EQ (lookAndFeel->getLabelFont (label), label.getFont());
}

// The table encodes several rules. The default family maps to Open Sans, bold wins over italic,
// and underline is ignored. A named embedded family matches only with exact case and only in
// styles it has; underline sends it to the platform. Heights of 10 to 14 get hinted faces, and
// heights of 25 and up get unhinted ones.
TEST_F (VexoLookAndFeelTest, DefaultAndEmbeddedFamiliesGetEmbeddedFacesOthersThePlatforms)
{
    const int bold = juce::Font::bold, italic = juce::Font::italic, underlined = juce::Font::underlined;

    const struct
    {
        const char* family; // nullptr: the framework's default sans-serif font
        float height;
        int flags;
        const char* embeddedName; // nullptr: the platform's typeface
        const char* style;
        bool hinted;
    } cases[] = {
        { nullptr, 14.0f, 0, "Open Sans", "Regular", true },
        { nullptr, 30.0f, 0, "Open Sans", "Regular", false },
        { nullptr, 14.0f, bold, "Open Sans", "Bold", true },
        { nullptr, 14.0f, italic, "Open Sans", "Italic", true },
        { nullptr, 14.0f, underlined, "Open Sans", "Regular", true },
        { nullptr, 14.0f, bold | underlined, "Open Sans", "Bold", true },
        { nullptr, 14.0f, bold | italic, "Open Sans", "Bold", true }, // no bold italic face: the bold one stands in
        { "Open Sans", 12.0f, 0, "Open Sans", "Regular", true },
        { "Open Sans", 12.0f, bold, "Open Sans", "Bold", true },
        { "Open Sans", 25.0f, italic, "Open Sans", "Italic", false },
        { "Russo One", 40.0f, 0, "Russo One", "Regular", false },
        { "Russo One", 10.0f, 0, "Russo One", "Regular", true },
        { "Open Sans", 12.0f, underlined, nullptr, nullptr, false },
        { "Open Sans", 12.0f, bold | italic, nullptr, nullptr, false },
        { "Russo One", 40.0f, bold, nullptr, nullptr, false },
        { "Russo One", 40.0f, italic, nullptr, nullptr, false },
        { "Russo One", 40.0f, underlined, nullptr, nullptr, false },
        { "open sans", 12.0f, 0, nullptr, nullptr, false },
        { "DejaVu Sans", 12.0f, 0, nullptr, nullptr, false },
    };

    for (const auto& c : cases)
    {
        // A null family uses the height-and-flags constructor, which takes the framework's default
        // sans-serif name.
        const juce::Font font = c.family == nullptr ? juce::Font (c.height, c.flags) : juce::Font (c.family, c.height, c.flags);
        SCOPED_TRACE ((c.family == nullptr ? juce::String ("default") : juce::String (c.family)) + " " + juce::String (c.height) + " flags " + juce::String (c.flags));

        const auto typeface = lookAndFeel->getTypefaceForFont (font);
        // Every font, embedded or not, must resolve to some typeface; the ASSERT ends the test at
        // the first case that fails.
        ASSERT_NE (typeface, nullptr);

        if (c.embeddedName == nullptr)
        {
            EXPECT_EQ (asEmbedded (typeface), nullptr);
            continue;
        }

        // ASSERT here, because the name, style and hinting checks below are only meaningful for an
        // embedded face.
        ASSERT_NE (asEmbedded (typeface), nullptr);
        EXPECT_EQ (typeface->getName(), c.embeddedName);
        EXPECT_EQ (typeface->getStyle(), c.style);
        EXPECT_EQ (typeface->isHinted(), c.hinted);
    }
}

TEST_F (VexoLookAndFeelTest, AsTheDefaultItDrawsTheFrameworksDefaultFontWithEmbeddedOpenSans)
{
    // Installing the look-and-feel as the default and then emptying the cache makes juce::Font
    // resolve typefaces through this look-and-feel instead of reusing typefaces cached earlier.
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    juce::Typeface::clearTypefaceCache();

    // 14.5 checks that a non-integer height still reaches the embedded face.
    for (auto height : { 14.0f, 14.5f, 32.0f })
    {
        SCOPED_TRACE (height);
        const juce::Font font (height);
        const auto typeface = font.getTypefacePtr();
        ASSERT_NE (asEmbedded (typeface), nullptr);
        EXPECT_EQ (typeface->getName(), "Open Sans");
        // A font's ascent is the typeface's normalised ascent scaled by the font height (14 times
        // the face's ascent at 14), so equality shows the embedded face's metrics are the ones
        // applied.
        EXPECT_FLOAT_EQ (font.getAscent(), height * typeface->getAscent());
    }

    // The cache keeps one hinted typeface per height and one unhinted typeface for all large heights.
    EXPECT_EQ (juce::Font (14.0f).getTypefacePtr(), juce::Font (14.0f).getTypefacePtr());
    EXPECT_NE (juce::Font (14.0f).getTypefacePtr(), juce::Font (15.0f).getTypefacePtr());
    EXPECT_EQ (juce::Font (30.0f).getTypefacePtr(), juce::Font (60.0f).getTypefacePtr());

    // Something is drawn.
    juce::Image image (juce::Image::ARGB, 120, 30, true);
    {
        // The Graphics object lives in its own scope, so drawing is finished before the pixels are
        // read below; the image was created cleared, so only drawn text can add alpha.
        juce::Graphics g (image);
        g.setColour (juce::Colours::black);
        g.setFont (juce::Font (14.0f));
        g.drawText ("Latency", 0, 0, 120, 30, juce::Justification::centred, false);
    }

    // Counts pixels with alpha above 128; more than 30 shows that glyphs were rasterised, not
    // merely that drawText ran on an empty image.
    int inked = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            inked += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;

    EXPECT_GT (inked, 30);
}
