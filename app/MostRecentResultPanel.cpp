/*
 * Renders the most recent measurement as a fixed 288 by 334 box. paint draws the dark background
 * and every static caption and unit from the captions table, while seven white value labels and a
 * hidden warning label sit at absolute positions set once in the constructor. clear sets every
 * value back to "--" when a run starts, and setResult fills the labels from a VexoResult, showing
 * "--" for fields still at their empty defaults. When comparison is on, the tooltips carry the
 * stored values and the differences; the latency components are added to the reported-latency
 * tooltip in either case.
 */
#include "app/MostRecentResultPanel.h"

#include "results/ResultSums.h"

namespace
{
// Placeholder for any value that is absent or not yet measured.
const juce::String noValue { "--" };

// Fixed-point text with the given number of decimals, classic locale; "-0.0" keeps its sign.
juce::String withDecimals (double value, int decimals)
{
    // For example, a value of 0.5 with 3 decimals gives "0.500".
    return juce::String (value, decimals);
}

// Return levels read "0.0" rather than "-0.0": a level a hair below the test level is not a loss.
juce::String returnLevelText (float levelDb)
{
    // For example, -0.04 dB formats as "-0.0" and is shown as "0.0", while -0.06 formats as "-0.1"
    // and keeps its sign.
    auto text = withDecimals ((double) levelDb, 1);
    return text == "-0.0" ? juce::String ("0.0") : text;
}

double latencyMs (const VexoResult& r)
{
    // Converts samples to milliseconds at the result's own rate: 480 samples at 48000 Hz gives 10
    // ms.
    return r.latencySamples * 1000.0 / r.sampleRateHz;
}

juce::String latencyComponentsText (const VexoResult& r)
{
    juce::String text;
    // The input and output figures come first for every device type; the CoreAudio block follows
    // only when the type name matches, ignoring case.
    text << "Latency components:\n\n"
         << "- Input latency = " << r.deviceInputLatencySamples << "\n"
         << "- Output latency = " << r.deviceOutputLatencySamples << "\n";

    if (r.deviceTypeName.equalsIgnoreCase ("CoreAudio"))
    {
        text << "\n- Input device latency = " << r.coreAudioDeviceInputLatency << "\n"
             << "- Input safety offset = " << r.coreAudioInputSafetyOffset << "\n"
             << "- Input buffer frame size = " << r.coreAudioInputBufferFrameSize << "\n"
             << "- Input stream latency = " << r.coreAudioInputStreamLatency << "\n"
             << "\n- Output device latency = " << r.coreAudioDeviceOutputLatency << "\n"
             << "- Output safety offset = " << r.coreAudioOutputSafetyOffset << "\n"
             << "- Output buffer frame size = " << r.coreAudioOutputBufferFrameSize << "\n"
             << "- Output stream latency = " << r.coreAudioOutputStreamLatency << "\n";
    }

    return text;
}

juce::Font regularFont (float height)
{
    // Only the typeface style is set; the font family stays the default.
    juce::Font font (height);
    font.setTypefaceStyle ("Regular");
    return font;
}

// One static caption drawn by paint: its text, font height, area in panel coordinates and
// alignment.
struct Caption
{
    const char* text;
    float fontHeight;
    juce::Rectangle<float> area;
    juce::Justification justification;
};

// Positions line up with the value labels on each row: captions end at x 111, right-aligned;
// values sit from x 125 to 205; units start near x 211, left-aligned.
const Caption captions[] = {
    { "Last Measurement", 32.0f, { 0.0f, 12.0f, 288.0f, 40.0f }, juce::Justification::centred },
    { "VEXO:", 20.0f, { 16.0f, 88.0f, 95.0f, 24.0f }, juce::Justification::topRight },
    { "samples", 15.0f, { 211.0f, 70.0f, 68.0f, 20.0f }, juce::Justification::topLeft },
    { "Noise floor:", 15.0f, { 16.0f, 293.0f, 95.0f, 20.0f }, juce::Justification::topRight },
    { "Buffer size:", 15.0f, { 16.0f, 229.0f, 95.0f, 20.0f }, juce::Justification::topRight },
    { "Return level:", 15.0f, { 16.0f, 261.0f, 95.0f, 20.0f }, juce::Justification::topRight },
    { "msec", 15.0f, { 211.0f, 106.0f, 68.0f, 20.0f }, juce::Justification::topLeft },
    { "kHz", 15.0f, { 211.0f, 197.0f, 68.0f, 20.0f }, juce::Justification::topLeft },
    { "Sample rate:", 15.0f, { 16.0f, 197.0f, 95.0f, 20.0f }, juce::Justification::topRight },
    { "samples", 15.0f, { 211.0f, 229.0f, 68.0f, 20.0f }, juce::Justification::topLeft },
    { "dB", 15.0f, { 211.0f, 261.0f, 68.0f, 20.0f }, juce::Justification::topLeft },
    { "dB", 15.0f, { 211.0f, 293.0f, 69.0f, 20.0f }, juce::Justification::topLeft },
    { "Reported:", 15.0f, { 16.0f, 165.0f, 95.0f, 20.0f }, juce::Justification::topRight },
    { "samples", 15.0f, { 213.0f, 165.0f, 68.0f, 20.0f }, juce::Justification::topLeft },
};
} // namespace

