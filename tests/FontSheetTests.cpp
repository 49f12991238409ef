#include "gui/FreeTypeFace.h"
#include "gui/FreeTypeHintedFace.h"
#include "support/FontFileProbe.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** Fills a typeface's glyph outlines at one height, the pen starting on whole pixels. */
float drawLine (juce::Graphics& g, juce::Typeface& typeface, const juce::String& text, float x, float baseline, float height)
{
    for (auto c : text)
    {
        juce::Path glyph;

        if (typeface.getOutlineForGlyph ((int) c, glyph))
            g.fillPath (glyph, juce::AffineTransform::scale (height).translated (x, baseline));

        x += typeface.getStringWidth (juce::String::charToString (c)) * height;
    }

    return x;
}

/** Ink of an area in whole pixels: black glyphs on white, partly covered pixels counting in part. */
float inkOf (const juce::Image& image, juce::Rectangle<int> area)
{
    float ink = 0.0f;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ink += 1.0f - image.getPixelAt (x, y).getBrightness();

    return ink;
}

/** While it lives, every font the framework looks up is a typeface without glyphs. A glyph that a
    face lacks would otherwise come from the platform's fallback font, and a face that draws
    nothing of its own would still leave ink. */
struct NoFallbackGlyphs : public juce::LookAndFeel_V4
{
    NoFallbackGlyphs()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (this);
        juce::Typeface::clearTypefaceCache();
    }

    ~NoFallbackGlyphs() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
    }

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override { return empty; }

    juce::Typeface::Ptr empty { new juce::CustomTypeface() };
};

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}
} // namespace

// Writes embedded-fonts.png into the working folder (the build's tests folder under ctest) so a
// person can look at the rendering: each face hinted and unhinted, at several heights. Every line
// must carry ink, and no two faces may draw alike: a face whose glyphs fail to load, or that falls
// back to another face, shows here.
TEST (FontSheet, RendersEveryEmbeddedFaceHintedAndUnhintedToAPicture)
{
    const float heights[] = { 6.0f, 8.0f, 10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 16.0f, 20.0f, 28.0f };
    const juce::String sample ("Latency 1234 samples - 25.3 ms (driver: 512) VEXO Hamburgefonstiv");
    constexpr int columnWidth = 560, margin = 10, captionHeight = 24;

    int faceHeight = 0;

    for (auto h : heights)
        faceHeight += (int) std::ceil (h * 1.3f);

    const auto& files = FontFileProbe::embeddedFiles();
    ASSERT_EQ (files.size(), 4u);

    juce::Array<juce::Image> faceSheets;
    auto noFallback = std::make_unique<NoFallbackGlyphs>();

    for (const auto& file : files)
    {
        juce::Image faceSheet (juce::Image::RGB, margin * 3 + columnWidth * 2, faceHeight, true);
        juce::Graphics g (faceSheet);
        g.fillAll (juce::Colours::white);
        g.setColour (juce::Colours::black);

        const juce::ReferenceCountedObjectPtr<Gui::FreeTypeFace> unhinted (new Gui::FreeTypeFace (5.0f, 20.0f, file.data, file.size));
        float y = 0.0f;

        for (auto h : heights)
        {
            const auto lineHeight = (int) std::ceil (h * 1.3f);
            const auto baseline = std::round (y + h * unhinted->getAscent());
            const juce::ReferenceCountedObjectPtr<Gui::FreeTypeHintedFace> hinted (new Gui::FreeTypeHintedFace (h, file.data, file.size));
            const juce::Rectangle<int> left (margin, (int) y, columnWidth, lineHeight);
            const auto right = left.withX (margin * 2 + columnWidth);

            g.saveState();
            g.reduceClipRegion (left);
            drawLine (g, *hinted, juce::String (h, 0) + "  " + sample, (float) left.getX(), baseline, h);
            g.restoreState();

            g.saveState();
            g.reduceClipRegion (right);
            drawLine (g, *unhinted, juce::String (h, 0) + "  " + sample, (float) right.getX(), baseline, h);
            g.restoreState();

            // The sample inks 3 to 20 per cent of its line at these heights; a face that draws
            // nothing, or only a few of its glyphs, stays well below 1 per cent.
            const auto minimumInk = 0.01f * (float) left.getWidth() * (float) left.getHeight();

            SCOPED_TRACE (juce::String (file.fullName) + " at " + juce::String (h));
            EXPECT_GT (inkOf (faceSheet, left), minimumInk) << "hinted";
            EXPECT_GT (inkOf (faceSheet, right), minimumInk) << "unhinted";

            y += (float) lineHeight;
        }

        faceSheets.add (faceSheet);
    }

    noFallback.reset();

    for (int i = 0; i < faceSheets.size(); ++i)
        for (int j = i + 1; j < faceSheets.size(); ++j)
            EXPECT_FALSE (samePixels (faceSheets[i], faceSheets[j])) << files[(size_t) i].fullName << " draws like " << files[(size_t) j].fullName;

    // The picture: each face's block under a caption.
    juce::Image sheet (juce::Image::RGB, margin * 3 + columnWidth * 2, margin * 2 + (captionHeight + faceHeight) * faceSheets.size(), true);
    {
        juce::Graphics g (sheet);
        g.fillAll (juce::Colours::white);
        int y = margin;

        for (int i = 0; i < faceSheets.size(); ++i)
        {
            g.setColour (juce::Colours::darkred);
            g.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::plain));
            g.drawText (juce::String (files[(size_t) i].fullName) + ": hinted (left), unhinted (right)", margin, y, columnWidth * 2, 16, juce::Justification::left, false);
            y += captionHeight;
            g.drawImageAt (faceSheets[i], 0, y);
            y += faceHeight;
        }
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile ("embedded-fonts.png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, out));
}
