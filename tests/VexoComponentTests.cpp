/*
 * Tests the header component VexoComponent: its zoom controls, which change the desktop's
 * process-wide global scale factor, its layout, and what it paints. The Header fixture sets the
 * global scale to 1.0 when constructed and when destroyed, because every zoom test changes that
 * shared state. Mouse and wheel events are built by hand and passed straight to the handler
 * methods, so no real window is needed. The last two tests install translations or a recording
 * renderer to check the texts, fonts, fills and the logo image.
 */
#include "app/VexoComponent.h"
#include "gui/VexoLookAndFeel.h"

#include <TarnwickBinaryData.h>

#include <gtest/gtest.h>

namespace
{
// Reads the process-wide scale that the zoom buttons, the wheel and the double click all change.
float scale() { return juce::Desktop::getInstance().getGlobalScaleFactor(); }

struct Header : public ::testing::Test
{
    Header() { juce::Desktop::getInstance().setGlobalScaleFactor (1.0f); }
    ~Header() override { juce::Desktop::getInstance().setGlobalScaleFactor (1.0f); }

    // Builds one event at (400, 50) on the header, with the given modifiers and a click count of
    // 2, so the same event serves for double clicks and wheel moves.
    juce::MouseEvent event (juce::ModifierKeys mods)
    {
        const juce::Point<float> where (400.0f, 50.0f);
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), where, mods,
                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                 &header, &header, now, where, now, 2, false };
    }

    // The two false values are the reversed flags; inertial marks a momentum scroll.
    static juce::MouseWheelDetails wheel (float deltaX, float deltaY, bool inertial = false)
    {
        return { deltaX, deltaY, false, false, inertial };
    }

    VexoComponent header;
};
} // namespace

// The steps are plain float sums, so the limits catch 2.0000002 and 0.69999993, and ten steps out
// of 2.0 do not quite return to 1.0.
TEST_F (Header, ZoomStepsStayWithinTheirLimitsWithFloatArithmetic)
{
    // Ten zoom-in steps from 1.0 reach the upper limit of 2.0, and an eleventh click leaves the
    // scale there.
    for (int i = 0; i < 10; ++i)
        header.getZoomInButton().onClick();
    EXPECT_EQ (scale(), 2.0f);

    header.getZoomInButton().onClick();
    EXPECT_EQ (scale(), 2.0f);

    for (int i = 0; i < 10; ++i)
        header.getZoomOutButton().onClick();
    EXPECT_EQ (scale(), 0.99999976f);

    // A double click resets the scale to exactly 1.0, which clears the rounding drift.
    header.mouseDoubleClick (event ({}));
    EXPECT_EQ (scale(), 1.0f);

    // changeZoom(false) takes the same step as the zoom-out button. Three steps from 1.0 reach the
    // lower limit of 0.7, and a fourth step is clamped.
    for (int i = 0; i < 3; ++i)
        header.changeZoom (false);
    EXPECT_EQ (scale(), 0.7f);

    header.changeZoom (false);
    EXPECT_EQ (scale(), 0.7f);

    // Three steps back in return to exactly 1.0 here, unlike the ten steps down from 2.0.
    for (int i = 0; i < 3; ++i)
        header.changeZoom (true);
    EXPECT_EQ (scale(), 1.0f);
}

// A wheel move changes the zoom only with Ctrl held and without inertia. A positive deltaY zooms
// in by one step, from 1.0 to 1.1, and a negative deltaY zooms out.
TEST_F (Header, OnlyANonInertialWheelWithCtrlZooms)
{
    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);

    header.mouseWheelMove (event ({}), wheel (0.0f, 0.5f));
    EXPECT_EQ (scale(), 1.0f);

    header.mouseWheelMove (event (ctrl), wheel (0.0f, 0.5f, true));
    EXPECT_EQ (scale(), 1.0f);

    header.mouseWheelMove (event (ctrl), wheel (0.0f, 0.5f));
    EXPECT_EQ (scale(), 1.1f);

    header.mouseWheelMove (event (ctrl), wheel (0.0f, -0.5f));
    // EXPECT_FLOAT_EQ is used because stepping down from 1.1 in float need not land exactly on
    // 1.0.
    EXPECT_FLOAT_EQ (scale(), 1.0f);

    // A purely horizontal movement counts as "in".
    header.mouseWheelMove (event (ctrl), wheel (0.7f, 0.0f));
    EXPECT_GT (scale(), 1.05f);
}

