#include "plugin/processor.h"

// Called by every plug-in format's wrapper to create an instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MorlaneTemplateAudioProcessor();
}
