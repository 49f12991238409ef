/*
 * Checks the most-recent-result panel through its eight child labels, which it finds by creation
 * order. The tests cover the fixed layout and fonts, the text each value field shows, when the
 * suspect warning appears, the tooltips that compare against a stored result, and the painted box
 * and captions. Each case builds a fresh panel and passes a result from makeValidResult, with its
 * changes, to setResult along with a stored result and a flag that turns comparison tooltips on.
 * It then reads back label text, tooltip or pixels. clear must return the panel to its new state,
 * and integer sums and differences are expected to show their 32-bit wrapped value.
 */
#include "app/MostRecentResultPanel.h"
#include "gui/VexoLookAndFeel.h"
#include "support/SampleResults.h"

#include <functional>
#include <limits>
#include <gtest/gtest.h>
#include <optional>

namespace
{
// The panel's labels in the order it creates them.
enum LabelIndex
{
    sampleRate,
    bufferSize,
    latencySamples,
    returnLevel,
    noiseFloor,
    latencyMs,
    reportedLatency,
    suspect,
    // Count of labels; the first test requires the panel to have exactly this many children, so
    // the indexes above cannot drift from the real layout.
    numLabels
};

// Looks the child up by position and casts it; a child that is not a Label is recorded as a failed
// expectation rather than stopping the test at once.
juce::Label& labelAt (MostRecentResultPanel& panel, int index)
{
    auto* label = dynamic_cast<juce::Label*> (panel.getChildComponent (index));
    EXPECT_NE (label, nullptr);
    return *label;
}

juce::String textOf (MostRecentResultPanel& panel, int index) { return labelAt (panel, index).getText(); }
juce::String tooltipOf (MostRecentResultPanel& panel, int index) { return labelAt (panel, index).getTooltip(); }

// Every label except the warning: these start as dashes and only gain tooltips once a result is
// set.
const int valueLabels[] = { sampleRate, bufferSize, latencySamples, returnLevel, noiseFloor, latencyMs, reportedLatency };
} // namespace

TEST (MostRecentResultPanel, NewPanelShowsDashesWithoutTooltipsOrWarning)
{
    MostRecentResultPanel panel;

    // The panel sizes itself on construction; the caption areas and the rounded box checked in the
    // paint tests assume this 288 by 334 area.
    EXPECT_EQ (panel.getWidth(), 288);
    EXPECT_EQ (panel.getHeight(), 334);
    ASSERT_EQ (panel.getNumChildComponents(), (int) numLabels);

    for (auto index : valueLabels)
    {
        EXPECT_EQ (textOf (panel, index), "--") << index;
        EXPECT_TRUE (tooltipOf (panel, index).isEmpty()) << index;
    }

    // The warning label exists from the start with its final text and tooltip, so setResult has
    // only to toggle its visibility.
    EXPECT_FALSE (labelAt (panel, suspect).isVisible());
    EXPECT_EQ (textOf (panel, suspect), "Suspect result!");
    EXPECT_TRUE (tooltipOf (panel, suspect).startsWith ("The measured figure is very different from what the driver reports.\n\n"));
    EXPECT_TRUE (tooltipOf (panel, suspect).endsWith ("this may introduce addtional latency."));
}

TEST (MostRecentResultPanel, LabelsSitInTheirFixedColumnsWithTheirFonts)
{
    struct Expected
    {
        int index;
        juce::Rectangle<int> bounds;
        float fontHeight;
    };

    // Value fields share x 125 and width 80. The two measured latency fields sit at the top at
    // font height 20, the samples field taller at 32; the rest are 24 high at 15. The warning
    // spans x 108 to 222, between the msec row and the Reported row.
    const Expected cases[] = {
        { sampleRate, { 125, 192, 80, 24 }, 15.0f },
        { bufferSize, { 125, 224, 80, 24 }, 15.0f },
        { latencySamples, { 125, 62, 80, 32 }, 20.0f },
        { returnLevel, { 125, 256, 80, 24 }, 15.0f },
        { noiseFloor, { 125, 288, 80, 24 }, 15.0f },
        { latencyMs, { 125, 102, 80, 24 }, 20.0f },
        { reportedLatency, { 125, 160, 80, 24 }, 15.0f },
        { suspect, { 108, 128, 114, 24 }, 15.0f },
    };

    MostRecentResultPanel panel;

    for (const auto& c : cases)
    {
        auto& label = labelAt (panel, c.index);
        EXPECT_EQ (label.getBounds(), c.bounds) << c.index;
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), c.fontHeight) << c.index;
        EXPECT_EQ (label.getFont().getTypefaceStyle(), "Regular") << c.index;
        EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::centred)) << c.index;
        EXPECT_FALSE (label.isEditable()) << c.index;
        EXPECT_TRUE (label.getName().isEmpty()) << c.index;
    }

    // The milliseconds field has an explicit white background and black text; the warning sets
    // only a text colour, so no background of its own is drawn behind it.
    EXPECT_EQ (labelAt (panel, latencyMs).findColour (juce::Label::backgroundColourId), juce::Colour (0xffffffff));
    EXPECT_EQ (labelAt (panel, latencyMs).findColour (juce::Label::textColourId), juce::Colour (0xff000000));
    EXPECT_EQ (labelAt (panel, suspect).findColour (juce::Label::textColourId), juce::Colour (0xffffff00));
    EXPECT_FALSE (labelAt (panel, suspect).isColourSpecified (juce::Label::backgroundColourId));
}

