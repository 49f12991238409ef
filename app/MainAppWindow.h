#pragma once

#include "app/VexoComponent.h"
#include "gui/VexoLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The one top-level window. Owns the look-and-feel and the content, and restores and stores the
    window size, full-screen state and zoom in the user settings.
*/
class MainAppWindow : public juce::DocumentWindow
{
public:
    MainAppWindow();
    ~MainAppWindow() override;

    void closeButtonPressed() override;

    VexoComponent& getContent() noexcept { return *content; }

    static constexpr int minimumWidth = 840;
    static constexpr int minimumHeight = 640;
    static constexpr int maximumSize = 10000;
    static constexpr int fullScreenRestoreDelayMs = 20;

private:
    juce::PropertiesFile* getUserSettings() const;
    void onRestoreFullScreen();

    VexoComponent* content = nullptr;
    Gui::VexoLookAndFeel lookAndFeel;
    std::unique_ptr<juce::XmlElement> applicationSettings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainAppWindow)
};
