/*
 * Sets up the application's look-and-feel. The constructor registers the embedded fonts and
 * applies a table of colours. Typeface lookup sends the default sans-serif name, and any other
 * name the embedded set accepts, to embedded typefaces, and falls back to the framework. The draw
 * and font overrides give widgets fixed proportions, shapes and colours. Tooltips use one text
 * layout both for sizing and for painting. Labels pass their text through a trimming helper, so
 * very long texts lay out in bounded time.
 */
#include "VexoLookAndFeel.h"

#include "EmbeddedFonts.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <cmath>
#include <cstring>

namespace Gui
{

namespace
{
    struct ColourRow
    {
        int id;
        juce::uint32 argb;
    };

    // Applied in order: a later row for the same id wins (the toggle-button text colour is set twice).
    const ColourRow colourTable[] = {
        { juce::TextButton::buttonColourId, 0xffbbbbcc },
        { juce::TextButton::buttonOnColourId, 0xff4444ff },
        { juce::TextButton::textColourOnId, 0xff000000 },
        { juce::TextButton::textColourOffId, 0xff000000 },
        { juce::ToggleButton::textColourId, 0xffbbbbcc },
        { juce::ToggleButton::tickColourId, 0xff000000 },
        { juce::ToggleButton::tickDisabledColourId, 0xffbbbbcc },
        { juce::ComboBox::buttonColourId, 0xffbbbbff },
        { juce::ComboBox::outlineColourId, 0x80ffffff },
        { juce::ComboBox::textColourId, 0xffffffff },
        { juce::ComboBox::backgroundColourId, 0xff000000 },
        { juce::ComboBox::arrowColourId, 0xc0ffffff },
        { juce::ToggleButton::textColourId, 0xff000000 },
        { juce::TextEditor::backgroundColourId, 0xff000000 },
        { juce::TextEditor::textColourId, 0xffffffff },
        { juce::TextEditor::highlightColourId, 0xffffffff },
        { juce::TextEditor::highlightedTextColourId, 0xff000000 },
        { juce::TextEditor::outlineColourId, 0x00000000 },
        { juce::TextEditor::focusedOutlineColourId, 0xffbbbbcc },
        { juce::TextEditor::shadowColourId, 0x38000000 },
        { juce::CaretComponent::caretColourId, 0xffffffff },
        { juce::Label::backgroundColourId, 0x00000000 },
        { juce::Label::textColourId, 0xffffffff },
        { juce::Label::outlineColourId, 0x00000000 },
        { juce::Label::backgroundWhenEditingColourId, 0xffffffff },
        { juce::Label::textWhenEditingColourId, 0xff000000 },
        { juce::Label::outlineWhenEditingColourId, 0x00000000 },
        { juce::ScrollBar::thumbColourId, 0xff303030 },
        { juce::TreeView::linesColourId, 0x4c000000 },
        { juce::TreeView::backgroundColourId, 0x00000000 },
        { juce::TreeView::dragAndDropIndicatorColourId, 0x80ff0000 },
        { juce::PopupMenu::backgroundColourId, 0xffffffff },
        { juce::PopupMenu::textColourId, 0xff000000 },
        { juce::PopupMenu::headerTextColourId, 0xff000000 },
        { juce::PopupMenu::highlightedTextColourId, 0xffffffff },
        { juce::PopupMenu::highlightedBackgroundColourId, 0x991111aa },
        { juce::ListBox::backgroundColourId, 0xffffffff },
        { juce::ListBox::outlineColourId, 0x80ffffff },
        { juce::ListBox::textColourId, 0xff000000 },
        { juce::Slider::backgroundColourId, 0x00000000 },
        { juce::Slider::thumbColourId, 0xffbbbbcc },
        { juce::Slider::trackColourId, 0xff555555 },
        { juce::Slider::rotarySliderFillColourId, 0xff9535a5 },
        { juce::Slider::rotarySliderOutlineColourId, 0xffffd040 },
        { juce::Slider::textBoxTextColourId, 0xffffffff },
        { juce::Slider::textBoxBackgroundColourId, 0xff000000 },
        { juce::Slider::textBoxHighlightColourId, 0xffffffff },
        { juce::Slider::textBoxOutlineColourId, 0x80ffffff },
        { juce::ResizableWindow::backgroundColourId, 0xff777777 },
        { juce::AlertWindow::backgroundColourId, 0xffededed },
        { juce::AlertWindow::textColourId, 0xff000000 },
        { juce::AlertWindow::outlineColourId, 0xff666666 },
        { juce::ProgressBar::backgroundColourId, 0xffeeeeee },
        { juce::ProgressBar::foregroundColourId, 0xffaaaaee },
        { juce::TooltipWindow::backgroundColourId, 0xffeeeebb },
        { juce::TooltipWindow::textColourId, 0xff000000 },
        { juce::TooltipWindow::outlineColourId, 0x4c000000 },
        { juce::TabbedComponent::backgroundColourId, 0x00000000 },
        { juce::TabbedComponent::outlineColourId, 0xff777777 },
        { juce::TabbedButtonBar::tabOutlineColourId, 0x80ffffff },
        { juce::TabbedButtonBar::frontOutlineColourId, 0x90ffffff },
        { juce::TabbedButtonBar::tabTextColourId, 0xd9ffffff },
        { juce::TabbedButtonBar::frontTextColourId, 0xffffffff },
        { juce::Toolbar::backgroundColourId, 0xfff6f8f9 },
        { juce::Toolbar::separatorColourId, 0x4c000000 },
        { juce::Toolbar::buttonMouseOverBackgroundColourId, 0x4c0000ff },
        { juce::Toolbar::buttonMouseDownBackgroundColourId, 0x800000ff },
        { juce::Toolbar::labelTextColourId, 0xff000000 },
        { juce::Toolbar::editingModeOutlineColourId, 0xffff0000 },
        { juce::HyperlinkButton::textColourId, 0xcc1111ee },
        { juce::GroupComponent::outlineColourId, 0x66000000 },
        { juce::GroupComponent::textColourId, 0xff000000 },
        { juce::DirectoryContentsDisplayComponent::highlightColourId, 0xffffffff },
        { juce::DirectoryContentsDisplayComponent::textColourId, 0xff000000 },
        { juce::LassoComponent<int>::lassoFillColourId, 0x66dddddd },
        { juce::LassoComponent<int>::lassoOutlineColourId, 0x99111111 },
        { juce::CodeEditorComponent::backgroundColourId, 0xffffffff },
        { juce::CodeEditorComponent::highlightColourId, 0xffffffff },
        { juce::CodeEditorComponent::defaultTextColourId, 0xff000000 },
        { juce::ColourSelector::backgroundColourId, 0xffe5e5e5 },
        { juce::ColourSelector::labelTextColourId, 0xff000000 },
        { juce::KeyMappingEditorComponent::backgroundColourId, 0x00000000 },
        { juce::KeyMappingEditorComponent::textColourId, 0xff000000 },
        { juce::FileSearchPathListComponent::backgroundColourId, 0xffffffff },
        { juce::FileChooserDialogBox::titleTextColourId, 0xff000000 },
        { juce::DrawableButton::textColourId, 0xff000000 },
        // Ids of our own, set for completeness and read by nothing.
        { 0x1100001, 0xff303030 },
        { 0x1100002, 0xffffd040 },
        { 0x1100003, 0xff705090 },
    };

