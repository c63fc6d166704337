#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

// One main for every benchmark file: the framework is set up once, on this
// thread, as the plug-in's message thread would be.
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
