#pragma once

#include "plugin/shell/host_parameter_feed.h"
#include "plugin/shell/plugin_message_thread.h"
#include "plugin/shell/processor.h"
#include "plugin/vst3/vst3_types.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

namespace morlane
{
// One VST3 instance of the plug-in: the processor that its audio component and its edit
// controller share (both hold a reference), the values the host sets, the bypass (a
// parameter of the VST3 entry's own, as 3.0.1 had it) and the host's parameter list: the
// processor's parameters in their order, with the IDs hosts store in their sessions, then
// the bypass.
class Vst3Instance : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Vst3Instance>;
    static constexpr Vst::ParamID kBypassID = 0x62797073; // "byps", as 3.0.1 saved it

    Vst3Instance();
    ~Vst3Instance() override;

    MorlaneTemplateAudioProcessor& processor() noexcept { return *plugin; }
    HostParameterFeed& hostValues() noexcept { return feed; }
    juce::AudioProcessorParameter& bypass() noexcept { return bypassParameter; }
    bool isBypassed() const noexcept { return bypassParameter.get(); }

    // The host's parameters in order: their number, IDs and the parameter behind each.
    int parameterCount() const noexcept { return static_cast<int>(ids.size()); }
    Vst::ParamID idAt(int index) const noexcept { return ids[static_cast<size_t>(index)]; }
    juce::AudioProcessorParameter& parameterAt(int index) noexcept;
    int indexOf(Vst::ParamID id) const noexcept; // -1 for none
    bool isBypass(int index) const noexcept { return index == parameterCount() - 1; }

    // Whether the host's transport plays, as its audio call last said.
    std::atomic<bool> playing{false};

private:
    juce::ScopedJuceInitialiser_GUI framework;
    juce::SharedResourcePointer<PluginMessageThread> messages;
    std::unique_ptr<MorlaneTemplateAudioProcessor> plugin;
    HostParameterFeed feed{plugin->parameters};
    juce::AudioParameterBool bypassParameter{"byps", "Bypass", false};
    std::vector<Vst::ParamID> ids;
};
} // namespace morlane
