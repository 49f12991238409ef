#include "gui/FreeTypeFace.h"
#include "gui/FreeTypeFacesImplementation.h"
#include "gui/FreeTypeHintedFace.h"
#include "gui/VexoLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
class VexoLookAndFeelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Gui::FreeTypeFacesImplementation::deleteInstance();
        lookAndFeel = std::make_unique<Gui::VexoLookAndFeel>();
    }

    void TearDown() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
        lookAndFeel.reset();
        Gui::FreeTypeFacesImplementation::deleteInstance();
    }

    std::unique_ptr<Gui::VexoLookAndFeel> lookAndFeel;
};

const Gui::FreeTypeFace* asEmbedded (const juce::Typeface::Ptr& typeface)
{
    return dynamic_cast<const Gui::FreeTypeFace*> (typeface.get());
}
} // namespace

TEST_F (VexoLookAndFeelTest, ConstructionRegistersTheFourEmbeddedFonts)
{
    const auto& faces = Gui::FreeTypeFacesImplementation::getInstance()->getFaces();
    ASSERT_EQ (faces.size(), 4);
    EXPECT_EQ (faces[0].fullName, "Russo One Regular");
    EXPECT_EQ (faces[3].fullName, "Open Sans Italic");
}

TEST_F (VexoLookAndFeelTest, LaterTableRowWinsAndUnnamedIdsKeepTheDarkScheme)
{
    EXPECT_EQ (lookAndFeel->findColour (juce::ToggleButton::textColourId).getARGB(), 0xff000000u);

    const juce::LookAndFeel_V4 base;

    EXPECT_EQ (lookAndFeel->findColour (juce::ComboBox::focusedOutlineColourId), base.findColour (juce::ComboBox::focusedOutlineColourId));
    EXPECT_NE (lookAndFeel->findColour (juce::ComboBox::backgroundColourId), base.findColour (juce::ComboBox::backgroundColourId));

    // First and last rows of the table, and one of the program's own ids.
    EXPECT_EQ (lookAndFeel->findColour (juce::TextButton::buttonColourId).getARGB(), 0xffbbbbccu);
    EXPECT_EQ (lookAndFeel->findColour (0x1100003).getARGB(), 0xff705090u);
    EXPECT_EQ (lookAndFeel->findColour (juce::TooltipWindow::backgroundColourId).getARGB(), 0xffeeeebbu);
}

TEST_F (VexoLookAndFeelTest, FontGettersScaleWithTheirWidgets)
{
    juce::TextButton button;
    juce::ComboBox combo;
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
        EXPECT_EQ (c.font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
        EXPECT_EQ (c.font.getStyleFlags(), juce::Font::plain);
    }

    juce::Label label;
    label.setFont (juce::Font ("Russo One", 33.0f, juce::Font::bold));
    EXPECT_EQ (lookAndFeel->getLabelFont (label), label.getFont());
}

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
        const juce::Font font = c.family == nullptr ? juce::Font (c.height, c.flags) : juce::Font (c.family, c.height, c.flags);
        SCOPED_TRACE ((c.family == nullptr ? juce::String ("default") : juce::String (c.family)) + " " + juce::String (c.height) + " flags " + juce::String (c.flags));

        const auto typeface = lookAndFeel->getTypefaceForFont (font);
        ASSERT_NE (typeface, nullptr);

        if (c.embeddedName == nullptr)
        {
            EXPECT_EQ (asEmbedded (typeface), nullptr);
            continue;
        }

        ASSERT_NE (asEmbedded (typeface), nullptr);
        EXPECT_EQ (typeface->getName(), c.embeddedName);
        EXPECT_EQ (typeface->getStyle(), c.style);
        EXPECT_EQ (typeface->isHinted(), c.hinted);
    }
}

TEST_F (VexoLookAndFeelTest, AsTheDefaultItDrawsTheFrameworksDefaultFontWithEmbeddedOpenSans)
{
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    juce::Typeface::clearTypefaceCache();

    for (auto height : { 14.0f, 14.5f, 32.0f })
    {
        SCOPED_TRACE (height);
        const juce::Font font (height);
        const auto typeface = font.getTypefacePtr();
        ASSERT_NE (asEmbedded (typeface), nullptr);
        EXPECT_EQ (typeface->getName(), "Open Sans");
        EXPECT_FLOAT_EQ (font.getAscent(), height * typeface->getAscent());
    }

    // The cache keeps one hinted typeface per height and one unhinted typeface for all large heights.
    EXPECT_EQ (juce::Font (14.0f).getTypefacePtr(), juce::Font (14.0f).getTypefacePtr());
    EXPECT_NE (juce::Font (14.0f).getTypefacePtr(), juce::Font (15.0f).getTypefacePtr());
    EXPECT_EQ (juce::Font (30.0f).getTypefacePtr(), juce::Font (60.0f).getTypefacePtr());

    // Something is drawn.
    juce::Image image (juce::Image::ARGB, 120, 30, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::black);
        g.setFont (juce::Font (14.0f));
        g.drawText ("Latency", 0, 0, 120, 30, juce::Justification::centred, false);
    }

    int inked = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            inked += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;

    EXPECT_GT (inked, 30);
}
