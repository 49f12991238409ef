/*
 * Tests the About tab: how a server's version answer is read and compared with the local version,
 * the layout at one size, the label, link and button shown, the background, and the credits that
 * fill in after construction. The tab is built directly and its children are found by type, so
 * each check depends on the tab holding one child of each kind looked for.
 */
#include "app/AboutComponent.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using Outcome = AboutComponent::VersionCheckOutcome;

struct AnswerCase
{
    const char* answer;
    int major, minor, patch;
    Outcome outcome;
};

// Searches only direct children and returns the first of the type, or nullptr, which each test
// asserts against before use.
template <typename ChildType>
ChildType* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* found = dynamic_cast<ChildType*> (child))
            return found;

    return nullptr;
}

// HyperlinkButton is not a TextButton, so the first TextButton child is the version-check button
// as long as the tab has no other.
juce::TextButton* findCheckVersionButton (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            return button;

    return nullptr;
}
} // namespace

TEST (AboutVersionCheck, ServerAnswersAreReadAndComparedWithTheLocalVersion)
{
    // Each row gives an answer, the number read from it, and the outcome against the local 1.0.5.
    // Trailing line breaks are ignored and a missing middle part reads as zero. "1.10.5" is newer
    // because parts compare as numbers, an oversized part becomes 2147483647, and markup without
    // digits reads as 0.0.0. An empty answer counts as a failed retrieval.
    const AnswerCase cases[] = {
        { "1.0.5", 1, 0, 5, Outcome::upToDate },
        { "1.0.5\n", 1, 0, 5, Outcome::upToDate },
        { "1.0.5\r\n", 1, 0, 5, Outcome::upToDate },
        { "1.0.6", 1, 0, 6, Outcome::newerAvailable },
        { "1.1.0", 1, 1, 0, Outcome::newerAvailable },
        { "2.0.0", 2, 0, 0, Outcome::newerAvailable },
        { "1.0.4", 1, 0, 4, Outcome::notReleased },
        { "0.9.9", 0, 9, 9, Outcome::notReleased },
        { "1.0", 1, 0, 0, Outcome::notReleased },
        { "2", 2, 0, 2, Outcome::newerAvailable },
        { "1.10.5", 1, 10, 5, Outcome::newerAvailable },
        { "1.0.1000", 1, 0, 1000, Outcome::newerAvailable },
        { "1..5", 1, 0, 5, Outcome::upToDate },
        { "<html>garbage</html>", 0, 0, 0, Outcome::notReleased },
        { " +1.0.5", 1, 0, 5, Outcome::upToDate },
        { "99999999999999.0.5", 2147483647, 0, 5, Outcome::newerAvailable },
        { "", 0, 0, 0, Outcome::retrieveFailed },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.answer).replace ("\r", "\\r").replace ("\n", "\\n").toStdString());

        const auto number = AboutComponent::parseVersionNumber (c.answer);
        EXPECT_EQ (number.major, c.major);
        EXPECT_EQ (number.minor, c.minor);
        EXPECT_EQ (number.patch, c.patch);
        EXPECT_EQ (AboutComponent::compareVersions (c.answer), c.outcome);
    }

    // The built-in version string itself must parse to 1.0.5, the local number the rows are
    // compared with.
    EXPECT_EQ (AboutComponent::parseVersionNumber (AboutComponent::version), (AboutComponent::VersionNumber { 1, 0, 5 }));
}

TEST (AboutTab, LayoutAt840By466GivesTheExpectedRectangles)
{
    AboutComponent about;
    about.setSize (840, 466);

    auto* label = findChild<juce::Label> (about);
    auto* editor = findChild<juce::TextEditor> (about);
    auto* link = findChild<juce::HyperlinkButton> (about);
    auto* button = findCheckVersionButton (about);
    ASSERT_NE (label, nullptr);
    ASSERT_NE (editor, nullptr);
    ASSERT_NE (link, nullptr);
    ASSERT_NE (button, nullptr);

    // At 840 by 466 the editor is inset 42 px on each side (42 + 756 + 42 = 840), and the link
    // spans the full width near the bottom.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (42, 54, 756, 373));
    EXPECT_EQ (link->getBounds(), juce::Rectangle<int> (0, 439, 840, 19));

    // The label is a tenth wider than its text at the size the label draws it, plus its borders.
    const auto textWidth = juce::Font (16.8f).getStringWidthFloat ("Version 1.0.5");
    EXPECT_EQ (label->getX(), 42);
    EXPECT_EQ (label->getY(), 6);
    EXPECT_EQ (label->getHeight(), 24);
    EXPECT_GE (label->getWidth(), (int) (textWidth * 1.1f) + 10);
    EXPECT_LE (label->getWidth(), (int) (textWidth * 1.1f) + 12);
    // The button sits 10 px after the label, so its place follows the label's measured width.
    EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (label->getRight() + 10, 6, 100, 24));
}

