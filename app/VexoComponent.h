#pragma once

#include "app/TabComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The main window's content: the painted header, the tabs below it, the tooltip window, and the
    zoom of the whole interface (buttons, Ctrl + wheel, double click to reset).
*/
class VexoComponent : public juce::Component,
                      public juce::SettableTooltipClient
{
public:
    VexoComponent();
    ~VexoComponent() override;

    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** One zoom step of the global scale factor, kept within the zoom range. */
    void changeZoom (bool zoomIn);

    /** The zoom range; a stored zoom outside it is not used. */
    float getMinScale() const noexcept { return minScale; }
    float getMaxScale() const noexcept { return maxScale; }

    static constexpr int headerHeight = 112;

    TabComponent& getTabComponent() noexcept { return *tabComponent; }
    juce::TextButton& getZoomInButton() noexcept { return *zoomInButton; }
    juce::TextButton& getZoomOutButton() noexcept { return *zoomOutButton; }

private:
    void setZoom (float newScale);
    void onZoomInClicked();
    void onZoomOutClicked();

    void drawHeaderShape (juce::Graphics&, juce::Colour);
    void drawTitlePanel (juce::Graphics&, float cornerRadius, juce::Colour);
    void drawTitleText (juce::Graphics&, const juce::String& text, const juce::Font&);
    void drawLogo (juce::Graphics&, int x);
    void drawMakerCaption (juce::Graphics&, int x);

    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<TabComponent> tabComponent;
    std::unique_ptr<juce::TextButton> zoomInButton;
    std::unique_ptr<juce::TextButton> zoomOutButton;
    float minScale = 0.7f;
    float maxScale = 2.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexoComponent)
};