    // Checks the row count, so adding or removing a row means changing this number as well.
    static_assert (sizeof (colourTable) / sizeof (colourTable[0]) == 89, "the colour table has 89 rows");

    /** One layout for measuring and drawing a tooltip, so the box always fits its text. */
    juce::TextLayout createTooltipTextLayout (const juce::String& text, juce::Colour colour)
    {
        juce::AttributedString s;
        s.setJustification (juce::Justification::left);
        s.setWordWrap (juce::AttributedString::byWord);
        s.setLineSpacing (0.0f);
        s.append (text, juce::Font (14.0f), colour);

        juce::TextLayout layout;
        // Wraps at 400 pixels with lines of balanced length, so a long tip becomes a block of
        // similar lines rather than full lines and a short remainder.
        layout.createLayoutWithBalancedLineLengths (s, 400.0f);
        return layout;
    }
} // namespace

VexoLookAndFeel::VexoLookAndFeel()
{
    // Fonts are registered before this object can be asked for any typeface.
    registerEmbeddedFonts();

    // Each id is set on the look-and-feel itself, so a component with no colour of its own gets
    // these through findColour.
    for (const auto& row : colourTable)
        setColour (row.id, juce::Colour (row.argb));
}

VexoLookAndFeel::~VexoLookAndFeel() = default;

juce::Typeface::Ptr VexoLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // For the default sans-serif name, createOpenSansTypeface is tried first, then the bold
    // fallback, then the framework.
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
    {
        if (auto typeface = createOpenSansTypeface (font))
            return typeface;

        // No bold-italic face is embedded: the bold face stands in, keeping the text's weight.
        if ((font.getStyleFlags() & (juce::Font::bold | juce::Font::italic)) == (juce::Font::bold | juce::Font::italic))
            if (auto typeface = createOpenSansTypeface (font.withStyle (font.getStyleFlags() & ~juce::Font::italic)))
                return typeface;

        // The framework needs a typeface whatever happened to the embedded ones.
        return juce::LookAndFeel::getTypefaceForFont (font);
    }

