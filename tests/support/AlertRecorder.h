#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Records every alert box the program opens while it is alive, by standing in as the default
    look-and-feel (which is where the framework builds its alert windows), and closes open boxes
    on request, so that tests can check titles and messages without a person.
*/
class AlertRecorder : public juce::LookAndFeel_V4
{
public:
    struct Alert
    {
        juce::String title, message;
        juce::MessageBoxIconType icon;
        juce::StringArray buttons;
    };

    AlertRecorder();
    ~AlertRecorder() override;

    juce::AlertWindow* createAlertWindow (const juce::String& title,
                                          const juce::String& message,
                                          const juce::String& button1,
                                          const juce::String& button2,
                                          const juce::String& button3,
                                          juce::MessageBoxIconType iconType,
                                          int numButtons,
                                          juce::Component* associatedComponent) override;

    /** Runs the message loop for a short while so that deferred boxes get built. */
    static void pumpMessages (int milliseconds = 50);

    /** The alert windows currently on the desktop. */
    static juce::Array<juce::AlertWindow*> openAlertWindows();

    /** Closes every open alert window as if its first button had been pressed. */
    static void dismissAll();

    std::vector<Alert> alerts;

    /** Called as each box is built, after it has been recorded. */
    std::function<void()> onAlert;

private:
    juce::LookAndFeel* previousDefault = nullptr;

    JUCE_DECLARE_NON_COPYABLE (AlertRecorder)
};
