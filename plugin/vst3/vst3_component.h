#pragma once

#include "plugin/vst3/vst3_audio_path.h"
#include "plugin/vst3/vst3_instance.h"
#include "plugin/vst3/vst3_units.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <public.sdk/source/vst/vstcomponentbase.h>

namespace morlane
{
// The plug-in's VST3 audio component: it creates the instance, hands it to its controller
// when the host connects the two, and answers the host's bus, processing and state calls
// from the processor, as 3.0.1 did. Audio goes through Vst3AudioPath; a session is the
// processor's chunk and the trailer that carries the bypass (Vst3StateTrailer).
class Vst3Component final : public Vst::ComponentBase,
                            public Vst::IComponent,
                            public Vst::IAudioProcessor,
                            public Vst::IProcessContextRequirements,
                            public Vst3Units
{
public:
    // A larger announced block is taken as this (longer blocks come in pieces).
    static constexpr int32 kMaximumAnnouncedBlock = 65536;
    static constexpr int32 kDefaultBlock = 1024;

    Vst3Component();

    tresult PLUGIN_API initialize(FUnknown* context) override { return ComponentBase::initialize(context); }
    tresult PLUGIN_API terminate() override
    {
        processor().releaseResources();
        return ComponentBase::terminate();
    }
    tresult PLUGIN_API connect(Vst::IConnectionPoint* other) override;

    // IComponent
    tresult PLUGIN_API getControllerClassId(TUID classId) override;
    tresult PLUGIN_API setIoMode(Vst::IoMode) override { return Steinberg::kNotImplemented; }
    // The processor's audio buses (the sidechain an auxiliary one, off until the host
    // switches it on) and one event input for notes.
    int32 PLUGIN_API getBusCount(Vst::MediaType type, Vst::BusDirection dir) override
    {
        if (type == Vst::kEvent)
            return dir == Vst::kInput ? 1 : 0;
        return type == Vst::kAudio ? processor().getBusCount(dir == Vst::kInput) : 0;
    }
    tresult PLUGIN_API getBusInfo(Vst::MediaType type, Vst::BusDirection dir, int32 index, Vst::BusInfo& bus) override;
    tresult PLUGIN_API getRoutingInfo(Vst::RoutingInfo&, Vst::RoutingInfo&) override
    {
        return Steinberg::kNotImplemented;
    }
    tresult PLUGIN_API activateBus(Vst::MediaType type, Vst::BusDirection dir, int32 index, TBool state) override;
    tresult PLUGIN_API setActive(TBool state) override;
    tresult PLUGIN_API setState(IBStream* state) override;
    tresult PLUGIN_API getState(IBStream* state) override;

    // IAudioProcessor
    tresult PLUGIN_API setBusArrangements(Vst::SpeakerArrangement* inputs, int32 numIns,
                                          Vst::SpeakerArrangement* outputs, int32 numOuts) override;
    tresult PLUGIN_API getBusArrangement(Vst::BusDirection dir, int32 index, Vst::SpeakerArrangement& arr) override;
    tresult PLUGIN_API canProcessSampleSize(int32 size) override
    {
        return size == Vst::kSample32 ? Steinberg::kResultTrue : Steinberg::kResultFalse;
    }
    uint32 PLUGIN_API getLatencySamples() override
    {
        return static_cast<uint32>(std::max(0, processor().getLatencySamples()));
    }
    tresult PLUGIN_API setupProcessing(Vst::ProcessSetup& setup) override;
    tresult PLUGIN_API setProcessing(TBool state) override;
    tresult PLUGIN_API process(Vst::ProcessData& data) override { return audio.process(data); }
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
    ~Vst3Component() override = default;

    juce::AudioProcessor& processor() noexcept { return instance->processor(); }

    Vst3Instance::Ptr instance{new Vst3Instance()};
    Vst3AudioPath audio{*instance};
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, kDefaultBlock, 44100.0};
    bool active = false;
};
} // namespace morlane