TEST (MostRecentResultPanel, ValueTextsFollowTheirFormatsAndDashRules)
{
    struct Case
    {
        const char* what;
        // Applied to a fresh valid result before it reaches the panel, so each case states only
        // what it changes.
        std::function<void (VexoResult&)> change;
        int label;
        const char* expected;
    };

    // A reported sum, rate or buffer of 0 shows dashes. The rate shows in kHz with one decimal, so
    // 44100 gives 44.1. Return level drops the sign of a value rounding to zero while noise floor
    // keeps it: -0.04 gives 0.0 against -0.0. Return level dashes at -200 and -199.95 but shows
    // -199.9; noise floor dashes down through -249.9. Milliseconds are samples over rate, so 512 /
    // 48000 * 1000 gives 10.667. An invalid measurement dashes only the two latency fields.
    const Case cases[] = {
        { "reported 0 + 0", [] (VexoResult& r)
          { r.deviceInputLatencySamples = 0; r.deviceOutputLatencySamples = 0; },
          reportedLatency,
          "--" },
        { "reported 0 + 1", [] (VexoResult& r)
          { r.deviceInputLatencySamples = 0; r.deviceOutputLatencySamples = 1; },
          reportedLatency,
          "1" },
        { "reported 200 + 300", [] (VexoResult&) {}, reportedLatency, "500" },
        { "rate 0", [] (VexoResult& r)
          { r.sampleRateHz = 0.0; r.validMeasurement = false; },
          sampleRate,
          "--" },
        { "rate 44100", [] (VexoResult& r)
          { r.sampleRateHz = 44100.0; },
          sampleRate,
          "44.1" },
        { "rate 48000", [] (VexoResult& r)
          { r.sampleRateHz = 48000.0; },
          sampleRate,
          "48.0" },
        { "rate 176400", [] (VexoResult& r)
          { r.sampleRateHz = 176400.0; },
          sampleRate,
          "176.4" },
        { "buffer 0", [] (VexoResult& r)
          { r.bufferSizeSamples = 0; },
          bufferSize,
          "--" },
        { "buffer 1", [] (VexoResult& r)
          { r.bufferSizeSamples = 1; },
          bufferSize,
          "1" },
        { "return -0.04", [] (VexoResult& r)
          { r.returnLevelDb = -0.04f; },
          returnLevel,
          "0.0" },
        { "return +0.04", [] (VexoResult& r)
          { r.returnLevelDb = 0.04f; },
          returnLevel,
          "0.0" },
        { "return -12.34", [] (VexoResult& r)
          { r.returnLevelDb = -12.34f; },
          returnLevel,
          "-12.3" },
        { "return -200", [] (VexoResult& r)
          { r.returnLevelDb = -200.0f; },
          returnLevel,
          "--" },
        { "return -199.9", [] (VexoResult& r)
          { r.returnLevelDb = -199.9f; },
          returnLevel,
          "-199.9" },
        { "return -199.95", [] (VexoResult& r)
          { r.returnLevelDb = -199.95f; },
          returnLevel,
          "--" },
        { "noise -0.04", [] (VexoResult& r)
          { r.noiseFloorDb = -0.04f; },
          noiseFloor,
          "-0.0" },
        { "noise -250", [] (VexoResult& r)
          { r.noiseFloorDb = -250.0f; },
          noiseFloor,
          "--" },
        { "noise -249.9", [] (VexoResult& r)
          { r.noiseFloorDb = -249.9f; },
          noiseFloor,
          "--" },
        { "noise -249.8", [] (VexoResult& r)
          { r.noiseFloorDb = -249.8f; },
          noiseFloor,
          "-249.8" },
        { "latency 512 at 48 kHz", [] (VexoResult&) {}, latencySamples, "512" },
        { "ms of 512 at 48 kHz", [] (VexoResult&) {}, latencyMs, "10.667" },
        { "ms of 441 at 44.1 kHz", [] (VexoResult& r)
          { r.latencySamples = 441; r.sampleRateHz = 44100.0; },
          latencyMs,
          "10.000" },
        { "invalid latency", [] (VexoResult& r)
          { r.validMeasurement = false; },
          latencySamples,
          "--" },
        { "invalid ms", [] (VexoResult& r)
          { r.validMeasurement = false; },
          latencyMs,
          "--" },
        { "invalid keeps rate", [] (VexoResult& r)
          { r.validMeasurement = false; },
          sampleRate,
          "48.0" },
    };

    for (const auto& c : cases)
    {
        // A new panel per case, so no text left from an earlier case can satisfy the expectation.
        MostRecentResultPanel panel;
        auto result = makeValidResult();
        c.change (result);
        // An empty stored result with comparison off, so only the value texts are under test here.
        panel.setResult (result, {}, false);
        EXPECT_EQ (textOf (panel, c.label), juce::String (c.expected)) << c.what;
    }
}

