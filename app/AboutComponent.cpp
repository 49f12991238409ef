/*
 * Builds the About tab and runs the version check. The constructor sets up the version row, a
 * read-only text area, a link and a button, then schedules fillCreditsText through a guarded
 * timer. The button calls checkForNewerVersion. That goes through fetchVersionAnswer, which runs
 * the request on a worker thread under a time limit and reads the body with readLimitedAnswer. The
 * answer then goes to compareVersions, which uses parseVersionNumber and integerValueOf, and the
 * result is shown with getOutcomeMessage and getOutcomeIcon. The version-check functions are
 * static and share no state with the component.
 */
#include "app/AboutComponent.h"

#include <cmath>
#include <limits>
#include <thread>

namespace
{
const juce::Colour backgroundColour { 0xff303030 };
const juce::Colour headingColour { 0xff42a2cb };
const juce::Colour bodyColour { 0xffe0e0e0 };
const juce::Colour linkColour { 0xffadd8e6 };

// Height of the version label and the button beside it, in pixels; unlike the other sizes it does
// not scale with the tab.
constexpr int versionRowHeight = 24;

// Leading white space, an optional sign, then decimal digits up to the first other character;
// 0 when no digit follows. Saturates instead of overflowing on absurdly long digit runs.
int integerValueOf (const juce::String& text)
{
    // Examples: " +7" gives 7, "12abc" gives 12, "abc" gives 0, and "-99999999999" saturates to
    // int's minimum.
    auto p = text.getCharPointer();

    while (! p.isEmpty() && juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    const bool negative = *p == '-';

    if (negative || *p == '+')
        ++p;

    // The limit is one above int's maximum so that a negative run can still reach int's minimum.
    // Because value never exceeds the limit, value * 10 + 9 stays well inside int64.
    constexpr juce::int64 limit = juce::int64 (std::numeric_limits<int>::max()) + 1;
    juce::int64 value = 0;

    for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
        value = juce::jmin (limit, value * 10 + (c - '0'));

    if (negative)
        return (int) -value;

    // A positive run is clipped one lower, since the limit itself does not fit in int.
    return (int) juce::jmin (value, limit - 1);
}

// The whole body, or nothing once it passes the limit: a server (or anything in between) could
// otherwise fill the memory within the request's time.
juce::String readLimitedAnswer (juce::InputStream& stream)
{
    // Worked for a limit of 65536: a 65536-byte body ends with a zero read and is returned. A
    // longer body reaches 65537 bytes, leaves the loop and gives an empty string.
    constexpr auto limit = (size_t) AboutComponent::maxVersionAnswerBytes;
    juce::MemoryOutputStream body;
    char buffer[4096];

    // Never more than one byte past the limit, which is enough to tell.
    while (body.getDataSize() <= limit)
    {
        // Asks only for what keeps the total at limit + 1. For example, at 65000 bytes it asks for
        // 537 bytes, not 4096.
        const auto wanted = juce::jmin (sizeof (buffer), limit + 1 - body.getDataSize());
        const auto numRead = stream.read (buffer, (int) wanted);

        // A zero or negative read ends the body, so a read that fails returns whatever arrived
        // before it.
        if (numRead <= 0)
            return body.toString();

        body.write (buffer, (size_t) numRead);
    }

    return {};
}
} // namespace

//==============================================================================
AboutComponent::AboutComponent()
    : websiteLink ({}, juce::URL (makerWebsite))
{
    addAndMakeVisible (versionLabel);
    versionLabel.setText (juce::String ("Version ") + version, juce::dontSendNotification);

    addAndMakeVisible (txtEditor);
    txtEditor.setMultiLine (true, true);
    txtEditor.setReadOnly (true);
    txtEditor.setCaretVisible (false);
    txtEditor.setPopupMenuEnabled (false);
    txtEditor.setLineSpacing (1.1f);
    txtEditor.setBorder (juce::BorderSize<int> (10));
    txtEditor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff000000));

    addAndMakeVisible (websiteLink);
    websiteLink.setTooltip (makerWebsite);
    // The link was built with no text; it shows only the site's domain, while its tooltip holds
    // the full address.
    websiteLink.setButtonText (juce::URL (makerWebsite).getDomain());
    websiteLink.setColour (juce::HyperlinkButton::textColourId, linkColour);

    addAndMakeVisible (checkVersionButton);
    checkVersionButton.setButtonText ("Check Version");
    // Uses the static check's default address; the check blocks the message thread for as long as
    // the request runs, at most versionRequestTimeOutMs.
    checkVersionButton.onClick = []
    { checkForNewerVersion(); };

    // The false keeps the link's font from being resized to the button's height.
    websiteLink.setFont (juce::Font ("Open Sans", 14.0f, juce::Font::plain), false, juce::Justification::horizontallyCentred);
    versionLabel.setFont (juce::Font ("Open Sans", 16.0f, juce::Font::plain));

    // Filled a little later so that the tab appears at once; the tab may be gone by then.
    auto fillLater = [safeThis = juce::Component::SafePointer<AboutComponent> (this)]
    {
        if (safeThis != nullptr)
            safeThis->fillCreditsText();
    };
    // The SafePointer becomes null when the component is deleted, so a tab closed within the delay
    // turns the callback into a no-op.
    juce::Timer::callAfterDelay (creditsFillDelayMs, std::move (fillLater));
}