TEST (AboutTab, ShowsVersionLinkAndButton)
{
    AboutComponent about;

    auto* label = findChild<juce::Label> (about);
    auto* link = findChild<juce::HyperlinkButton> (about);
    auto* button = findCheckVersionButton (about);
    ASSERT_NE (label, nullptr);
    ASSERT_NE (link, nullptr);
    ASSERT_NE (button, nullptr);

    EXPECT_EQ (label->getText(), "Version 1.0.5");
    EXPECT_EQ (label->getFont().getTypefaceName(), "Open Sans");
    EXPECT_EQ (label->getFont().getHeight(), 16.0f);

    EXPECT_EQ (button->getButtonText(), "Check Version");

    const juce::URL site (AboutComponent::makerWebsite);
    EXPECT_EQ (site.getScheme(), "https");
    EXPECT_TRUE (site.getDomain().endsWith (".example"));
    EXPECT_EQ (link->getButtonText(), site.getDomain());
    EXPECT_EQ (link->getURL().toString (false), site.toString (false));
    EXPECT_EQ (link->getTooltip(), juce::String (AboutComponent::makerWebsite));
    EXPECT_EQ (link->findColour (juce::HyperlinkButton::textColourId), juce::Colour (0xffadd8e6));
}

TEST (AboutTab, PaintsItsDarkBackground)
{
    AboutComponent about;
    about.setSize (840, 466);

    const auto image = about.createComponentSnapshot (about.getLocalBounds());
    // Both points lie outside every child: (20, 200) is left of the editor's x of 42. Only the
    // tab's own fill shows there.
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (0xff303030));
    EXPECT_EQ (image.getPixelAt (20, 200), juce::Colour (0xff303030));
}

TEST (AboutTab, CreditsAppearShortlyAfterConstructionAndShowFromTheTop)
{
    AboutComponent about;
    about.setSize (840, 466);

    auto* editor = findChild<juce::TextEditor> (about);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getName(), "txtEditor");
    EXPECT_TRUE (editor->isMultiLine());
    EXPECT_TRUE (editor->isReadOnly());
    // Right after construction the editor is still empty; the credits arrive through a later
    // message-loop callback.
    EXPECT_TRUE (editor->getText().isEmpty());

    pumpUntil ([editor]
               { return editor->getText().isNotEmpty(); },
               5000);

    const auto text = editor->getText();
    // The text is the "Credits" heading, the body (which starts with its own blank line), then the
    // "Disclaimer" heading.
    EXPECT_EQ (text, "Credits" + AboutComponent::getCreditsBody() + "\n\nDisclaimer\n\n");
    // A caret at 0 keeps the view at the top of the credits.
    EXPECT_EQ (editor->getCaretPosition(), 0);

    const auto body = AboutComponent::getCreditsBody();
    EXPECT_TRUE (body.startsWith ("\n\n"));

    // Needles are wrapped as UTF-8 so their non-ASCII bytes compare as the characters the body
    // holds.
    for (auto* needle : { "the Tarnwick team", "ASIO", "Steinberg", "JUCE", "Raw Material Software", "Portions of this software are copyright \xc2\xa9 2022 The FreeType Project (www.freetype.org). All rights reserved.", "Embedded fonts", "Open Sans", "Russo One", "SIL Open Font License", "\xe2\x80\xa2" })
        EXPECT_TRUE (body.contains (juce::CharPointer_UTF8 (needle))) << needle;

    // The fill runs once: the text is not touched again, not even by a call as far off as the fill.
    ASSERT_TRUE (pumpPastCallsDueWithin (AboutComponent::creditsFillDelayMs));
    EXPECT_EQ (editor->getText(), text);
}
