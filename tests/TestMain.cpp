#include "support/TestDisplay.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    useFreshTemporaryHome();
    prepareTestDisplay();
    testing::InitGoogleTest (&argc, argv);

    // Behave as the program does: the framework then initialises Xlib for threads and installs its
    // X error handlers, without which an X error (common under a bare Xvfb) ends the process.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
        juce::DeletedAtShutdown::deleteAll();
    }

    removeTemporaryHome();
    return result;
}
