#pragma once

#include "engine/VexoResult.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The "Last Measurement" box of the Main tab: the newest result with its captions and units, the
    latency components and an optional comparison with a stored result in the value tooltips, and a
    warning when the result is suspect.
*/
class MostRecentResultPanel : public juce::Component
{
public:
    MostRecentResultPanel();
    ~MostRecentResultPanel() override;

    /** Back to "--" everywhere, no tooltips, no warning. */
    void clear();

    /** Shows the current result; when compareEnabled, the tooltips also show the stored result and
        the differences. */
    void setResult (VexoResult current, VexoResult stored, bool compareEnabled);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::unique_ptr<juce::Label> sampleRateLabel;
    std::unique_ptr<juce::Label> bufferSizeLabel;
    std::unique_ptr<juce::Label> latencySamplesLabel;
    std::unique_ptr<juce::Label> returnLevelLabel;
    std::unique_ptr<juce::Label> noiseFloorLabel;
    std::unique_ptr<juce::Label> latencyMsLabel;
    std::unique_ptr<juce::Label> reportedLatencyLabel;
    std::unique_ptr<juce::Label> suspectLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MostRecentResultPanel)
};
