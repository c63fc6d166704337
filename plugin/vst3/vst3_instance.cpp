#include "plugin/vst3/vst3_instance.h"

namespace morlane
{
Vst3Instance::Vst3Instance() : plugin(MorlaneTemplateAudioProcessor::createFor(juce::AudioProcessor::wrapperType_VST3))
{
    // The hash of each parameter's ID without its top bit: the numbers 3.0.1 published.
    for (auto* parameter : plugin->getParameters())
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameter))
            ids.push_back(static_cast<Steinberg::Vst::ParamID>(withID->paramID.hashCode()) & 0x7fffffffu);
    ids.push_back(kBypassID);
}

Vst3Instance::~Vst3Instance() = default;

juce::AudioProcessorParameter& Vst3Instance::parameterAt(int index) const noexcept
{
    if (isBypass(index))
        return const_cast<juce::AudioParameterBool&>(bypassParameter);
    return *plugin->getParameters()[index];
}

int Vst3Instance::indexOf(Steinberg::Vst::ParamID id) const noexcept
{
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == id)
            return static_cast<int>(i);
    return -1;
}
} // namespace morlane
