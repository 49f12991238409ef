/*
 * Installs the program's look-and-feel as the default on freshly emptied typeface state, and on
 * destruction undoes each step in reverse order.
 */
#include "ProgramLookAndFeel.h"

#include "gui/FreeTypeFacesImplementation.h"

ProgramLookAndFeel::ProgramLookAndFeel()
{
    Gui::FreeTypeFacesImplementation::deleteInstance();
    lookAndFeel = std::make_unique<Gui::VexoLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    juce::Typeface::clearTypefaceCache();
}

ProgramLookAndFeel::~ProgramLookAndFeel()
{
    // Setting nullptr restores the framework's own default before the program's look-and-feel is
    // deleted.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
    lookAndFeel.reset();
    Gui::FreeTypeFacesImplementation::deleteInstance();
}