    // Other names go to the embedded set only when isEmbeddedFont accepts them. A null result from
    // createEmbeddedTypeface also falls through to the framework.
    if (isEmbeddedFont (font))
        if (auto typeface = createEmbeddedTypeface (font))
            return typeface;

    return juce::LookAndFeel::getTypefaceForFont (font);
}

juce::Font VexoLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Scales with the button but is capped: a 20-pixel button gets 12, and any button taller than
    // 25 pixels gets 15.
    return juce::Font (juce::jmin ((float) buttonHeight * 0.6f, 15.0f), juce::Font::plain);
}

juce::Font VexoLookAndFeel::getAlertWindowMessageFont()
{
    return juce::Font (18.0f, juce::Font::plain);
}

juce::Font VexoLookAndFeel::getAlertWindowFont()
{
    return juce::Font (12.0f, juce::Font::plain);
}

juce::Font VexoLookAndFeel::getPopupMenuFont()
{
    return juce::Font (13.0f, juce::Font::plain);
}

juce::Font VexoLookAndFeel::getMenuBarFont (juce::MenuBarComponent& menuBar, int, const juce::String&)
{
    // Seven tenths of the bar height, so a 20-pixel bar gets 14. The item name and index are not
    // used.
    return juce::Font ((float) menuBar.getHeight() * 0.7f, juce::Font::plain);
}

juce::Font VexoLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return juce::Font ((float) box.getHeight() * 0.75f, juce::Font::plain);
}

juce::Font VexoLookAndFeel::getLabelFont (juce::Label& label)
{
    // drawLabel replaces this font's height with one taken from the label's own height.
    return label.getFont();
}

void VexoLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    // Square corners inside property panels, where combo boxes sit edge to edge.
    const auto cornerSize = box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f : 3.0f;

    // The outline is drawn at half-pixel offsets and one pixel smaller than the fill, so its
    // 1-pixel stroke lies inside the box on whole pixels. jmax keeps the size from going negative
    // for a box of zero size.
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, cornerSize);

    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (width - 1, 0), (float) juce::jmax (height - 1, 0), cornerSize, 1.0f);

    // The chevron sits between 17 and 8 pixels left of the right edge, from 2 above to 3 below the
    // centre. A 100 by 24 box draws it through (83,10), (87,15) and (92,10).
    const auto centreY = height / 2;
    juce::Path arrow;
    arrow.startNewSubPath ((float) (width - 17), (float) (centreY - 2));
    arrow.lineTo ((float) (width - 13), (float) (centreY + 3));
    arrow.lineTo ((float) (width - 8), (float) (centreY - 2));

    // withAlpha replaces the arrow colour's own alpha with 0.9 when enabled and 0.2 when disabled.
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath (arrow, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void VexoLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h, bool ticked, bool, bool, bool)
{
    // The box outline always uses the tick-disabled colour, whether or not the button is enabled.
    g.setColour (component.findColour (juce::ToggleButton::tickDisabledColourId));
    g.drawRoundedRectangle (x, y, w, h, 4.0f, 1.0f);

    if (ticked)
    {
        const auto tick = getTickShape (0.75f);
        // Insets the tick 4 pixels from the left and 5 from the top, shrinks the size by twice
        // that and clamps it at zero. The tick is then scaled to fit without keeping its aspect
        // ratio.
        const juce::Rectangle<float> tickArea (x + 4.0f, y + 5.0f, juce::jmax (w - 8.0f, 0.0f), juce::jmax (h - 10.0f, 0.0f));

        g.setColour (component.findColour (juce::ToggleButton::tickColourId));
        g.fillPath (tick, tick.getTransformToScaleToFit (tickArea, false));
    }
}

