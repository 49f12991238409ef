#include "support/TestHome.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    useFreshTemporaryHome();
    benchmark::Initialize (&argc, argv);

    // Behave as the program does: the framework then initialises Xlib for threads and installs its
    // X error handlers, without which an X error (common under a bare Xvfb) ends the process.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        benchmark::RunSpecifiedBenchmarks();
        juce::DeletedAtShutdown::deleteAll();
    }

    benchmark::Shutdown();
    removeTemporaryHome();
    return 0;
}
