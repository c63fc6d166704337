#include "plugin/shell/processor.h"
#include "plugin/shell/processor_handoff.h"

// Called by every plug-in format's wrapper to create an instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new MorlaneTemplateAudioProcessor();
    morlane::ProcessorHandoff::hand(processor);
    return processor;
}
