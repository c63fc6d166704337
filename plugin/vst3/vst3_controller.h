#pragma once

#include "plugin/vst3/vst3_instance.h"
#include "plugin/vst3/vst3_units.h"

#include <pluginterfaces/vst/ivstchannelcontextinfo.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <public.sdk/source/vst/vsteditcontroller.h>

#include <atomic>
#include <thread>

namespace morlane
{
// The plug-in's VST3 edit controller: the instance's parameters as the host sees them
// (with the information, texts and values 3.0.1 gave), the window (Vst3View), and what
// the plug-in tells the host: only its own changes (an edit in the window with its
// gesture, a preset load, setDirty for a change outside the parameters), never what the
// host set (in its audio call, through setParamNormalized, in a state it restores), and
// only on the host's thread, the one that gave the handler (the window's too: nothing the
// plug-in changes happens elsewhere). It finds its component's instance when the host
// connects the two: directly, or through a message where the host puts proxies between.
class Vst3Controller final : public Vst::EditController,
                             public Vst::IMidiMapping,
                             public Vst::ChannelContext::IInfoListener,
                             public Vst3Units,
                             private juce::AudioProcessorListener
{
public:
    using ParamID = Vst::ParamID;
    using ParamValue = Vst::ParamValue;
    // The message a component sends its controller with the instance's address.
    static constexpr const char* kInstanceMessage = "PulsaneInstance";

    // Links to the component's instance (once).
    void attach(Vst3Instance& instance);

    tresult PLUGIN_API terminate() override;
    tresult PLUGIN_API notify(Vst::IMessage* message) override;

    // IEditController; plain values are the normalised ones, as 3.0.1 had them.
    tresult PLUGIN_API setComponentState(IBStream* state) override;
    int32 PLUGIN_API getParameterCount() override { return instance != nullptr ? instance->parameterCount() : 0; }
    tresult PLUGIN_API getParameterInfo(int32 paramIndex, Vst::ParameterInfo& info) override;
    tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue value, Vst::String128 string) override;
    tresult PLUGIN_API getParamValueByString(ParamID id, Vst::TChar* string, ParamValue& value) override;
    ParamValue PLUGIN_API normalizedParamToPlain(ParamID, ParamValue value) override { return value; }
    ParamValue PLUGIN_API plainParamToNormalized(ParamID, ParamValue value) override { return value; }
    ParamValue PLUGIN_API getParamNormalized(ParamID id) override;
    tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override;
    tresult PLUGIN_API setComponentHandler(Vst::IComponentHandler* handler) override;
    Steinberg::IPlugView* PLUGIN_API createView(FIDString name) override;

    // IMidiMapping: no controller drives a parameter. IInfoListener: the track is not shown.
    tresult PLUGIN_API getMidiControllerAssignment(int32, Steinberg::int16, Vst::CtrlNumber, ParamID&) override
    {
        return Steinberg::kResultFalse;
    }
    tresult PLUGIN_API setChannelContextInfos(Vst::IAttributeList*) override { return Steinberg::kResultTrue; }

    static const Steinberg::FUID iid;
    OBJ_METHODS(Vst3Controller, EditController)
    DEFINE_INTERFACES
    DEF_INTERFACE(Vst3Controller)
    DEF_INTERFACE(IMidiMapping)
    DEF_INTERFACE(IInfoListener)
    DEF_INTERFACE(IUnitInfo)
    END_DEFINE_INTERFACES(EditController)
    REFCOUNT_METHODS(EditController)

private:
    ~Vst3Controller() override { terminate(); }

    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override;
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override;
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override;
    bool onHostThread() const noexcept { return std::this_thread::get_id() == hostThread.load(); }
    // The index of the parameter with this ID, or -1 (also before the controller is linked).
    int indexOf(ParamID id) const noexcept { return instance != nullptr ? instance->indexOf(id) : -1; }

    Vst3Instance::Ptr instance;
    std::atomic<std::thread::id> hostThread{};
};
} // namespace morlane
