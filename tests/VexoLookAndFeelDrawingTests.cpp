/*
 * Renders single parts of the program's look and feel into small images and checks pixel colours
 * and ink extents. The parts are the level meter, sorted table header columns, combo boxes, tick
 * boxes, the popup menu background, tooltips, labels and tab button text. The fixture builds a new
 * ProgramLookAndFeel before each test and destroys it afterwards, and the tests reach the look and
 * feel through its get(). Each test fills an image with a known background and draws on it with
 * the look and feel. It then compares pixels within a tolerance, or takes the bounding box of the
 * pixels that differ from the background.
 */
#include "support/ProgramLookAndFeel.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
class VexoLookAndFeelDrawing : public testing::Test
{
protected:
    void SetUp() override
    {
        // The look and feel is held in an optional, so it exists only between SetUp and TearDown
        // and each test gets a new one.
        lookAndFeel.emplace();
    }

    void TearDown() override { lookAndFeel.reset(); }

    /** An opaque image filled with one colour, drawn on by the function. */
    static juce::Image render (int width, int height, juce::Colour background, const std::function<void (juce::Graphics&)>& draw)
    {
        // Passing true clears the image, and fillAll then makes it opaque in the given colour, so
        // any translucent drawing shows as a blend with that colour.
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        g.fillAll (background);
        draw (g);
        return image;
    }

    // Compares red, green and blue, each within the tolerance, and ignores alpha, which suits the
    // opaque images that render makes.
    static bool near (juce::Colour actual, juce::Colour expected, int tolerance = 2)
    {
        return std::abs (actual.getRed() - expected.getRed()) <= tolerance
               && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
               && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
    }

    static bool isDark (juce::Colour c) { return c.getBrightness() < 0.5f; }

    /** Bounds of the pixels that differ from the background. */
    static juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Colour background, juce::Rectangle<int> area)
    {
        juce::RectangleList<int> ink;

        // A pixel counts as ink when any channel is more than 40 away from the background, so
        // faint anti-aliased edges are left out. An image with no ink gives an empty rectangle.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (! near (image.getPixelAt (x, y), background, 40))
                    ink.add ({ x, y, 1, 1 });

        return ink.getBounds();
    }

    std::optional<ProgramLookAndFeel> lookAndFeel;
};

const juce::Colour black (0xff000000);
const juce::Colour white (0xffffffff);
} // namespace

