#pragma once

#include "plugin/shell/host_parameter_feed.h"
#include "plugin/shell/plugin_message_thread.h"
#include "plugin/shell/processor.h"
#include "plugin/vst3/vst3_types.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace morlane
{
// One VST3 instance: the processor its component and controller share (both hold a
// reference), the host's values, the bypass (the entry's own parameter, as in 3.0.1) and
// the host's parameter list: the processor's in order, with the IDs sessions store, then
// the bypass.
class Vst3Instance : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Vst3Instance>;
    static constexpr Vst::ParamID kBypassID = 0x62797073; // "byps", as 3.0.1 saved it

    Vst3Instance()
    {
        // The hash of each parameter's ID without its top bit: the numbers 3.0.1 published.
        for (auto* parameter : plugin->getParameters())
            if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameter))
                ids.push_back(static_cast<Vst::ParamID>(withID->paramID.hashCode()) & 0x7fffffffu);
        ids.push_back(kBypassID);
    }

    MorlaneTemplateAudioProcessor& processor() noexcept { return *plugin; }
    HostParameterFeed& hostValues() noexcept { return feed; }
    juce::AudioProcessorParameter& bypass() noexcept { return bypassParameter; }
    bool isBypassed() const noexcept { return bypassParameter.get(); }

    // The host's parameters in order: their number, IDs and the parameter behind each.
    int parameterCount() const noexcept { return static_cast<int>(ids.size()); }
    Vst::ParamID idAt(int index) const noexcept { return ids[static_cast<size_t>(index)]; }
    juce::AudioProcessorParameter& parameterAt(int index) noexcept
    {
        return isBypass(index) ? bypass() : *plugin->getParameters()[index];
    }
    int indexOf(Vst::ParamID id) const noexcept // -1 for none
    {
        const auto found = std::find(ids.begin(), ids.end(), id);
        return found == ids.end() ? -1 : static_cast<int>(found - ids.begin());
    }
    bool isBypass(int index) const noexcept { return index == parameterCount() - 1; }

    // Whether the host's transport plays, as its audio call last said.
    std::atomic<bool> playing{false};

private:
    juce::ScopedJuceInitialiser_GUI framework;
    juce::SharedResourcePointer<PluginMessageThread> messages;
    std::unique_ptr<MorlaneTemplateAudioProcessor> plugin{
        MorlaneTemplateAudioProcessor::createFor(juce::AudioProcessor::wrapperType_VST3)};
    HostParameterFeed feed{plugin->parameters};
    juce::AudioParameterBool bypassParameter{"byps", "Bypass", false};
    std::vector<Vst::ParamID> ids;
};
} // namespace morlane