MostRecentResultPanel::MostRecentResultPanel()
{
    // Every value label starts showing "--", with black text on white and no editing.
    auto makeValueLabel = [this] (float fontHeight, juce::Rectangle<int> bounds)
    {
        auto label = std::make_unique<juce::Label> (juce::String(), TRANS ("--"));
        addAndMakeVisible (*label);
        label->setFont (regularFont (fontHeight));
        label->setJustificationType (juce::Justification::centred);
        label->setEditable (false, false, false);
        label->setColour (juce::Label::backgroundColourId, juce::Colour (0xffffffff));
        label->setColour (juce::Label::textColourId, juce::Colour (0xff000000));
        label->setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
        label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
        label->setBounds (bounds);
        return label;
    };

    sampleRateLabel = makeValueLabel (15.0f, { 125, 192, 80, 24 });
    bufferSizeLabel = makeValueLabel (15.0f, { 125, 224, 80, 24 });
    // The two latency figures use the larger 20-point font, beside the "VEXO:" caption.
    latencySamplesLabel = makeValueLabel (20.0f, { 125, 62, 80, 32 });
    returnLevelLabel = makeValueLabel (15.0f, { 125, 256, 80, 24 });
    noiseFloorLabel = makeValueLabel (15.0f, { 125, 288, 80, 24 });
    latencyMsLabel = makeValueLabel (20.0f, { 125, 102, 80, 24 });
    reportedLatencyLabel = makeValueLabel (15.0f, { 125, 160, 80, 24 });

    // Yellow text on the dark box, placed between the milliseconds row and the reported row, and
    // hidden until setResult meets a valid result flagged suspect.
    suspectLabel = std::make_unique<juce::Label> (juce::String(), TRANS ("Suspect result!"));
    addAndMakeVisible (*suspectLabel);
    suspectLabel->setTooltip (TRANS ("The measured figure is very different from what the driver reports.\n\nThis may be a legitimate result due to the driver incorrectly reporting latency figures. On the other hand, it might be due to a noisy environment, additional DSP effects (e.g. spatial audio), or an issue with the driver. If you consistently measure the same VEXO, then it may well be a legitimate result.\n\nIf you are on a PC then please note that the latencies for Windows Audio can be far greater than what is reported and this will flag the result as suspicious.\n\nIf your are on a Mac and using the internal microphone with ambient noise reduction enabled, this may introduce addtional latency."));
    suspectLabel->setFont (regularFont (15.0f));
    suspectLabel->setJustificationType (juce::Justification::centred);
    suspectLabel->setEditable (false, false, false);
    suspectLabel->setColour (juce::Label::textColourId, juce::Colour (0xffffff00));
    suspectLabel->setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    suspectLabel->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    suspectLabel->setBounds (108, 128, 114, 24);
    suspectLabel->setVisible (false);

    setSize (288, 334);
}

MostRecentResultPanel::~MostRecentResultPanel()
{
    // Deleted in member order.
    sampleRateLabel.reset();
    bufferSizeLabel.reset();
    latencySamplesLabel.reset();
    returnLevelLabel.reset();
    noiseFloorLabel.reset();
    latencyMsLabel.reset();
    reportedLatencyLabel.reset();
    suspectLabel.reset();
}

void MostRecentResultPanel::clear()
{
    // Each of the seven value labels gets "--" and loses its tooltip; the order of the list has no
    // effect.
    for (auto* label : { latencySamplesLabel.get(),
                         latencyMsLabel.get(),
                         reportedLatencyLabel.get(),
                         sampleRateLabel.get(),
                         bufferSizeLabel.get(),
                         returnLevelLabel.get(),
                         noiseFloorLabel.get() })
    {
        label->setText (noValue, juce::dontSendNotification);
        label->setTooltip ({});
    }

    suspectLabel->setVisible (false);
}

