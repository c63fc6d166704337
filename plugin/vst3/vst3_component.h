#pragma once

#include "plugin/vst3/vst3_audio_path.h"
#include "plugin/vst3/vst3_instance.h"
#include "plugin/vst3/vst3_units.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <public.sdk/source/vst/vstcomponentbase.h>

namespace morlane
{
// The plug-in's VST3 audio component: it creates the instance (Vst3Instance), hands it to
// its edit controller when the host connects the two, and answers the host's bus,
// processing and state calls from the processor's own buses and settings. Audio goes
// through Vst3AudioPath. A session is the processor's chunk followed by the trailer that
// carries the bypass (Vst3StateTrailer), as 3.0.1 saved it.
class Vst3Component final : public Steinberg::Vst::ComponentBase,
                            public Steinberg::Vst::IComponent,
                            public Steinberg::Vst::IAudioProcessor,
                            public Steinberg::Vst::IProcessContextRequirements,
                            public Vst3Units
{
public:
    using tresult = Steinberg::tresult;
    using int32 = Steinberg::int32;
    using uint32 = Steinberg::uint32;
    using TBool = Steinberg::TBool;

    // The host announces blocks of at most this many samples; a larger announcement is
    // taken as this (longer blocks come in pieces), so that no absurd value sizes buffers.
    static constexpr int32 kMaximumAnnouncedBlock = 65536;
    static constexpr int32 kDefaultBlock = 1024;

    Vst3Component();

    // IPluginBase, IConnectionPoint
    tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override { return ComponentBase::initialize(context); }
    tresult PLUGIN_API terminate() override;
    tresult PLUGIN_API connect(Steinberg::Vst::IConnectionPoint* other) override;

    // IComponent
    tresult PLUGIN_API getControllerClassId(Steinberg::TUID classId) override;
    tresult PLUGIN_API setIoMode(Steinberg::Vst::IoMode) override { return Steinberg::kNotImplemented; }
    int32 PLUGIN_API getBusCount(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir) override;
    tresult PLUGIN_API getBusInfo(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir, int32 index,
                                  Steinberg::Vst::BusInfo& bus) override;
    tresult PLUGIN_API getRoutingInfo(Steinberg::Vst::RoutingInfo&, Steinberg::Vst::RoutingInfo&) override
    {
        return Steinberg::kNotImplemented;
    }
    tresult PLUGIN_API activateBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir, int32 index,
                                   TBool state) override;
    tresult PLUGIN_API setActive(TBool state) override;
    tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
    tresult PLUGIN_API getState(Steinberg::IBStream* state) override;

    // IAudioProcessor
    tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs, int32 numIns,
                                          Steinberg::Vst::SpeakerArrangement* outputs, int32 numOuts) override;
    tresult PLUGIN_API getBusArrangement(Steinberg::Vst::BusDirection dir, int32 index,
                                         Steinberg::Vst::SpeakerArrangement& arrangement) override;
    tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) override;
    uint32 PLUGIN_API getLatencySamples() override;
    tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    tresult PLUGIN_API setProcessing(TBool state) override;
    tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override { return audio.process(data); }
    uint32 PLUGIN_API getTailSamples() override;

    // IProcessContextRequirements: every field of the host's context.
    uint32 PLUGIN_API getProcessContextRequirements() override { return 0x7ff; }

    OBJ_METHODS(Vst3Component, ComponentBase)
    DEFINE_INTERFACES
    DEF_INTERFACE(IComponent)
    DEF_INTERFACE(IAudioProcessor)
    DEF_INTERFACE(IProcessContextRequirements)
    DEF_INTERFACE(IUnitInfo)
    END_DEFINE_INTERFACES(ComponentBase)
    REFCOUNT_METHODS(ComponentBase)

private:
    ~Vst3Component() override;

    juce::AudioProcessor& processor() noexcept { return instance->processor(); }
    // The layout the host asked for, with the buses it switched off disabled.
    juce::AudioProcessor::BusesLayout layoutTheHostWants() const;

    Vst3Instance::Ptr instance{new Vst3Instance()};
    Vst3AudioPath audio{*instance};
    // What the host arranged last for each bus (the processor's buses as they were at first).
    juce::AudioProcessor::BusesLayout arranged = processor().getBusesLayout();
    Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, kDefaultBlock, 44100.0};
    bool active = false;
};
} // namespace morlane