TEST (MostRecentResultPanel, SuspectWarningShowsOnlyForAValidSuspectResult)
{
    struct Case
    {
        bool valid, suspectFlag, warningShown;
    };

    // All four combinations of the valid and suspect flags; only valid and suspect together shows
    // the warning.
    for (const auto& c : { Case { true, true, true }, Case { true, false, false }, Case { false, true, false }, Case { false, false, false } })
    {
        MostRecentResultPanel panel;
        auto result = makeValidResult();
        result.validMeasurement = c.valid;
        result.suspectResult = c.suspectFlag;
        panel.setResult (result, {}, false);
        EXPECT_EQ (labelAt (panel, suspect).isVisible(), c.warningShown) << c.valid << c.suspectFlag;
    }
}

TEST (MostRecentResultPanel, ClearReturnsToDashesAndDropsTooltipsAndWarning)
{
    MostRecentResultPanel panel;
    auto result = makeValidResult();
    result.suspectResult = true;
    // Comparison is on with a stored result, so labels carry tooltips and the warning is visible
    // before clear; the ASSERTs make sure clear has something to remove.
    panel.setResult (result, makeValidResult (500), true);
    ASSERT_TRUE (labelAt (panel, suspect).isVisible());
    ASSERT_FALSE (tooltipOf (panel, bufferSize).isEmpty());

    panel.clear();

    for (auto index : valueLabels)
    {
        EXPECT_EQ (textOf (panel, index), "--") << index;
        EXPECT_TRUE (tooltipOf (panel, index).isEmpty()) << index;
    }

    EXPECT_FALSE (labelAt (panel, suspect).isVisible());
}

TEST (MostRecentResultPanel, ReportedTooltipListsTheLatencyComponents)
{
    // Built from makeValidResult's reported 200 input and 300 output samples, the same values that
    // sum to the 500 shown in the field.
    const juce::String twoLines = "Latency components:\n\n- Input latency = 200\n- Output latency = 300\n";
    const juce::String coreAudioLines = "\n- Input device latency = 11\n- Input safety offset = 12\n"
                                        "- Input buffer frame size = 13\n- Input stream latency = 14\n"
                                        "\n- Output device latency = 21\n- Output safety offset = 22\n"
                                        "- Output buffer frame size = 23\n- Output stream latency = 24\n";

    struct Case
    {
        const char* typeName;
        bool withCoreAudioLines;
    };

    // The CoreAudio breakdown is appended when the device type matches CoreAudio in any letter
    // case. It needs an exact match: with a trailing space, as with the other type names, only the
    // two lines appear.
    for (const auto& c : { Case { "CoreAudio", true }, Case { "coreaudio", true }, Case { "COREAUDIO", true }, Case { "ALSA", false }, Case { "Windows Audio", false }, Case { "ASIO", false }, Case { "CoreAudio ", false } })
    {
        auto result = makeValidResult();
        result.deviceTypeName = c.typeName;
        result.coreAudioDeviceInputLatency = 11;
        result.coreAudioInputSafetyOffset = 12;
        result.coreAudioInputBufferFrameSize = 13;
        result.coreAudioInputStreamLatency = 14;
        result.coreAudioDeviceOutputLatency = 21;
        result.coreAudioOutputSafetyOffset = 22;
        result.coreAudioOutputBufferFrameSize = 23;
        result.coreAudioOutputStreamLatency = 24;

        MostRecentResultPanel panel;
        panel.setResult (result, {}, false);
        EXPECT_EQ (tooltipOf (panel, reportedLatency), c.withCoreAudioLines ? twoLines + coreAudioLines : twoLines) << c.typeName;

        // With comparison off, the Reported field is the only one with a tooltip.
        for (auto index : { sampleRate, bufferSize, latencySamples, returnLevel, noiseFloor, latencyMs })
            EXPECT_TRUE (tooltipOf (panel, index).isEmpty()) << c.typeName << " " << index;
    }
}