// The tab component fills everything below a 112-pixel header band. The two 21 by 21 zoom buttons
// stay anchored to the bottom-right corner: at 840 by 640, zoom out is at (770, 615) and zoom in
// at (793, 615).
TEST_F (Header, LayoutFollowsTheRightAndBottomEdges)
{
    EXPECT_EQ (header.getTooltip(), "Use Ctrl + Mouse Wheel to zoom, double click to reset to 100%");
    EXPECT_EQ (header.getZoomInButton().getButtonText(), "+");
    EXPECT_EQ (header.getZoomOutButton().getButtonText(), juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93")));
    EXPECT_EQ (header.getZoomInButton().getTooltip(), "Zoom in");
    EXPECT_EQ (header.getZoomOutButton().getTooltip(), "Zoom out");

    for (auto size : { juce::Point<int> (840, 640), juce::Point<int> (1200, 900) })
    {
        header.setSize (size.x, size.y);
        EXPECT_EQ (header.getTabComponent().getBounds(), juce::Rectangle<int> (0, 112, size.x, size.y - 112));
        EXPECT_EQ (header.getZoomOutButton().getBounds(), juce::Rectangle<int> (size.x - 70, size.y - 25, 21, 21));
        EXPECT_EQ (header.getZoomInButton().getBounds(), juce::Rectangle<int> (size.x - 47, size.y - 25, 21, 21));
    }
}

// Pixels of the painted header, in an area the tabs do not cover.
TEST_F (Header, PaintsTheCornerPanelStripAndLogo)
{
    header.setSize (840, 640);
    // Only the top 112 rows, the band above the tabs, are rendered, so every probe below reads the
    // header's own drawing.
    juce::Image image (juce::Image::ARGB, 840, 112, true);
    {
        juce::Graphics g (image);
        header.paint (g);
    }

    const auto background = juce::Colour (0xff303030);
    EXPECT_EQ (image.getPixelAt (500, 100), background);
    // The corner shape is half-transparent black over the background. Only red is compared, with a
    // tolerance of 1 for rounding in the blend.
    const auto shaded = background.overlaidWith (juce::Colour (0x80000000));
    EXPECT_NEAR (image.getPixelAt (5, 10).getRed(), shaded.getRed(), 1) << "corner shape";
    EXPECT_EQ (image.getPixelAt (5, 100), background) << "outside the corner curve";
    EXPECT_EQ (image.getPixelAt (345, 43), juce::Colour (0xff202020)) << "title panel";
    EXPECT_NE (image.getPixelAt (349, 19), juce::Colour (0xff202020)) << "rounded top-right corner";
    EXPECT_EQ (image.getPixelAt (1, 19), juce::Colour (0xff202020)) << "square left edge";

    // The logo fills (w - 229, 12, 80, 80); its centre is not the background.
    EXPECT_NE (image.getPixelAt (840 - 229 + 40, 52), background);
}

// The zoom-in text and both zoom tooltips are translated; the en dash and the header's own tooltip
// are not.
TEST (HeaderTexts, OnlyTheZoomInTextAndTheZoomTooltipsAreTranslated)
{
    const juce::String dash (juce::CharPointer_UTF8 ("\xe2\x80\x93"));
    const juce::String headerTip ("Use Ctrl + Mouse Wheel to zoom, double click to reset to 100%");
    // The header's own tooltip and the zoom-out text also get translations, so the test can show
    // that the header leaves them untranslated.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings ("language: Test\n"
                                                                            "\"+\" = \"plus\"\n"
                                                                            "\"Zoom in\" = \"Hinein\"\n"
                                                                            "\"Zoom out\" = \"Hinaus\"\n"
                                                                            "\"" + dash + "\" = \"minus\"\n"
                                                                            "\"" + headerTip + "\" = \"Kopf\"\n",
                                                                            false));
    {
        // The header is created inside this scope, after the mappings are set, and is destroyed
        // before they are cleared.
        VexoComponent header;
        EXPECT_EQ (header.getZoomInButton().getButtonText(), "plus");
        EXPECT_EQ (header.getZoomInButton().getTooltip(), "Hinein");
        EXPECT_EQ (header.getZoomOutButton().getButtonText(), dash);
        EXPECT_EQ (header.getZoomOutButton().getTooltip(), "Hinaus");
        EXPECT_EQ (header.getTooltip(), headerTip);
    }
    // Clearing the mappings keeps the test language out of later tests.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
}

namespace
{
// Records what the header draws: each glyph with the font and fill in effect, and each image.
struct RecordingRenderer : public juce::LowLevelGraphicsSoftwareRenderer
{
    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    struct Glyph
    {
        juce::Font font;
        juce::FillType fill;
        juce::Point<float> position;
    };

    struct DrawnImage
    {
        juce::Image image;
        juce::AffineTransform transform;
    };

    // Remembers the current fill, so each glyph is recorded with the fill in effect when it is
    // drawn.
    void setFill (const juce::FillType& f) override
    {
        fill = f;
        juce::LowLevelGraphicsSoftwareRenderer::setFill (f);
    }

    void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
    {
        // Transforming the origin by the glyph's transform gives the glyph's drawing position on
        // its baseline.
        glyphs.push_back ({ getFont(), fill, juce::Point<float>().transformedBy (t) });
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, t);
    }

