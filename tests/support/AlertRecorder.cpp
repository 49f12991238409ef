/*
 * Stands in as the default look-and-feel from construction to destruction, so every alert window
 * the framework builds passes through createAlertWindow. That method records the window's title,
 * message, icon and the buttons actually shown, then builds the window just as the base class
 * would. The destructor first closes any boxes still open and then hands the default back, and the
 * static helpers find alert windows among the desktop's components.
 */
#include "AlertRecorder.h"
#include "MessagePump.h"

AlertRecorder::AlertRecorder()
    : previousDefault (&juce::LookAndFeel::getDefaultLookAndFeel())
{
    juce::LookAndFeel::setDefaultLookAndFeel (this);
}

AlertRecorder::~AlertRecorder()
{
    dismissAll();
    juce::LookAndFeel::setDefaultLookAndFeel (previousDefault);
}

juce::AlertWindow* AlertRecorder::createAlertWindow (const juce::String& title,
                                                     const juce::String& message,
                                                     const juce::String& button1,
                                                     const juce::String& button2,
                                                     const juce::String& button3,
                                                     juce::MessageBoxIconType iconType,
                                                     int numButtons,
                                                     juce::Component* associatedComponent)
{
    juce::StringArray buttons;

    // Only the first numButtons labels are recorded, so with numButtons 1 the list holds button1
    // alone, even when button2 and button3 are not empty.
    for (auto& b : { button1, button2, button3 })
        if (buttons.size() < numButtons)
            buttons.add (b);

    alerts.push_back ({ title, message, iconType, buttons });

    if (onAlert != nullptr)
        onAlert();

    return LookAndFeel_V4::createAlertWindow (title, message, button1, button2, button3, iconType, numButtons, associatedComponent);
}

void AlertRecorder::pumpMessages (int milliseconds)
{
    pumpFor (milliseconds);
}

juce::Array<juce::AlertWindow*> AlertRecorder::openAlertWindows()
{
    juce::Array<juce::AlertWindow*> result;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            result.add (alert);

    return result;
}

void AlertRecorder::dismissAll()
{
    for (auto* alert : openAlertWindows())
        alert->exitModalState (1);

    // Pumping after exitModalState lets the modal callbacks and any deferred deletion run before
    // this returns.
    pumpMessages (20);
}
