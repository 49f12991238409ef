#include "gui/FreeTypeFace.h"
#include "gui/FreeTypeHintedFace.h"
#include "support/FontFileProbe.h"

#include <gtest/gtest.h>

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
} // namespace

// Writes embedded-fonts.png into the working folder (the build's tests folder under ctest) so a
// person can look at the rendering: each face hinted and unhinted, at several heights.
TEST (FontSheet, RendersEveryEmbeddedFaceHintedAndUnhintedToAPicture)
{
    const float heights[] = { 6.0f, 8.0f, 10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 16.0f, 20.0f, 28.0f };
    const juce::String sample ("Latency 1234 samples - 25.3 ms (driver: 512) VEXO Hamburgefonstiv");
    constexpr int columnWidth = 560, margin = 10;

    int sheetHeight = margin;

    for (auto h : heights)
        sheetHeight += (int) std::ceil (h * 1.3f);

    sheetHeight = (sheetHeight + 24) * (int) FontFileProbe::embeddedFiles().size() + margin;

    juce::Image sheet (juce::Image::RGB, margin * 3 + columnWidth * 2, sheetHeight, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colours::white);

    float y = (float) margin;
    int glyphsDrawn = 0;

    for (const auto& file : FontFileProbe::embeddedFiles())
    {
        g.setColour (juce::Colours::darkred);
        g.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::plain));
        g.drawText (juce::String (file.fullName) + ": hinted (left), unhinted (right)", margin, (int) y, columnWidth * 2, 16, juce::Justification::left, false);
        y += 24.0f;

        const juce::ReferenceCountedObjectPtr<Gui::FreeTypeFace> unhinted (new Gui::FreeTypeFace (5.0f, 20.0f, file.data, file.size));

        for (auto h : heights)
        {
            const auto baseline = std::round (y + h * unhinted->getAscent());
            const juce::ReferenceCountedObjectPtr<Gui::FreeTypeHintedFace> hinted (new Gui::FreeTypeHintedFace (h, file.data, file.size));

            g.setColour (juce::Colours::black);
            g.saveState();
            g.reduceClipRegion (margin, (int) y, columnWidth, (int) std::ceil (h * 1.3f));
            drawLine (g, *hinted, juce::String (h, 0) + "  " + sample, (float) margin, baseline, h);
            g.restoreState();

            g.saveState();
            g.reduceClipRegion (margin * 2 + columnWidth, (int) y, columnWidth, (int) std::ceil (h * 1.3f));
            drawLine (g, *unhinted, juce::String (h, 0) + "  " + sample, (float) (margin * 2 + columnWidth), baseline, h);
            g.restoreState();

            glyphsDrawn += sample.length();
            y += std::ceil (h * 1.3f);
        }
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile ("embedded-fonts.png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, out));
    EXPECT_GT (glyphsDrawn, 0);
}
