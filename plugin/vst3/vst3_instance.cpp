/*
 * Ties the host's parameter IDs to the processor's parameters by position: indexOf turns an ID
 * into an index, and parameterAt uses that index in the processor's own list. The two orders match
 * as long as each parameter carries an ID.
 */
#include "plugin/vst3/vst3_instance.h"

#include <algorithm>

namespace morlane
{
Vst3Instance::Vst3Instance() : plugin(MorlaneTemplateAudioProcessor::createFor(juce::AudioProcessor::wrapperType_VST3))
{
    // The hash of each parameter's ID without its top bit: the numbers 3.0.1 published.
    for (auto* parameter : plugin->getParameters())
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameter))
            ids.push_back(static_cast<Vst::ParamID>(withID->paramID.hashCode()) & 0x7fffffffu);
    // Must stay last, since isBypass recognises the bypass by the final index.
    ids.push_back(kBypassID);
}

Vst3Instance::~Vst3Instance() = default;

juce::AudioProcessorParameter& Vst3Instance::parameterAt(int index) noexcept
{
    return isBypass(index) ? bypass() : *plugin->getParameters()[index];
}

int Vst3Instance::indexOf(Vst::ParamID id) const noexcept
{
    const auto found = std::find(ids.begin(), ids.end(), id);
    return found == ids.end() ? -1 : static_cast<int>(found - ids.begin());
}
} // namespace morlane