TEST (MostRecentResultPanel, ComparisonTooltipsShowStoredValuesAndDeltas)
{
    struct Case
    {
        const char* what;
        VexoResult current, stored;
        int label;
        const char* expected;
    };

    // Takes the result by value, so each call returns a changed copy and the case table can be
    // built from makeValidResult in place.
    auto withLevels = [] (VexoResult r, float returnDb, float noiseDb)
    {
        r.returnLevelDb = returnDb;
        r.noiseFloorDb = noiseDb;
        return r;
    };

    // Tooltips read Stored and then, for the latency fields, a Delta. Samples carry a plus sign
    // when current exceeds stored. Milliseconds add a distance at 343 mm per ms, so 96 against 48
    // samples at 48 kHz gives +1.000 msec (343.0 mm). Stored rate shows in Hz, not kHz. Stored
    // levels show the plain one-decimal number even where the field would dash, so -200 gives
    // -200.0. The stored Reported tooltip puts the component list after a blank line.
    const Case cases[] = {
        { "later", makeValidResult (530), makeValidResult (512), latencySamples, "Stored: 512\nDelta: +18" },
        { "earlier", makeValidResult (500), makeValidResult (512), latencySamples, "Stored: 512\nDelta: -12" },
        { "equal", makeValidResult (512), makeValidResult (512), latencySamples, "Stored: 512\nDelta: 0" },
        { "equal ms", makeValidResult (512), makeValidResult (512), latencyMs, "Stored: 10.667\nDelta: 0.000 msec (0.0 mm)" },
        { "one ms later", makeValidResult (96), makeValidResult (48), latencyMs, "Stored: 1.000\nDelta: +1.000 msec (343.0 mm)" },
        { "one ms earlier", makeValidResult (48), makeValidResult (96), latencyMs, "Stored: 2.000\nDelta: -1.000 msec (-343.0 mm)" },
        // 0.8125 ms exactly: the stream rounds the tie to even
        { "same samples, other rate", makeValidResult (441, 44100.0), makeValidResult (441, 48000.0), latencyMs, "Stored: 9.188\nDelta: +0.812 msec (278.7 mm)" },
        { "stored rate 48000", makeValidResult(), makeValidResult(), sampleRate, "Stored: 48000" },
        { "stored rate 44100", makeValidResult(), makeValidResult (512, 44100.0), sampleRate, "Stored: 44100" },
        { "stored buffer", makeValidResult(), makeValidResult(), bufferSize, "Stored: 256" },
        { "stored return -0.04", makeValidResult(), withLevels (makeValidResult(), -0.04f, -90.0f), returnLevel, "Stored: 0.0" },
        { "stored return default", makeValidResult(), withLevels (makeValidResult(), -200.0f, -90.0f), returnLevel, "Stored: -200.0" },
        { "stored noise -0.04", makeValidResult(), withLevels (makeValidResult(), -3.0f, -0.04f), noiseFloor, "Stored: -0.0" },
        { "stored noise default", makeValidResult(), withLevels (makeValidResult(), -3.0f, -250.0f), noiseFloor, "Stored: -250.0" },
        { "stored reported", makeValidResult(), makeValidResult(), reportedLatency, "Stored: 500\n\nLatency components:\n\n- Input latency = 200\n- Output latency = 300\n" },
    };

    for (const auto& c : cases)
    {
        MostRecentResultPanel panel;
        panel.setResult (c.current, c.stored, true);
        EXPECT_EQ (tooltipOf (panel, c.label), juce::String (c.expected)) << c.what;
    }
}