void VexoLookAndFeel::drawLevelMeter (juce::Graphics& g, int width, int height, float level)
{
    static constexpr int numBlocks = 7;

    g.setColour (juce::Colour (0xff000000));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 3.0f);

    g.setColour (juce::Colour (0xb2ffffff));
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 2.5f, 1.0f);

    // Round half to even, so a level of exactly 0.5 lights four blocks.
    const auto lit = (int) std::nearbyint (level * (float) numBlocks);
    // Leaves 3 pixels of margin on each side, so a width of 76 gives blocks 10 wide. Each block is
    // drawn 8 wide, starting 1 pixel in, which leaves a 2-pixel gap between neighbours.
    const auto blockWidth = (float) (width - 6) / (float) numBlocks;

    for (int i = 0; i < numBlocks; ++i)
    {
        // Blocks at or past the lit count are dim. Lit blocks are light purple, except the
        // seventh, which is red. A level of 1 or more lights all seven, and a level of 1/14 or
        // less lights none.
        if (i >= lit)
            g.setColour (juce::Colour (0x99705090));
        else if (i < numBlocks - 1)
            g.setColour (juce::Colour (0xff9882af));
        else
            g.setColour (juce::Colour (0xffff0000));

        g.fillRoundedRectangle (3.0f + (float) i * blockWidth + blockWidth * 0.1f,
                                3.0f,
                                blockWidth * 0.8f,
                                (float) height - 6.0f,
                                blockWidth * 0.4f);
    }
}

void VexoLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));

    // The border uses the menu text colour at 60% alpha rather than a colour id of its own.
    g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.6f));
    g.drawRect (0, 0, width, height);
}

juce::Rectangle<int> VexoLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea)
{
    const auto layout = createTooltipTextLayout (tipText, juce::Colours::black);

    // The padding leaves room for the text offset of 6 across and 2 down that drawTooltip uses.
    const auto w = (int) (layout.getWidth() + 14.0f);
    const auto h = (int) (layout.getHeight() + 6.0f);

    // Open away from the nearer edges of the parent area.
    const auto x = screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24;
    // In a 1000 by 800 area, a pointer at (900, 100) with a 200 by 30 tip puts the tip at x 688, y
    // 106, which is to the left of the pointer and below it.
    const auto y = screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6;

    // constrainedWithin moves the box back inside the parent area when these offsets push it past
    // an edge.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void VexoLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    // Draws the background first, then a 1-pixel outline on the window's edge, then the text;
    // fillAll would cover anything drawn before it.
    g.fillAll (findColour (juce::TooltipWindow::backgroundColourId));

    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (0, 0, width, height, 1);

    // Rebuilds the same layout as getTooltipBounds, now in the real text colour, and draws it from
    // (6, 2).
    createTooltipTextLayout (text, findColour (juce::TooltipWindow::textColourId))
        .draw (g, juce::Rectangle<float> (6.0f, 2.0f, (float) width, (float) height));
}