AboutComponent::~AboutComponent() = default;

void AboutComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void AboutComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto scaled = [] (int size, float factor)
    { return juce::roundToInt ((float) size * factor); };

    // Worked for an 800 x 600 tab: the margin is 40, top 8, gap 15 and link height 24.
    const auto margin = scaled (w, 0.05f);
    const auto top = scaled (h, 0.0133f);
    const auto gap = scaled (h, 0.025f);
    const auto linkHeight = scaled (h, 0.04f);

    // The label draws its text at 0.7 of its height (16.8 for 24); leave it a tenth more room than
    // the text needs.
    const auto textWidth = juce::Font (16.8f).getStringWidth (versionLabel.getText());
    // The label's own border is added on top of the measured text, so the text is not clipped by
    // its insets.
    const auto labelWidth = (int) (textWidth * 1.1) + versionLabel.getBorderSize().getLeftAndRight();

    versionLabel.setBounds (margin, top, labelWidth, versionRowHeight);
    // The button sits 10 pixels right of the label, so its position follows the width of the
    // version text.
    checkVersionButton.setBounds (margin + labelWidth + 10, top, 100, versionRowHeight);

    const auto editorTop = top + versionRowHeight + 2 * gap;
    // Worked for 800 x 600: the editor starts at 8 + 24 + 30 = 62, is 720 wide and 600 - 24 - 8 -
    // 15 - 62 = 491 high, and ends one gap above the link.
    txtEditor.setBounds (margin, editorTop, scaled (w, 0.9f), h - linkHeight - 8 - gap - editorTop);

    websiteLink.setBounds (0, h - linkHeight - 8, w, linkHeight);
}

//==============================================================================
juce::String AboutComponent::getCreditsBody()
{
    // The escaped byte sequences are UTF-8, which is why the literal is wrapped in
    // CharPointer_UTF8.
    return juce::CharPointer_UTF8 (
        "\n\n"
        "Tarnwick was programmed and tested by the Tarnwick team.\n\n"
        "ASIO is a trademark and software of Steinberg Media Technologies GmbH.\n\n"
        "Tarnwick uses the following code libraries under their own terms; all other code belongs to "
        "the Tarnwick team.\n\n"
        "\xe2\x80\xa2 JUCE: Copyright (c) 2022 - Raw Material Software Limited. JUCE is an open source "
        "library subject to commercial or open-source licensing (www.juce.com).\n"
        "\xe2\x80\xa2 FreeType: Portions of this software are copyright \xc2\xa9 2022 The FreeType Project "
        "(www.freetype.org). All rights reserved. Used under the FreeType License (FTL).\n\n"
        "Embedded fonts:\n"
        "\xe2\x80\xa2 Open Sans, designed by Steve Matteson. Copyright 2020 The Open Sans Project Authors "
        "(https://github.com/googlefonts/opensans).\n"
        "\xe2\x80\xa2 Russo One, designed by Jovanny Lemonad. Copyright (c) 2011-2012, Jovanny Lemonad "
        "(jovanny.ru), with Reserved Font Name \"Russo\".\n"
        "Both fonts are licensed under the SIL Open Font License, Version 1.1 (https://openfontlicense.org).");
}

void AboutComponent::fillCreditsText()
{
    const juce::Font headingFont (20.0f, juce::Font::bold);
    const juce::Font bodyFont (15.0f);

    // Clearing first means that a second call replaces the text instead of appending to it.
    txtEditor.clear();

    // Font and colour are set before each piece so that every piece keeps its own.
    const auto insert = [this] (const juce::Font& font, juce::Colour colour, const juce::String& text)
    {
        txtEditor.setFont (font);
        txtEditor.setColour (juce::TextEditor::textColourId, colour);
        // The caret stays at the end after each insertion, so the pieces follow one another in
        // call order.
        txtEditor.insertTextAtCaret (text);
    };

    insert (headingFont, headingColour, "Credits");
    insert (bodyFont, bodyColour, getCreditsBody());
    insert (headingFont, headingColour, "\n\nDisclaimer");
    insert (bodyFont, bodyColour, "\n\n");

    // Show the text from its beginning.
    txtEditor.setCaretPosition (0);

    // Finds the editor's child Viewport and moves its vertical scroll bar back one step, together
    // with the caret move above.
    for (auto* child : txtEditor.getChildren())
        if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
            viewport->getVerticalScrollBar().moveScrollbarInSteps (-1);
}

//==============================================================================
double AboutComponent::VersionNumber::getValue() const noexcept
{
    // Example: 1.2.3 gives 1002.003, and 1.999.0 gives 1999, which is below 2000 for 2.0.0.
    return major * 1000.0 + minor + patch / 1000.0;
}