//==============================================================================
TEST_F (VexoLookAndFeelDrawing, LevelMeterLightsRoundedSeventhsWithTheLastOneRed)
{
    // 76 wide: blocks of 10 pixels starting at x = 3, each lit 8 pixels wide in its middle.
    constexpr int width = 76, height = 20;
    const auto lit = juce::Colour (0xff9882af);
    const auto red = juce::Colour (0xffff0000);
    // Unlit blocks are a translucent purple over the black body.
    const auto unlit = black.overlaidWith (juce::Colour (0x99705090));

    // The lit count is the level times 7, rounded to the nearest whole block: 0.25 gives 1.75 and
    // 2 blocks, 0.5 gives 3.5 and 4, 0.6 gives 4.2 and 4, 0.93 gives 6.51 and 7. A level of 1.7
    // still lights only 7 blocks.
    const struct
    {
        float level;
        int litBlocks;
    } cases[] = { { 0.0f, 0 }, { 0.25f, 2 }, { 0.5f, 4 }, { 0.6f, 4 }, { 0.93f, 7 }, { 1.0f, 7 }, { 1.7f, 7 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        const auto image = render (width, height, juce::Colours::green, [&] (juce::Graphics& g)
                                   { lookAndFeel->get().drawLevelMeter (g, width, height, c.level); });

        for (int i = 0; i < 7; ++i)
        {
            SCOPED_TRACE (i);
            // Block i spans x 3+10i to 13+10i, so the probe at 8+10i reads its fill. The seventh
            // block shows red when it is lit.
            const auto centre = image.getPixelAt (3 + 10 * i + 5, height / 2);
            const auto expected = i >= c.litBlocks ? unlit : (i == 6 ? red : lit);
            EXPECT_TRUE (near (centre, expected)) << centre.toDisplayString (true).toStdString();

            // The gap between blocks and the inner border are black.
            EXPECT_TRUE (near (image.getPixelAt (3 + 10 * i, height / 2), black, 4));
            EXPECT_TRUE (near (image.getPixelAt (3 + 10 * i + 5, 2), black, 4));
        }

        // The outline sits on the edge, in translucent white over the black body.
        EXPECT_GT (image.getPixelAt (width / 2, 0).getBrightness(), 0.5f);
    }
}

//==============================================================================
TEST_F (VexoLookAndFeelDrawing, SortedHeaderColumnShowsATriangleLeftOfTheRightEdgeAndCutsTheName)
{
    constexpr int width = 100, height = 20;
    juce::TableHeaderComponent header;

    // The name of repeated W's is wider than the column, so the tests can see where drawing cuts
    // it off.
    auto draw = [&] (int flags, bool over, bool down)
    {
        return render (width, height, white, [&] (juce::Graphics& g)
                       { lookAndFeel->get().drawTableHeaderColumn (g, header, "WWWWWWWWWWWWWWWWWW", 1, width, height, over, down, flags); });
    };

    // Triangle: left corner at 100 - 4 - 12.5 = 83.5, right corner at 100 - 4 - 0.125 * 20 = 93.5,
    // base and tip at 13 and 7 (forwards: points up), or 7 and 13 (backwards: points down).
    const auto up = draw (juce::TableHeaderComponent::sortedForwards, false, false);
    const auto down = draw (juce::TableHeaderComponent::sortedBackwards, false, false);
    const auto both = draw (juce::TableHeaderComponent::sortedForwards | juce::TableHeaderComponent::sortedBackwards, false, false);
    // The triangle is 0x99 black over white. Near the tip of the up triangle at (88, 7),
    // anti-aliasing calls for a tolerance of 60.
    const auto triangle = white.overlaidWith (juce::Colour (0x99000000));

    // Pointing up, (85, 12) near the base is filled and (85, 7) near the tip is not; the down
    // triangle swaps them. With both flags set, the forwards shape is drawn.
    EXPECT_TRUE (near (up.getPixelAt (85, 12), triangle, 6));
    EXPECT_TRUE (near (up.getPixelAt (85, 7), white, 6));
    EXPECT_TRUE (near (up.getPixelAt (88, 7), triangle, 60));
    EXPECT_TRUE (near (down.getPixelAt (85, 7), triangle, 6));
    EXPECT_TRUE (near (down.getPixelAt (85, 12), white, 6));
    EXPECT_TRUE (near (both.getPixelAt (85, 12), triangle, 6));

    for (const auto* image : { &up, &down })
    {
        // Searching from x 84 leaves the name out, so the ink found is the triangle alone.
        const auto ink = inkBounds (*image, white, { 84, 0, 16, height });
        EXPECT_EQ (ink.getX(), 84);
        EXPECT_NEAR (ink.getRight(), 93.5, 0.5) << ink.toString();
        EXPECT_EQ (ink.getY(), 7);
        EXPECT_EQ (ink.getBottom(), 13);
    }

    // The name is cut at the triangle's left corner, but runs almost to the edge when unsorted.
    const auto plain = draw (0, false, false);
    // A sorted column cuts the name at x 84, the triangle's left side. An unsorted column draws
    // the name from x 4 to somewhere between 90 and 96.
    EXPECT_LE (inkBounds (up, white, { 0, 0, 84, height }).getRight(), 84);
    EXPECT_GE (inkBounds (plain, white, { 0, 0, width, height }).getRight(), 90);
    EXPECT_LE (inkBounds (plain, white, { 0, 0, width, height }).getRight(), 96);
    EXPECT_GE (inkBounds (plain, white, { 0, 0, width, height }).getX(), 4);

    // Mouse feedback colours the whole cell.
    EXPECT_TRUE (near (draw (0, true, false).getPixelAt (1, 1), white.overlaidWith (juce::Colour (0x5599aadd)), 3));
    // Pressing tints the cell more strongly than hovering does: alpha 0x88 against 0x55 of the
    // same light blue.
    EXPECT_TRUE (near (draw (0, true, true).getPixelAt (1, 1), white.overlaidWith (juce::Colour (0x8899aadd)), 3));
    EXPECT_TRUE (near (plain.getPixelAt (1, 1), white, 0));
}

//==============================================================================
TEST_F (VexoLookAndFeelDrawing, ComboBoxDrawsAVArrowNearTheRightEdgeAndRoundedCorners)
{
    constexpr int width = 100, height = 24;
    juce::ComboBox box;
    box.setSize (width, height);

    auto draw = [&] (juce::ComboBox& b)
    {
        return render (width, height, juce::Colours::green, [&] (juce::Graphics& g)
                       { lookAndFeel->get().drawComboBox (g, width, height, false, 0, 0, 0, 0, b); });
    };

    // Arrow through (83, 10), (87, 15), (92, 10), drawn in 0xc0ffffff at alpha 0.9 over black.
    const auto image = draw (box);
    // The probes on both arms of the V use a wide tolerance for anti-aliasing. Inside the V and
    // below its tip the body must stay black.
    const auto arrow = black.overlaidWith (juce::Colour (0xe6ffffff));
    EXPECT_TRUE (near (image.getPixelAt (87, 14), arrow, 40));
    EXPECT_TRUE (near (image.getPixelAt (85, 12), arrow, 90));
    EXPECT_TRUE (near (image.getPixelAt (89, 12), arrow, 90));
    EXPECT_TRUE (near (image.getPixelAt (87, 10), black, 40)); // inside the V
    EXPECT_TRUE (near (image.getPixelAt (87, 18), black, 10)); // below the tip
    const auto ink = inkBounds (image, black, { 60, 3, 37, 18 });
    EXPECT_NEAR (ink.getX(), 82, 1) << ink.toString();
    EXPECT_NEAR (ink.getRight(), 93, 1);
    EXPECT_NEAR (ink.getY(), 9, 1);
    EXPECT_NEAR (ink.getBottom(), 16.5, 1);

    // Rounded corners leave the corner pixel mostly uncovered; square ones put the outline there.
    const auto squareCorner = black.overlaidWith (juce::Colour (0x80ffffff));
    // At mid height the left edge shows the outline as half-transparent white over black. A
    // rounded corner leaves that colour out of the corner pixel.
    EXPECT_FALSE (near (image.getPixelAt (0, 0), squareCorner, 20));
    EXPECT_TRUE (near (image.getPixelAt (0, 12), squareCorner, 3));

    box.setEnabled (false);
    const auto disabled = draw (box);
    // When disabled, the arrow is dimmed to a brightness between 0.1 and 0.3.
    EXPECT_LT (disabled.getPixelAt (87, 14).getBrightness(), 0.3f);
    EXPECT_GT (disabled.getPixelAt (87, 14).getBrightness(), 0.1f);
}

// Corner rounding depends on the box's parent: inside a ChoicePropertyComponent the corner pixel
// carries the outline colour, as a square corner does.
TEST_F (VexoLookAndFeelDrawing, ComboBoxInsideAChoicePropertyHasSquareCorners)
{
    constexpr int width = 100, height = 24;
    juce::Value value;
    juce::ChoicePropertyComponent property (value, "Choice", { "a", "b" }, { "a", "b" });
    juce::ComboBox box;
    property.addAndMakeVisible (box);
    box.setSize (width, height);

    const auto image = render (width, height, juce::Colours::green, [&] (juce::Graphics& g)
                               { lookAndFeel->get().drawComboBox (g, width, height, false, 0, 0, 0, 0, box); });
    EXPECT_TRUE (near (image.getPixelAt (0, 0), black.overlaidWith (juce::Colour (0x80ffffff)), 3));
}

//==============================================================================
TEST_F (VexoLookAndFeelDrawing, TickBoxOutlinesAlwaysAndFillsTheTickOnlyWhenTicked)
{
    juce::ToggleButton button;

    // Only the ticked argument changes between draws; the box stays enabled, not highlighted and
    // not pressed.
    auto draw = [&] (bool ticked)
    {
        return render (30, 30, white, [&] (juce::Graphics& g)
                       { lookAndFeel->get().drawTickBox (g, button, 5.0f, 5.0f, 20.0f, 20.0f, ticked, true, false, false); });
    };

    const auto ticked = draw (true);
    const auto unticked = draw (false);

    // The tick fills (9, 10) to (21, 20) in black.
    EXPECT_EQ (inkBounds (unticked, white, { 7, 7, 16, 16 }), juce::Rectangle<int>());
    const auto tick = inkBounds (ticked, white, { 7, 7, 16, 16 });
    EXPECT_GE (tick.getX(), 9);
    EXPECT_LE (tick.getRight(), 21);
    EXPECT_GE (tick.getY(), 10);
    EXPECT_LE (tick.getBottom(), 20);
    // The tick must span more than 9 of the 12 columns it is allowed, so a thin mark would fail.
    EXPECT_GT (tick.getWidth(), 9);

    // The outline is drawn in the tick-disabled colour either way.
    for (const auto* image : { &ticked, &unticked })
        EXPECT_LT (image->getPixelAt (5, 15).getBrightness(), 0.95f);
}

//==============================================================================
TEST_F (VexoLookAndFeelDrawing, PopupMenuBackgroundIsWhiteWithAFadedOutline)
{
    const auto image = render (50, 40, juce::Colours::green, [&] (juce::Graphics& g)
                               { lookAndFeel->get().drawPopupMenuBackground (g, 50, 40); });

    EXPECT_TRUE (near (image.getPixelAt (25, 20), white, 0));
    EXPECT_TRUE (near (image.getPixelAt (1, 1), white, 0));

    // Pixels at all four edges, at corners and at mid-edges, carry the 0x99 black outline over
    // white, while (1, 1) one pixel in is pure white.
    for (auto corner : { juce::Point<int> (0, 0), { 49, 39 }, { 0, 20 }, { 25, 39 } })
        EXPECT_TRUE (near (image.getPixelAt (corner.x, corner.y), white.overlaidWith (juce::Colour (0x99000000)), 2)) << corner.toString();
}

//==============================================================================
TEST_F (VexoLookAndFeelDrawing, TooltipIsItsTextPlusAMarginAndOpensAwayFromTheNearerEdges)
{
    const juce::Rectangle<int> screen (0, 0, 1000, 800);

    // One line of height 14 is 20 pixels high.
    const auto small = lookAndFeel->get().getTooltipBounds ("Latency", { 100, 100 }, screen);
    // Going by these expectations, a line of 14-point text plus a margin of 6 makes the box 20
    // high, and the width is the text width plus 14.
    EXPECT_EQ (small.getHeight(), 20);
    const auto textWidth = juce::Font (14.0f).getStringWidthFloat ("Latency");
    EXPECT_NEAR (small.getWidth(), textWidth + 14.0f, 1.0f);

    // Left of and above the centre: right of and below the mouse.
    EXPECT_EQ (small.getPosition(), juce::Point<int> (124, 106));

    // Right of and below the centre: left of and above the mouse.
    EXPECT_EQ (lookAndFeel->get().getTooltipBounds ("Latency", { 900, 700 }, screen).getPosition(), juce::Point<int> (900 - small.getWidth() - 12, 700 - 20 - 6));

    // The centre itself counts as left and above.
    EXPECT_EQ (lookAndFeel->get().getTooltipBounds ("Latency", { 500, 400 }, screen).getPosition(), juce::Point<int> (524, 406));

    // A box that would leave the parent area is moved back inside it.
    const juce::Rectangle<int> narrow (0, 0, 200, 100);
    // With the mouse at (99, 10) in a 200 by 100 area, a box that would run past x 200 is shifted
    // left until its right edge is at 200. Its y of 16 is the usual 6 below the mouse.
    const auto pushed = lookAndFeel->get().getTooltipBounds ("Latency and more latency", { 99, 10 }, narrow);
    EXPECT_EQ (pushed.getRight(), 200);
    EXPECT_EQ (pushed.getY(), 16);
    EXPECT_TRUE (narrow.contains (pushed));

    // Text wider than 400 wraps onto balanced lines.
    const juce::String longText ("The measured latency includes the converters and the loopback cable as well as every buffer of the driver");
    // Text between 400 and 780 pixels wide takes two lines, each 14 high, plus 6 of margin: 34 in
    // all. The width must fall between half and 0.6 of the text width, plus the 14 margin, so the
    // lines are split near the middle.
    const auto wide = lookAndFeel->get().getTooltipBounds (longText, { 10, 10 }, screen);
    const auto longWidth = juce::Font (14.0f).getStringWidthFloat (longText);
    ASSERT_GT (longWidth, 400.0f);
    ASSERT_LT (longWidth, 780.0f);
    EXPECT_EQ (wide.getHeight(), 2 * 14 + 6);
    EXPECT_LT (wide.getWidth(), 14 + longWidth * 0.6f);
    EXPECT_GT (wide.getWidth(), 14 + longWidth * 0.5f - 1.0f);
}

TEST_F (VexoLookAndFeelDrawing, TooltipDrawsItsTextFromTheTopLeftMarginInsideAnOutline)
{
    // The bounds come from getTooltipBounds, so the drawing is tested at the size the tooltip
    // would really get.
    const auto bounds = lookAndFeel->get().getTooltipBounds ("Hello", { 10, 10 }, { 0, 0, 1000, 800 });
    const auto w = bounds.getWidth(), h = bounds.getHeight();
    const auto image = render (w, h, juce::Colours::green, [&] (juce::Graphics& g)
                               { lookAndFeel->get().drawTooltip (g, "Hello", w, h); });

    const auto background = juce::Colour (0xffeeeebb);
    // (w - 2, 1) lies inside the outline and reads the plain background. The left and bottom edges
    // show a 0x4c black outline over it.
    EXPECT_TRUE (near (image.getPixelAt (w - 2, 1), background, 0));
    EXPECT_TRUE (near (image.getPixelAt (0, h / 2), background.overlaidWith (juce::Colour (0x4c000000)), 2));
    EXPECT_TRUE (near (image.getPixelAt (w / 2, h - 1), background.overlaidWith (juce::Colour (0x4c000000)), 2));

    // The text starts at x = 6 and fits inside the box, with a free margin at the right.
    const auto ink = inkBounds (image, background, { 1, 1, w - 2, h - 2 });
    EXPECT_GE (ink.getX(), 6);
    EXPECT_LE (ink.getX(), 8);
    EXPECT_GE (ink.getY(), 2);
    EXPECT_LE (ink.getRight(), w - 6);
    EXPECT_LE (ink.getBottom(), h - 1);
}

//==============================================================================
TEST_F (VexoLookAndFeelDrawing, LabelTextFollowsTheLabelsHeightNotItsFont)
{
    juce::Label label ({}, "Hg");
    label.setBounds (0, 0, 80, 24);

    auto draw = [&]
    {
        return render (80, 24, black, [&] (juce::Graphics& g)
                       { lookAndFeel->get().drawLabel (g, label); });
    };

    // The label's own font is set to 40 and then to 9, yet both renders give the same ink, so
    // drawLabel takes its text size from the 24-pixel bounds.
    label.setFont (juce::Font (40.0f));
    const auto fromLarge = draw();
    label.setFont (juce::Font (9.0f));
    const auto fromSmall = draw();

    const auto ink = inkBounds (fromLarge, black, { 0, 0, 80, 24 });
    EXPECT_FALSE (ink.isEmpty());
    EXPECT_EQ (ink, inkBounds (fromSmall, black, { 0, 0, 80, 24 }));

    // At 16.8 the text is drawn with embedded Open Sans: from cap top to descender a little under the height.
    const juce::Font expectedFont (24.0f * 0.7f);
    // Ink from the cap top to the descender is about 0.9 of the font height, within 3 pixels.
    EXPECT_NEAR (ink.getHeight(), expectedFont.getHeight() * 0.9f, 3.0f);

    // A disabled label draws at half alpha.
    label.setEnabled (false);
    const auto disabled = draw();
    float brightest = 0.0f, brightestDisabled = 0.0f;

    // The brightest pixel over the whole image measures the text colour and alpha without relying
    // on the glyph shapes.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 80; ++x)
        {
            brightest = juce::jmax (brightest, fromLarge.getPixelAt (x, y).getBrightness());
            brightestDisabled = juce::jmax (brightestDisabled, disabled.getPixelAt (x, y).getBrightness());
        }

    // Enabled text reaches nearly white on black, and disabled text about half of that.
    EXPECT_GT (brightest, 0.95f);
    EXPECT_NEAR (brightestDisabled, 0.5f, 0.03f);
}

//==============================================================================
namespace
{
// The first tab's name puts a heavy W before spaces and a light dot, so its ink is lopsided and
// shows the reading direction once the text is rotated.
struct TabBar
{
    explicit TabBar (juce::TabbedButtonBar::Orientation orientation)
        : bar (orientation)
    {
        bar.addTab ("W    .", juce::Colour (0xff303030), -1);
        bar.addTab ("Log", juce::Colour (0xff303030), -1);
        // Horizontal bars are 240 by 40 and vertical bars 40 by 240. Tab 0 is made the front tab.
        bar.setBounds (0, 0, orientation == juce::TabbedButtonBar::TabsAtTop ? 240 : 40, orientation == juce::TabbedButtonBar::TabsAtTop ? 40 : 240);
        bar.setCurrentTabIndex (0);
    }

    juce::TabbedButtonBar bar;
};
} // namespace

TEST_F (VexoLookAndFeelDrawing, TabTextIsWhiteForTheFrontTabAndFadedOtherwise)
{
    TabBar tabs (juce::TabbedButtonBar::TabsAtTop);
    auto& front = *tabs.bar.getTabButton (0);
    auto& other = *tabs.bar.getTabButton (1);

    // Takes the brightest pixel of the tab text drawn on black, which reflects the text colour and
    // its alpha together.
    auto brightest = [&] (juce::TabBarButton& button, bool over)
    {
        const auto image = render (button.getWidth(), button.getHeight(), black, [&] (juce::Graphics& g)
                                   { lookAndFeel->get().drawTabButtonText (button, g, over, false); });
        float value = 0.0f;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                value = juce::jmax (value, image.getPixelAt (x, y).getBrightness());

        return value;
    };

    // The front tab is white when hovered and 0.8 otherwise. The other tab is 0xd9 grey, times 0.8
    // when not hovered. Disabling the bar brings the hovered front tab down to 0.3.
    EXPECT_NEAR (brightest (front, true), 1.0f, 0.02f);
    EXPECT_NEAR (brightest (front, false), 0.8f, 0.02f);
    EXPECT_NEAR (brightest (other, true), 0xd9 / 255.0f, 0.02f);
    EXPECT_NEAR (brightest (other, false), 0xd9 / 255.0f * 0.8f, 0.02f);

    tabs.bar.setEnabled (false);
    EXPECT_NEAR (brightest (front, true), 0.3f, 0.02f);
}

TEST_F (VexoLookAndFeelDrawing, VerticalTabTextStaysInsideItsTabAndReadsAlongTheBar)
{
    const struct
    {
        juce::TabbedButtonBar::Orientation orientation;
        bool firstLetterAtTop;
    } cases[] = { { juce::TabbedButtonBar::TabsAtRight, true }, { juce::TabbedButtonBar::TabsAtLeft, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.firstLetterAtTop ? "right" : "left");
        TabBar tabs (c.orientation);
        auto& button = *tabs.bar.getTabButton (0);
        const auto w = button.getWidth(), h = button.getHeight();
        ASSERT_GT (h, w);

        // Draw with a margin around the tab, to see any text falling outside it.
        const auto image = render (w + 40, h + 40, black, [&] (juce::Graphics& g)
                                   {
            g.setOrigin (20, 20);
            lookAndFeel->get().drawTabButtonText (button, g, true, false); });

        // Ink anywhere in the 20-pixel margin around the tab would fall outside (20, 20, w, h), so
        // text rotated out of the tab fails the contains check.
        const auto ink = inkBounds (image, black, image.getBounds());
        ASSERT_FALSE (ink.isEmpty());
        EXPECT_TRUE (juce::Rectangle<int> (20, 20, w, h).contains (ink)) << ink.toString();
        EXPECT_GT (ink.getHeight(), ink.getWidth());

        // "W    ." : the heavy W comes first in reading order.
        auto inkIn = [&image] (juce::Rectangle<int> area)
        {
            float sum = 0.0f;

            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    sum += image.getPixelAt (x, y).getBrightness();

            return sum;
        };

        // Sums brightness over the upper and lower halves of the ink, and the half holding the W
        // must have more than twice the other. On a bar at the right the text reads top to bottom;
        // on a bar at the left it reads bottom to top.
        const auto upper = inkIn (ink.withHeight (ink.getHeight() / 2));
        const auto lower = inkIn (ink.withTrimmedTop (ink.getHeight() / 2));
        EXPECT_EQ (upper > 2.0f * lower, c.firstLetterAtTop) << upper << " " << lower;
        EXPECT_EQ (lower > 2.0f * upper, ! c.firstLetterAtTop) << upper << " " << lower;
    }
}
