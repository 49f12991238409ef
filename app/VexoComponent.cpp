/*
 * Top-level content of the window, holding the tab container below a painted header, two zoom
 * buttons at the bottom right and a tooltip window. The zoom buttons and Ctrl plus mouse wheel
 * both go through changeZoom, which steps the desktop's global scale by 0.1 within minScale and
 * maxScale. setZoom then applies the new scale while keeping the window's logical size. A double
 * click resets the scale to 1.0. paint draws the background, header shapes, title, logo and
 * caption on every repaint, while resized places the tabs under headerHeight.
 */
#include "VexoComponent.h"

#include <TarnwickBinaryData.h>

VexoComponent::VexoComponent()
{
    tabComponent = std::make_unique<TabComponent>();
    addAndMakeVisible (*tabComponent);

    // The tooltip window is attached to this component and shows tips after 600 ms, for this
    // component and all the children it contains.
    tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 600);
    setTooltip ("Use Ctrl + Mouse Wheel to zoom, double click to reset to 100%");

    const juce::Colour buttonColour (0x20ffffff);

    zoomInButton = std::make_unique<juce::TextButton>();
    addAndMakeVisible (*zoomInButton);
    zoomInButton->setTooltip (TRANS ("Zoom in"));
    zoomInButton->setButtonText (TRANS ("+"));
    zoomInButton->onClick = [this] { onZoomInClicked(); };
    zoomInButton->setColour (juce::TextButton::buttonColourId, buttonColour);
    zoomInButton->setColour (juce::TextButton::buttonOnColourId, buttonColour);

    zoomOutButton = std::make_unique<juce::TextButton>();
    addAndMakeVisible (*zoomOutButton);
    zoomOutButton->setTooltip (TRANS ("Zoom out"));
    zoomOutButton->setButtonText (juce::CharPointer_UTF8 ("\xe2\x80\x93"));
    zoomOutButton->onClick = [this] { onZoomOutClicked(); };
    zoomOutButton->setColour (juce::TextButton::buttonColourId, buttonColour);
    zoomOutButton->setColour (juce::TextButton::buttonOnColourId, buttonColour);

    // The inherited button drawing takes its outline from the combo box's outline colour id.
    for (auto* button : { zoomInButton.get(), zoomOutButton.get() })
    {
        button->setColour (juce::ComboBox::outlineColourId, juce::Colour (0x00000000));
        button->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        button->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    }

    // Only a starting size; every child's bounds come from resized once the window sets the real
    // size.
    setSize (200, 200);
}

VexoComponent::~VexoComponent()
{
    tabComponent.reset();
    zoomInButton.reset();
    zoomOutButton.reset();
}

// Example: at scale 1.0, zooming in gives 1.1. At maxScale, zooming in clamps back to the current
// value, so nothing changes.
void VexoComponent::changeZoom (bool zoomIn)
{
    auto& desktop = juce::Desktop::getInstance();
    const float scale = desktop.getGlobalScaleFactor();
    float newScale = zoomIn ? scale + 0.1f : scale - 0.1f;

    if (newScale < minScale)
        newScale = minScale;
    else if (newScale > maxScale)
        newScale = maxScale;

    // Equal after clamping means the limit was already reached; skipping avoids a needless scale
    // change and window resize.
    if (newScale != scale)
        setZoom (newScale);
}

void VexoComponent::setZoom (float newScale)
{
    // On Linux the framework keeps the window's pixel size across a scale change, which shrinks
    // its logical size and cuts off the content; keep the logical size so the window grows and
    // shrinks on screen with the zoom. A full-screen or minimised window keeps what it is given.
    auto* window = getTopLevelComponent();
    // Read before the scale change, so they are the logical size the window is restored to
    // afterwards.
    const auto width = window->getWidth();
    const auto height = window->getHeight();

    juce::Desktop::getInstance().setGlobalScaleFactor (newScale);

    // Without a peer the window is not on screen, so only the scale changes.
    if (auto* peer = window->getPeer())
        if (! peer->isFullScreen() && ! peer->isMinimised())
            window->setSize (width, height);
}

void VexoComponent::onZoomInClicked()
{
    changeZoom (true);
}

void VexoComponent::onZoomOutClicked()
{
    changeZoom (false);
}