namespace
{
    /** As much of a label's text as Graphics::drawFittedText needs to draw it as it draws the
        whole text. Texts can be megabytes long, and laying out every glyph took seconds per
        paint.

        One line shows at most what fits the width at the smallest horizontal scale, cut by an
        ellipsis: the text is trimmed as the framework trims it, and cut where a prefix of
        doubling length has all but its last glyph beyond that width (up to there each glyph
        sits where it does in the whole text). A character that is not a space stands for the
        cut-off rest, which the framework would not trim away either; it lies past the
        ellipsis. Lines that break or wrap are centred as a block of the whole text, so no
        start of it decides what shows; a text too long to lay out shows the lines of its
        start. */
    juce::String textToFit (const juce::String& text, const juce::Font& font, float width, int maximumLines, float minimumHorizontalScale)
    {
        // Texts of up to 256 characters are returned whole. Longer ones are measured from a
        // 256-character prefix that doubles in length each round.
        constexpr int firstLength = 256;
        // The doubling stops at 65536 characters, which is the ninth prefix after 256, 512 and so
        // on.
        constexpr int longestText = 1 << 16; // even characters of no width end somewhere

        {
            auto t = text.getCharPointer();

            // Checks 257 positions, so the early return catches texts of at most 256 characters
            // without walking the whole of a long text.
            for (int n = 0; n <= firstLength; ++n, ++t)
                if (t.isEmpty())
                    return text;
        }

        const auto* bytes = text.toRawUTF8();
        const auto numBytes = text.getNumBytesAsUTF8();

        // More than one line, or a line break anywhere in the text, keeps only the first 65536
        // characters, with no measuring.
        if (maximumLines > 1 || std::memchr (bytes, '\n', numBytes) != nullptr || std::memchr (bytes, '\r', numBytes) != nullptr)
            return text.substring (0, longestText);

        const auto start = text.getCharPointer().findEndOfWhitespace();
        auto trimmedEnd = start.findTerminatingNull();

        // Walks back from the end to the last character that is not whitespace. For a text that is
        // all whitespace, the walk stops at start.
        while (trimmedEnd > start)
        {
            auto previous = trimmedEnd;

            if (! (--previous).isWhitespace())
                break;

            trimmedEnd = previous;
        }

        // A scale of 0 means the framework default. The width is widened by four font heights plus
        // two pixels, then divided by the scale, capped at 1. A width of 100, height 14 and scale
        // 0.7 give (100 + 56 + 2) / 0.7, about 226.
        const auto scale = minimumHorizontalScale == 0.0f ? juce::Font::getDefaultMinimumHorizontalScaleFactor() : minimumHorizontalScale;
        const auto reach = (width + 4.0f * font.getHeight() + 2.0f) / juce::jmin (1.0f, scale);

        auto end = start;
        int length = 0;

        for (int wanted = firstLength;; wanted *= 2)
        {
            // Extends end until it holds wanted characters. If end meets the trimmed end first,
            // the whole trimmed text is short enough and is returned.
            while (length < wanted && end < trimmedEnd)
            {
                ++end;
                ++length;
            }

            if (end >= trimmedEnd)
                return juce::String (start, trimmedEnd);

            const juce::String prefix (start, end);
            juce::Array<int> glyphs;
            juce::Array<float> xOffsets;
            font.getGlyphPositions (prefix, glyphs, xOffsets);

            // When the second-to-last offset is past reach, or the cap is hit, the prefix is
            // returned with "_" appended.
            if ((xOffsets.size() >= 2 && xOffsets[xOffsets.size() - 2] > reach) || wanted >= longestText)
                return prefix + "_";
        }
    }
} // namespace

void VexoLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The background and the final outline are drawn in both states; only the text is skipped
    // while the label is being edited.
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (! label.isBeingEdited())
    {
        const auto alpha = label.isEnabled() ? 1.0f : 0.5f;

        // Text scales with the label, whatever height its own font has.
        auto font = label.getFont();
        font.setHeight ((float) label.getHeight() * 0.7f);

        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);

        const auto textArea = label.getBorderSize().subtractedFrom (label.getLocalBounds());

        // With the font at 0.7 of the label height this gives 1 for any positive height (20 / 14
        // truncates to 1). So textToFit takes its single-line path unless the text has a line
        // break.
        const auto maximumLines = juce::jmax (1, (int) ((float) label.getHeight() / font.getHeight()));

        // Only the text is cut by textToFit. The area, justification, line count and scale are the
        // same as for the whole text.
        g.drawFittedText (textToFit (label.getText(), font, (float) textArea.getWidth(), maximumLines, label.getMinimumHorizontalScale()),
                          textArea,
                          label.getJustificationType(),
                          maximumLines,
                          label.getMinimumHorizontalScale());

        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        // While the label is being edited, only an enabled label sets the outline colour, at full
        // alpha.
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}

