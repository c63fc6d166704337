/*
 * Builds the processor that the Standalone application plays, marked with its wrapper type.
 */
#include "standalone/standalone_processor.h"

#include "plugin/shell/processor.h"

namespace morlane
{
std::unique_ptr<juce::AudioProcessor> createStandaloneProcessor()
{
    // The AudioProcessor constructor reads this type, so it is set just before and reset just
    // after.
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
    auto processor =
        std::make_unique<MorlaneTemplateAudioProcessor>(MorlaneTemplateAudioProcessor::Buses::withSidechain);
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    processor->editHistory.takeParameterGestures();
    return processor;
}
} // namespace morlane