    void drawImage (const juce::Image& image, const juce::AffineTransform& t) override
    {
        images.push_back ({ image, t });
        juce::LowLevelGraphicsSoftwareRenderer::drawImage (image, t);
    }

    juce::FillType fill;
    std::vector<Glyph> glyphs;
    std::vector<DrawnImage> images;
};
} // namespace

// Title in the embedded Russo One with its grey-to-white gradient, caption in the default face,
// logo from the image cache filling its box.
TEST (HeaderTexts, TitleCaptionAndLogoAreDrawnWithTheirFontsFillsAndPlaces)
{
    // Installed as the default so the header paints with the program's look and feel. It is
    // removed at the end, before lookAndFeel goes out of scope.
    Gui::VexoLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    {
        VexoComponent header;
        header.setSize (1000, 640);
        juce::Image image (juce::Image::ARGB, 1000, 640, true);
        RecordingRenderer renderer (image);
        {
            juce::Graphics g (renderer);
            header.paint (g);
        }

        std::vector<RecordingRenderer::Glyph> title, caption;

        // In the 1000-wide header, title glyphs lie left of x 500 and caption glyphs right of it:
        // 8 and 7 glyphs.
        for (const auto& glyph : renderer.glyphs)
            (glyph.position.x < 500.0f ? title : caption).push_back (glyph);

        ASSERT_EQ (title.size(), 8u);
        ASSERT_EQ (caption.size(), 7u);

        const juce::Font russo ("Russo One", "plain", 40.0f);
        // The gradient ends scale with the title's width, rounded up. The gradient runs from 20%
        // of that width at the top to 50% of it at y 40.
        const auto titleWidth = std::ceil (russo.getStringWidthFloat ("Tarnwick"));

        for (const auto& glyph : title)
        {
            EXPECT_EQ (glyph.font.getTypefaceName(), "Russo One");
            EXPECT_EQ (glyph.font.getHeight(), 40.0f);
            EXPECT_FALSE (glyph.font.isBold() || glyph.font.isItalic());
            EXPECT_EQ (glyph.font.getTypefacePtr()->getName(), "Russo One");

            ASSERT_TRUE (glyph.fill.isGradient());
            const auto& gradient = *glyph.fill.gradient;
            EXPECT_FALSE (gradient.isRadial);
            EXPECT_EQ (gradient.point1, juce::Point<float> (0.2f * titleWidth, 0.0f));
            EXPECT_EQ (gradient.point2, juce::Point<float> (0.5f * titleWidth, 40.0f));
            ASSERT_EQ (gradient.getNumColours(), 2);
            EXPECT_EQ (gradient.getColour (0), juce::Colour (0xffaaaaaa));
            EXPECT_EQ (gradient.getColour (1), juce::Colour (0xffffffff));
        }

        // Left-aligned at x 10, bottom-justified in (22, 40): the baseline sits above y 62.
        EXPECT_NEAR (title.front().position.x, 10.0f, 0.5f);
        EXPECT_NEAR (title.front().position.y, 62.0f - russo.getDescent(), 0.5f);

        const juce::Font plain (20.0f);

        for (const auto& glyph : caption)
        {
            EXPECT_EQ (glyph.font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
            EXPECT_EQ (glyph.font.getHeight(), 20.0f);
            EXPECT_FALSE (glyph.font.isBold() || glyph.font.isItalic());
            ASSERT_TRUE (glyph.fill.isColour());
            EXPECT_EQ (glyph.fill.colour, juce::Colour (0xffffffff));
        }

        // The caption starts 155 pixels from the right edge. Its baseline sits above y 64 by the
        // descent of a plain 20-point font.
        EXPECT_NEAR (caption.front().position.x, 1000.0f - 155.0f, 0.5f);
        EXPECT_NEAR (caption.front().position.y, 64.0f - plain.getDescent(), 0.5f);

        ASSERT_EQ (renderer.images.size(), 1u);
        const auto& logo = renderer.images[0];
        // Image equality compares the shared pixel data, so this checks that the cached logo image
        // itself was drawn.
        EXPECT_TRUE (logo.image == juce::ImageCache::getFromMemory (TarnwickBinaryData::logo_png, TarnwickBinaryData::logo_pngSize));
        // Mapping the image bounds through the draw transform gives the box on screen: 80 by 80 at
        // (771, 12) for a 1000-wide header.
        const auto box = logo.image.getBounds().toFloat().transformedBy (logo.transform);
        EXPECT_NEAR (box.getX(), 1000.0f - 229.0f, 0.01f);
        EXPECT_NEAR (box.getY(), 12.0f, 0.01f);
        EXPECT_NEAR (box.getWidth(), 80.0f, 0.01f);
        EXPECT_NEAR (box.getHeight(), 80.0f, 0.01f);
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