void VexoComponent::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // Inertial wheel events are ignored, so one flick gives no trailing zoom steps. A positive or
    // zero deltaY zooms in and a negative one zooms out.
    if (event.mods.isCtrlDown() && ! wheel.isInertial)
        changeZoom (wheel.deltaY >= 0.0f);
}

void VexoComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    if (juce::Desktop::getInstance().getGlobalScaleFactor() != 1.0f)
        setZoom (1.0f);
}

void VexoComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // Example: the zoom-out button spans w-70 to w-49 and zoom-in spans w-47 to w-26, a 2 px gap,
    // both ending 4 px above the bottom edge.
    tabComponent->setBounds (0, headerHeight, w, h - headerHeight);
    zoomOutButton->setBounds (w - 70, h - 25, 21, 21);
    zoomInButton->setBounds (w - 47, h - 25, 21, 21);
}

void VexoComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    // Order matters: each later shape paints over the earlier ones, and the text, logo and caption
    // come last so they stay on top.
    g.fillAll (juce::Colour (0xff303030));
    drawHeaderShape (g, juce::Colour (0x80000000));
    drawTitlePanel (g, 10.0f, juce::Colour (0xff202020));

    g.setColour (juce::Colour (0xff000000));
    g.fillRect (0, h - 100, w, 100);

    drawTitleText (g, "Tarnwick", juce::Font ("Russo One", "plain", 40.0f));
    drawLogo (g, w - 229);
    drawMakerCaption (g, w - 155);
}

void VexoComponent::drawHeaderShape (juce::Graphics& g, juce::Colour colour)
{
    juce::Path corner;
    corner.startNewSubPath (0.0f, 0.0f);
    corner.lineTo (0.0f, (float) headerHeight);
    // The curve runs from the left edge at headerHeight back to (224, 0); closing the path fills
    // the rounded top-left corner region.
    corner.cubicTo (0.0f, 56.0f, 112.0f, 0.0f, 224.0f, 0.0f);
    corner.closeSubPath();

    g.setColour (colour);
    g.fillPath (corner);
}

void VexoComponent::drawTitlePanel (juce::Graphics& g, float cornerRadius, juce::Colour colour)
{
    // Left open, so that the rounding leaves the square left edge alone.
    juce::Path outline;
    outline.startNewSubPath (0.0f, 18.0f);
    outline.lineTo (350.0f, 18.0f);
    outline.lineTo (350.0f, 68.0f);
    outline.lineTo (0.0f, 68.0f);

    // Only the two right-hand corners are interior points of the open path, so only they are
    // rounded; closing afterwards adds a straight left edge.
    auto panel = outline.createPathWithRoundedCorners (cornerRadius);
    panel.closeSubPath();

    g.setColour (colour);
    g.fillPath (panel);
}

void VexoComponent::drawTitleText (juce::Graphics& g, const juce::String& text, const juce::Font& font)
{
    // Rounded up so drawText has the whole string's width and does not curtail it; the gradient
    // runs from 20 % to 50 % of that width over 40 px of height.
    const auto textWidth = (int) std::ceil (font.getStringWidthFloat (text));
    const auto white = juce::Colours::white;

    g.setFont (font);
    g.setGradientFill (juce::ColourGradient (white.darker (0.5f).withMultipliedSaturation (1.2f),
                                             0.2f * (float) textWidth, 0.0f,
                                             white.withMultipliedBrightness (5.0f),
                                             0.5f * (float) textWidth, 40.0f,
                                             false));
    g.drawText (text, 10, 22, textWidth, juce::roundToInt (font.getHeight()), juce::Justification::bottom, false);
}

void VexoComponent::drawLogo (juce::Graphics& g, int x)
{
    // ImageCache keeps the decoded image, so repaints do not decode the embedded bytes each time.
    const auto logo = juce::ImageCache::getFromMemory (TarnwickBinaryData::logo_png, TarnwickBinaryData::logo_pngSize);
    g.drawImage (logo, juce::Rectangle<float> ((float) x, 12.0f, 80.0f, 80.0f), juce::RectanglePlacement::fillDestination);
}

void VexoComponent::drawMakerCaption (juce::Graphics& g, int x)
{
    const juce::Font font (20.0f);
    const juce::String caption ("VANDREL");

    g.setFont (font);
    g.setColour (juce::Colour (0xffffffff));
    g.drawText (caption, x, 44, (int) std::ceil (font.getStringWidthFloat (caption)), juce::roundToInt (font.getHeight()),
                juce::Justification::bottomLeft, false);
}