TEST (MostRecentResultPanel, InvalidResultEmptiesOnlyTheLatencyTooltips)
{
    MostRecentResultPanel panel;
    // First a valid pair fills the latency tooltips with a comparison.
    panel.setResult (makeValidResult (530), makeValidResult (512), true);

    auto invalid = makeValidResult();
    invalid.validMeasurement = false;
    invalid.latencySamples = -1;
    // Then an invalid result arrives with the same stored one; its latency tooltips must come back
    // empty rather than compare the -1 sample latency.
    panel.setResult (invalid, makeValidResult (512), true);

    EXPECT_TRUE (tooltipOf (panel, latencySamples).isEmpty());
    EXPECT_TRUE (tooltipOf (panel, latencyMs).isEmpty());
    // Left from the previous result: the Main tab clears the panel when a run starts.
    EXPECT_EQ (tooltipOf (panel, bufferSize), "Stored: 256");
}

TEST (MostRecentResultPanel, PaintsADarkRoundedBoxWithWhiteValueFields)
{
    MostRecentResultPanel panel;
    // The snapshot includes the child labels, so the white field backgrounds appear in it.
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);

    EXPECT_EQ (image.getPixelAt (10, 320).getARGB(), 0xff202020u); // inside the box, clear of captions
    // Pixel 0,0 lies outside the box's rounded corner, so the panel leaves it transparent.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0); // outside the rounded corner
    EXPECT_EQ (image.getPixelAt (127, 194).getARGB(), 0xffffffffu); // sample-rate field background
}