void MostRecentResultPanel::setResult (VexoResult current, VexoResult stored, bool compareEnabled)
{
    const auto& c = current;
    const auto& s = stored;

    // Sum of the reported input and output latency; any value below 1, zero included, shows "--".
    const auto reported = ResultSums::reportedLatency (c);
    reportedLatencyLabel->setText (reported < 1 ? noValue : juce::String (reported), juce::dontSendNotification);

    // Shown in kHz with one decimal: 44100 Hz becomes "44.1" and 96000 Hz becomes "96.0"; a rate
    // of zero or less shows "--".
    sampleRateLabel->setText (c.sampleRateHz > 0.0 ? withDecimals (c.sampleRateHz / 1000.0, 1) : noValue,
                              juce::dontSendNotification);

    bufferSizeLabel->setText (c.bufferSizeSamples < 1 ? noValue : juce::String (c.bufferSizeSamples),
                              juce::dontSendNotification);

    // The thresholds sit just above the record's "nothing measured" defaults (-200 and -250 dB).
    returnLevelLabel->setText (c.returnLevelDb < -199.9f ? noValue : returnLevelText (c.returnLevelDb),
                               juce::dontSendNotification);

    // The noise floor shows one decimal and keeps any sign, unlike the return level.
    noiseFloorLabel->setText (c.noiseFloorDb > -249.9f ? withDecimals ((double) c.noiseFloorDb, 1) : noValue,
                              juce::dontSendNotification);

    // The fields above are filled whether or not the run was valid; only the latency figures and
    // the tooltips depend on validity.
    if (c.validMeasurement)
    {
        const auto currentMs = latencyMs (c);

        latencySamplesLabel->setText (juce::String (c.latencySamples), juce::dontSendNotification);
        // Three decimals, so 10 ms reads "10.000".
        latencyMsLabel->setText (withDecimals (currentMs, 3), juce::dontSendNotification);

        const auto components = latencyComponentsText (c);

        if (compareEnabled)
        {
            const auto storedMs = latencyMs (s);
            // The sample difference comes from ResultSums, while the difference in milliseconds is
            // plain double subtraction.
            const auto deltaSamples = ResultSums::wrappedDifference (c.latencySamples, s.latencySamples);
            const auto deltaMs = currentMs - storedMs;

            // A "+" is added only when the current value exceeds the stored one, because a
            // negative difference carries its own minus: 512 against 500 stored reads "Delta:
            // +12", 500 against 512 reads "Delta: -12", and equal values read "Delta: 0".
            latencySamplesLabel->setTooltip ("Stored: " + juce::String (s.latencySamples)
                                             + "\nDelta: " + (c.latencySamples > s.latencySamples ? "+" : "")
                                             + juce::String (deltaSamples));

            // Sound travels 343 mm per millisecond.
            latencyMsLabel->setTooltip ("Stored: " + withDecimals (storedMs, 3)
                                        + "\nDelta: " + (currentMs > storedMs ? "+" : "")
                                        + withDecimals (deltaMs, 3)
                                        + " msec (" + withDecimals (deltaMs * 343.0, 1) + " mm)");

            // The stored reported latency is shown as the raw sum even when below 1, unlike the
            // label's "--" rule.
            reportedLatencyLabel->setTooltip ("Stored: "
                                              + juce::String (ResultSums::reportedLatency (s))
                                              + "\n\n" + components);
            // The stored rate is shown in Hz without decimals, as in "Stored: 48000", while the
            // label shows the current rate in kHz.
            sampleRateLabel->setTooltip ("Stored: " + withDecimals (s.sampleRateHz, 0));
            bufferSizeLabel->setTooltip ("Stored: " + juce::String (s.bufferSizeSamples));
            // The stored return level and noise floor are shown even when they still hold the
            // empty defaults.
            returnLevelLabel->setTooltip ("Stored: " + returnLevelText (s.returnLevelDb));
            noiseFloorLabel->setTooltip ("Stored: " + withDecimals ((double) s.noiseFloorDb, 1));
        }
        else
        {
            latencySamplesLabel->setTooltip ({});
            latencyMsLabel->setTooltip ({});
            // Without comparison, only the reported-latency tooltip remains, listing the latency
            // components.
            reportedLatencyLabel->setTooltip (components);
            sampleRateLabel->setTooltip ({});
            bufferSizeLabel->setTooltip ({});
            returnLevelLabel->setTooltip ({});
            noiseFloorLabel->setTooltip ({});
        }
    }
    else
    {
        // The other tooltips were emptied by clear() when the run started.
        latencySamplesLabel->setText (noValue, juce::dontSendNotification);
        latencySamplesLabel->setTooltip ({});
        latencyMsLabel->setText (noValue, juce::dontSendNotification);
        latencyMsLabel->setTooltip ({});
    }

    // Shown only for a valid result flagged suspect; an invalid run always hides it.
    suspectLabel->setVisible (c.validMeasurement && c.suspectResult);
}

void MostRecentResultPanel::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff202020));
    // A rounded box inset 2 pixels on each side of the 288 by 334 panel, with a corner radius of
    // 10.
    g.fillRoundedRectangle (2.0f, 2.0f, 284.0f, 330.0f, 10.0f);

    // All captions are white on the dark box; the value labels paint their own white backgrounds.
    g.setColour (juce::Colour (0xffffffff));

    for (const auto& caption : captions)
    {
        g.setFont (juce::Font (caption.fontHeight));
        // The final true makes text that does not fit end with an ellipsis instead of being cut
        // off.
        g.drawText (caption.text, caption.area, caption.justification, true);
    }
}

// Nothing to lay out: every child keeps the bounds set in the constructor.
void MostRecentResultPanel::resized()
{
}
