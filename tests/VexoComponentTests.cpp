#include "app/VexoComponent.h"

#include <gtest/gtest.h>

namespace
{
float scale() { return juce::Desktop::getInstance().getGlobalScaleFactor(); }

struct Header : public ::testing::Test
{
    Header() { juce::Desktop::getInstance().setGlobalScaleFactor (1.0f); }
    ~Header() override { juce::Desktop::getInstance().setGlobalScaleFactor (1.0f); }

    juce::MouseEvent event (juce::ModifierKeys mods)
    {
        const juce::Point<float> where (400.0f, 50.0f);
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), where, mods,
                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                 &header, &header, now, where, now, 2, false };
    }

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
    for (int i = 0; i < 10; ++i)
        header.getZoomInButton().onClick();
    EXPECT_EQ (scale(), 2.0f);

    header.getZoomInButton().onClick();
    EXPECT_EQ (scale(), 2.0f);

    for (int i = 0; i < 10; ++i)
        header.getZoomOutButton().onClick();
    EXPECT_EQ (scale(), 0.99999976f);

    header.mouseDoubleClick (event ({}));
    EXPECT_EQ (scale(), 1.0f);

    for (int i = 0; i < 3; ++i)
        header.changeZoom (false);
    EXPECT_EQ (scale(), 0.7f);

    header.changeZoom (false);
    EXPECT_EQ (scale(), 0.7f);

    for (int i = 0; i < 3; ++i)
        header.changeZoom (true);
    EXPECT_EQ (scale(), 1.0f);
}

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
    EXPECT_FLOAT_EQ (scale(), 1.0f);

    // A purely horizontal movement counts as "in".
    header.mouseWheelMove (event (ctrl), wheel (0.7f, 0.0f));
    EXPECT_GT (scale(), 1.05f);
}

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
    juce::Image image (juce::Image::ARGB, 840, 112, true);
    {
        juce::Graphics g (image);
        header.paint (g);
    }

    const auto background = juce::Colour (0xff303030);
    EXPECT_EQ (image.getPixelAt (500, 100), background);
    const auto shaded = background.overlaidWith (juce::Colour (0x80000000));
    EXPECT_NEAR (image.getPixelAt (5, 10).getRed(), shaded.getRed(), 1) << "corner shape";
    EXPECT_EQ (image.getPixelAt (5, 100), background) << "outside the corner curve";
    EXPECT_EQ (image.getPixelAt (345, 43), juce::Colour (0xff202020)) << "title panel";
    EXPECT_NE (image.getPixelAt (349, 19), juce::Colour (0xff202020)) << "rounded top-right corner";
    EXPECT_EQ (image.getPixelAt (1, 19), juce::Colour (0xff202020)) << "square left edge";

    // The logo fills (w - 229, 12, 80, 80); its centre is not the background.
    EXPECT_NE (image.getPixelAt (840 - 229 + 40, 52), background);
}
