#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

// One main for every benchmark file: the framework is set up once, on this
// thread, as the plug-in's message thread would be, and shut down before main
// returns. No benchmark holds an initialiser of its own: one kept in a static
// would shut the framework down after main, when the framework's own static
// objects may already be gone.
int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