bool AboutComponent::VersionNumber::operator== (const VersionNumber& other) const noexcept
{
    // Compares the parts exactly, so equality never depends on floating-point rounding in
    // getValue.
    return major == other.major && minor == other.minor && patch == other.patch;
}

AboutComponent::VersionNumber AboutComponent::parseVersionNumber (const juce::String& text)
{
    // Worked for "1.2.3": firstDot is 1 and secondDot is 3. The minor text is "2.", where
    // integerValueOf stops at the dot, and the patch text is "3".
    const auto firstDot = text.indexOf (".");
    const auto secondDot = text.indexOf (firstDot + 2, ".");

    VersionNumber number;
    // Each part goes through integerValueOf, so text after a number, such as a trailing line
    // break, is ignored.
    number.major = integerValueOf (text.upToFirstOccurrenceOf (".", false, false));
    number.minor = integerValueOf (text.substring (firstDot + 1, secondDot + 1));
    number.patch = integerValueOf (text.fromLastOccurrenceOf (".", false, false));
    return number;
}

AboutComponent::VersionCheckOutcome AboutComponent::compareVersions (const juce::String& answer,
                                                                     const juce::String& localVersion)
{
    // fetchVersionAnswer returns an empty string for every failure, time-out or over-long body.
    if (answer.isEmpty())
        return VersionCheckOutcome::retrieveFailed;

    const auto remote = parseVersionNumber (answer);
    const auto local = parseVersionNumber (localVersion);

    if (remote == local)
        return VersionCheckOutcome::upToDate;

    // Example: answer "1.0.5" against local "1.0.4" gives newerAvailable, and the reverse gives
    // notReleased. A non-empty answer without digits parses as 0.0.0.
    return remote.getValue() > local.getValue() ? VersionCheckOutcome::newerAvailable
                                                : VersionCheckOutcome::notReleased;
}

juce::String AboutComponent::getOutcomeMessage (VersionCheckOutcome outcome)
{
    // retrieveFailed breaks out to the final return, which also serves any value outside the four
    // enumerators.
    switch (outcome)
    {
        case VersionCheckOutcome::upToDate:
            return "Application is up to date";
        case VersionCheckOutcome::newerAvailable:
            return "Newer version of application is available from website\n(url at bottom of this page)";
        case VersionCheckOutcome::notReleased:
            return "This version of the application han't been released yet";
        case VersionCheckOutcome::retrieveFailed:
            break;
    }

    return "Couldn't retrieve version details from website";
}

juce::MessageBoxIconType AboutComponent::getOutcomeIcon (VersionCheckOutcome outcome)
{
    // Only upToDate gets the information icon; every other outcome, a newer version included,
    // shows a warning.
    return outcome == VersionCheckOutcome::upToDate ? juce::MessageBoxIconType::InfoIcon
                                                    : juce::MessageBoxIconType::WarningIcon;
}

juce::String AboutComponent::fetchVersionAnswer (const juce::String& baseAddress)
{
    // The framework's own time-out bounds only the connection and a transfer that stalls
    // completely, not a server that trickles; so the request runs on a thread of its own while
    // this one waits a bounded time and then cancels it.
    struct Request
    {
        // The false argument builds a GET request. The worker reaches the stream, the answer and
        // the event by reference.
        explicit Request (const juce::URL& url)
            : stream (url, false)
        {
        }

        juce::WebInputStream stream;
        juce::String answer;
        juce::WaitableEvent finished;
    };

    Request request (juce::URL (baseAddress + versionFilePath));

    const auto fetch = [&request]
    {
        auto& stream = request.stream;

        // An error page is no answer: reading its body as a version would report a wrong outcome.
        if (stream.connect (nullptr) && ! stream.isError())
        {
            const auto status = stream.getStatusCode();

            // Only a 2xx status has its body read; any other status leaves the answer empty.
            if (status >= 200 && status <= 299)
                request.answer = readLimitedAnswer (stream);
        }

        // Signalled on every path, so the wait below ends as soon as the worker is done.
        request.finished.signal();
    };

    std::thread worker (fetch);
    const auto answeredInTime = request.finished.wait (versionRequestTimeOutMs);

    // cancel releases the worker's blocked connect or read, so the join below does not wait for
    // the server.
    if (! answeredInTime)
        request.stream.cancel();

    // The join must come before the return, because the worker holds a reference to request, which
    // lives on this stack.
    worker.join();
    // An answer that arrives after the time limit is discarded, so a late success still counts as
    // a failure.
    return answeredInTime ? request.answer : juce::String();
}

void AboutComponent::checkForNewerVersion (const juce::String& baseAddress)
{
    const auto outcome = compareVersions (fetchVersionAnswer (baseAddress));

    // The box is asynchronous, with no owner component and no callback, so this returns as soon as
    // the box is shown.
    juce::AlertWindow::showMessageBoxAsync (getOutcomeIcon (outcome),
                                            "Version check",
                                            getOutcomeMessage (outcome),
                                            "OK",
                                            nullptr,
                                            nullptr);
}
