#include "support/TestHome.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    useFreshTemporaryHome();
    benchmark::Initialize (&argc, argv);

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
