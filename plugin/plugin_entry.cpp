#include "plugin/processor.h"
#include "plugin/processor_handoff.h"

// Called by every plug-in format's wrapper to create an instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new MorlaneTemplateAudioProcessor();
    morlane::ProcessorHandoff::hand(processor);
    return processor;
}