//=======================================================================
// Reported latencies past the int range (only an absurd driver report holds them) show what the
// 32-bit sum wraps to, computed without overflow.
TEST (MostRecentResultPanelSums, ReportedLatencyPastTheIntRangeWraps)
{
    // INT_MAX + 1 wraps to INT_MIN and INT_MAX + INT_MAX to -2, and both show as dashes. INT_MIN +
    // -1 wraps to INT_MAX and shows. The cases dash each wrapped sum that is zero or negative,
    // while the stored tooltip prints the wrapped value whatever its sign.
    constexpr auto big = std::numeric_limits<int>::max();
    constexpr auto small = std::numeric_limits<int>::min();

    const struct
    {
        int in, out;
        const char* shown;
        const char* stored;
    } cases[] = {
        { big, 0, "2147483647", "Stored: 2147483647" },
        { big, 1, "--", "Stored: -2147483648" },
        { big, big, "--", "Stored: -2" },
        { small, -1, "2147483647", "Stored: 2147483647" },
        { small, small, "--", "Stored: 0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.in) + " + " + juce::String (c.out));
        auto r = makeValidResult();
        r.deviceInputLatencySamples = c.in;
        r.deviceOutputLatencySamples = c.out;

        MostRecentResultPanel panel;
        // The same result serves as current and stored, so the stored tooltip carries the same
        // wrapped sum as the field.
        panel.setResult (r, r, true);
        EXPECT_EQ (textOf (panel, reportedLatency), juce::String (c.shown));
        EXPECT_TRUE (tooltipOf (panel, reportedLatency).startsWith (juce::String (c.stored) + "\n\n"));
    }
}

// The painting, drawn a second time from the caption table itself: a caption moved, resized,
// justified otherwise, set in another font or misspelt changes pixels.
TEST (MostRecentResultPanel, PaintsTheBoxAndEveryCaptionOfTheCaptionTable)
{
    struct Caption
    {
        const char* text;
        float fontHeight;
        juce::Rectangle<float> area;
        juce::Justification justification;
    };

    const auto topRight = juce::Justification::topRight, topLeft = juce::Justification::topLeft;

    // Where and how the panel's paint is expected to draw each caption, in white over the box.
    const Caption captions[] = {
        { "Last Measurement", 32.0f, { 0.0f, 12.0f, 288.0f, 40.0f }, juce::Justification::centred },
        { "VEXO:", 20.0f, { 16.0f, 88.0f, 95.0f, 24.0f }, topRight },
        { "samples", 15.0f, { 211.0f, 70.0f, 68.0f, 20.0f }, topLeft },
        { "Noise floor:", 15.0f, { 16.0f, 293.0f, 95.0f, 20.0f }, topRight },
        { "Buffer size:", 15.0f, { 16.0f, 229.0f, 95.0f, 20.0f }, topRight },
        { "Return level:", 15.0f, { 16.0f, 261.0f, 95.0f, 20.0f }, topRight },
        { "msec", 15.0f, { 211.0f, 106.0f, 68.0f, 20.0f }, topLeft },
        { "kHz", 15.0f, { 211.0f, 197.0f, 68.0f, 20.0f }, topLeft },
        { "Sample rate:", 15.0f, { 16.0f, 197.0f, 95.0f, 20.0f }, topRight },
        { "samples", 15.0f, { 211.0f, 229.0f, 68.0f, 20.0f }, topLeft },
        { "dB", 15.0f, { 211.0f, 261.0f, 68.0f, 20.0f }, topLeft },
        { "dB", 15.0f, { 211.0f, 293.0f, 69.0f, 20.0f }, topLeft },
        { "Reported:", 15.0f, { 16.0f, 165.0f, 95.0f, 20.0f }, topRight },
        { "samples", 15.0f, { 213.0f, 165.0f, 68.0f, 20.0f }, topLeft },
    };

    // The program's fonts, as in the running program.
    Gui::VexoLookAndFeel lookAndFeel;
    // Both the panel's paint and the reference drawing below take their fonts from the default
    // look and feel; clearing the typeface cache drops typefaces resolved under the previous one.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    juce::Typeface::clearTypefaceCache();

    // The box the panel should paint: a 2-pixel margin inside the 288 by 334 bounds, with corners
    // of radius 10.
    auto drawBox = [] (juce::Graphics& g)
    {
        g.setColour (juce::Colour (0xff202020));
        g.fillRoundedRectangle (2.0f, 2.0f, 284.0f, 330.0f, 10.0f);
    };

    MostRecentResultPanel panel;
    juce::Image painted (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    juce::Image expected (painted.getFormat(), painted.getWidth(), painted.getHeight(), true);
    juce::Image boxOnly (painted.getFormat(), painted.getWidth(), painted.getHeight(), true);
    {
        juce::Graphics g (painted);
        // Calls only the panel's own paint, not its children's, so the labels are absent and the
        // image holds just the box and captions.
        panel.paint (g);
    }
    {
        juce::Graphics g (boxOnly);
        drawBox (g);
    }
    {
        juce::Graphics g (expected);
        drawBox (g);
        g.setColour (juce::Colours::white);

        for (const auto& c : captions)
        {
            g.setFont (juce::Font (c.fontHeight));
            g.drawText (c.text, c.area, c.justification, true);
        }
    }

    // Restored before the local lookAndFeel is destroyed at the end of the test, so no later test
    // is left with a default that points at it.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();

    // Scans the area row by row and returns the first pixel that differs, or nothing when all
    // match.
    auto firstDifference = [] (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area) -> std::optional<juce::Point<int>>
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return juce::Point<int> (x, y);

        return {};
    };

    // Each caption of the reference leaves ink, or the comparison below would prove nothing.
    for (const auto& c : captions)
        EXPECT_TRUE (firstDifference (expected, boxOnly, c.area.toNearestInt()).has_value()) << c.text;

    const auto difference = firstDifference (painted, expected, painted.getBounds());
    EXPECT_FALSE (difference.has_value()) << "first differing pixel at " << difference->toString();
}

// A stored latency far from the current one (only an edited archive holds such) gives the 32-bit
// difference's wrapped value, computed without overflow; the sign still follows the comparison.
TEST (MostRecentResultPanelSums, LatencyDeltaPastTheIntRangeWraps)
{
    // INT_MAX - INT_MIN wraps to -1, but current is larger, so the plus sign stays and the text is
    // +-1. INT_MIN - INT_MAX wraps to 1 and gets no sign because current is smaller. Only a larger
    // current gains the plus; a smaller one relies on the number's own sign.
    constexpr auto big = std::numeric_limits<int>::max();
    constexpr auto small = std::numeric_limits<int>::min();

    const struct
    {
        int current, stored;
        const char* delta;
    } cases[] = {
        { big, small, "+-1" },
        { small, big, "1" },
        { big, -1, "+-2147483648" },
        { small, 1, "2147483647" },
        { big, 0, "+2147483647" },
        { small, 0, "-2147483648" },
        { small, small, "0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.current) + " - " + juce::String (c.stored));
        MostRecentResultPanel panel;
        panel.setResult (makeValidResult (c.current), makeValidResult (c.stored), true);
        EXPECT_EQ (tooltipOf (panel, latencySamples), "Stored: " + juce::String (c.stored) + "\nDelta: " + c.delta);
    }
}