void VexoLookAndFeel::drawTabButtonText (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown)
{
    const auto area = button.getTextArea().toFloat();
    auto& bar = button.getTabbedButtonBar();

    // length runs along the text and depth across it. Vertical bars swap the two, because the text
    // is laid out unrotated and then turned.
    auto length = area.getWidth();
    auto depth = area.getHeight();

    if (bar.isVertical())
        std::swap (length, depth);

    juce::Font font (depth * 0.6f, juce::Font::plain);
    font.setUnderline (button.hasKeyboardFocus (false));

    juce::GlyphArrangement glyphs;
    // Allows one line per 12 pixels of depth and at least one, so a depth of 30 allows two lines.
    glyphs.addFittedText (font,
                          button.getButtonText().trim(),
                          0.0f,
                          0.0f,
                          length,
                          depth,
                          juce::Justification::centred,
                          juce::jmax (1, ((int) depth) / 12));

    juce::AffineTransform transform;

    // Left tabs turn a quarter anticlockwise about the area's bottom-left, so the text reads
    // upwards. Right tabs turn clockwise about the top-right and read downwards.
    switch (bar.getOrientation())
    {
        case juce::TabbedButtonBar::TabsAtLeft:
            transform = transform.rotated (juce::MathConstants<float>::pi * -0.5f).translated (area.getX(), area.getBottom());
            break;
        case juce::TabbedButtonBar::TabsAtRight:
            transform = transform.rotated (juce::MathConstants<float>::pi * 0.5f).translated (area.getRight(), area.getY());
            break;
        case juce::TabbedButtonBar::TabsAtTop:
        case juce::TabbedButtonBar::TabsAtBottom:
            transform = transform.translated (area.getX(), area.getY());
            break;
    }

    juce::Colour colour;

    // The front tab takes the front text colour, and other tabs take the tab text colour, when
    // that id is set on the button or the look-and-feel. Otherwise the text contrasts with the
    // tab's background.
    if (button.isFrontTab()
        && (button.isColourSpecified (juce::TabbedButtonBar::frontTextColourId) || isColourSpecified (juce::TabbedButtonBar::frontTextColourId)))
        colour = findColour (juce::TabbedButtonBar::frontTextColourId);
    else if (button.isColourSpecified (juce::TabbedButtonBar::tabTextColourId) || isColourSpecified (juce::TabbedButtonBar::tabTextColourId))
        colour = findColour (juce::TabbedButtonBar::tabTextColourId);
    else
        colour = button.getTabBackgroundColour().contrasting();

    // Enabled tabs draw at 0.8 alpha, or full alpha under the mouse; disabled tabs draw at 0.3.
    const auto alpha = button.isEnabled() ? ((isMouseOver || isMouseDown) ? 1.0f : 0.8f) : 0.3f;

    g.setColour (colour.withMultipliedAlpha (alpha));
    glyphs.draw (g, transform);
}

void VexoLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent&, const juce::String& columnName, int, int width, int height, bool isMouseOver, bool isMouseDown, int columnFlags)
{
    // A pressed column gets the stronger tint and a hovered one the lighter; otherwise the
    // header's own background shows.
    if (isMouseDown)
        g.fillAll (juce::Colour (0x8899aadd));
    else if (isMouseOver)
        g.fillAll (juce::Colour (0x5599aadd));

    auto textRight = width - 4;

    // Sorted columns get a triangle half the height wide, ending 4 pixels plus a quarter of its
    // width before the right edge. At height 20, sorting forwards puts the base at y 13 and the
    // apex at y 7, pointing up; sorting backwards swaps them.
    if ((columnFlags & (juce::TableHeaderComponent::sortedForwards | juce::TableHeaderComponent::sortedBackwards)) != 0)
    {
        const auto size = (float) height * 0.5f;
        const auto left = (float) (width - 4) - size * 1.25f;
        const auto baseOffset = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0 ? (float) height * 0.35f
                                                                                                : (float) height * 0.65f;

        juce::Path triangle;
        triangle.addTriangle (left, (float) height - baseOffset, left + size * 0.5f, baseOffset, left + size, (float) height - baseOffset);

        g.setColour (juce::Colour (0x99000000));
        g.fillPath (triangle);

        textRight = (int) left;
    }

    g.setColour (juce::Colour (0xff000000));
    g.setFont (juce::Font (13.0f, juce::Font::plain));
    // The text starts 4 pixels in, ends where the triangle begins, and gets no ellipsis when it is
    // too long.
    g.drawText (columnName, 4, 0, textRight - 4, height, juce::Justification::centredLeft, false);
}

} // namespace Gui
