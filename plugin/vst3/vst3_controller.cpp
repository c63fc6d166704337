/*
 * Links an edit controller to the component's instance and carries parameter values both ways
 * between it and the host. Until attach has run there is no instance: the parameter count is 0, an
 * ID lookup gives -1, and the parameter calls find nothing to act on. Host values are written
 * under a ScopedFromHost mark, and the listener callback for values reads that mark and the stored
 * host thread before it reports an edit, so the host does not get its own value back.
 */
#include "plugin/vst3/vst3_controller.h"

#include "plugin/vst3/vst3_view.h"

#include <pluginterfaces/vst/ivstmessage.h>

#include <algorithm>
#include <cstring>

namespace morlane
{
using namespace Steinberg;

// "PulsaneVST3Ctrl1": how the audio component finds its controller behind a direct connection.
const FUID Vst3Controller::iid(0x50756C73, 0x616E6556, 0x53543343, 0x74726C31);

// A second call changes nothing, so the listener is registered once even if the host connects the
// two sides in both ways. The instance is stored before addListener because the callbacks look
// parameters up through it.
void Vst3Controller::attach(Vst3Instance& instanceToControl)
{
    if (instance != nullptr)
        return;
    instance = &instanceToControl;
    listProgramsOf(&instance->processor());
    instance->processor().addListener(this);
}

// The destructor calls this again; with the instance already cleared, the second pass does not
// touch the processor. The listener is removed first, while the processor can still be reached.
tresult PLUGIN_API Vst3Controller::terminate()
{
    if (instance != nullptr)
        instance->processor().removeListener(this);
    instance = nullptr;
    listProgramsOf(nullptr);
    return EditController::terminate();
}

tresult PLUGIN_API Vst3Controller::notify(Vst::IMessage* message)
{
    int64 address = 0;
    // The tests run left to right, so the message is known to exist before its ID and attributes
    // are read. A message that fails one of them goes to the base class.
    if (message == nullptr || !FIDStringsEqual(message->getMessageID(), kInstanceMessage) ||
        message->getAttributes() == nullptr || message->getAttributes()->getInt(kInstanceMessage, address) != kResultOk)
        return EditController::notify(message);
    attach(*reinterpret_cast<Vst3Instance*>(static_cast<juce::pointer_sized_int>(address)));
    return kResultOk;
}

tresult PLUGIN_API Vst3Controller::setComponentState(IBStream* state)
{
    // The component has the state already: the host reads the values again.
    if (componentHandler != nullptr && onHostThread())
        componentHandler->restartComponent(Vst::kParamValuesChanged);
    return EditController::setComponentState(state);
}

tresult PLUGIN_API Vst3Controller::getParameterInfo(int32 index, Vst::ParameterInfo& info)
{
    // The count is 0 without an instance, so this range test also protects the dereferences below.
    if (index < 0 || index >= getParameterCount())
        return kInvalidArgument;
    const auto& parameter = instance->parameterAt(index);
    const int steps = parameter.getNumSteps();
    // The step count is one less than the number of values: a discrete parameter with 5 steps
    // gives 4. A 0 tells the host the parameter is continuous.
    info = {
        instance->idAt(index),
        {},
        {},
        {},
        parameter.isDiscrete() && steps > 0 && steps < 0x7fffffff ? steps - 1 : 0,
        parameter.getDefaultValue(),
        Vst::kRootUnitId,
        (parameter.isAutomatable() ? Vst::ParameterInfo::kCanAutomate : 0) |
            (instance->isBypass(index) ? Vst::ParameterInfo::kIsBypass : 0) |
            // A choice is shown as the list of its texts.
            (dynamic_cast<const juce::AudioParameterChoice*>(&parameter) != nullptr ? Vst::ParameterInfo::kIsList : 0)};
    copyToString128(parameter.getName(128), info.title);
    copyToString128(parameter.getName(8), info.shortTitle);
    copyToString128(parameter.getLabel(), info.units);
    return kResultOk;
}

// An unknown ID leaves the host's string untouched.
tresult PLUGIN_API Vst3Controller::getParamStringByValue(ParamID id, ParamValue value, Vst::String128 string)
{
    if (indexOf(id) >= 0)
        copyToString128(instance->parameterAt(indexOf(id)).getText(static_cast<float>(value), 128), string);
    return indexOf(id) >= 0 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API Vst3Controller::getParamValueByString(ParamID id, Vst::TChar* string, ParamValue& value)
{
    if (indexOf(id) < 0 || string == nullptr)
        return kResultFalse;
    const juce::String text(
        juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(string)));
    value = instance->parameterAt(indexOf(id)).getValueForText(text);
    return kResultTrue;
}

Vst::ParamValue PLUGIN_API Vst3Controller::getParamNormalized(ParamID id)
{
    return indexOf(id) < 0 ? 0.0 : instance->parameterAt(indexOf(id)).getValue();
}

tresult PLUGIN_API Vst3Controller::setParamNormalized(ParamID id, ParamValue value)
{
    if (indexOf(id) < 0)
        return kResultFalse;
    // While the transport plays the processor takes the host's values in its audio call
    // only: a value the host tells its controller later would stand for a newer one.
    auto& parameter = instance->parameterAt(indexOf(id));
    // Clamped first, so 1.2 becomes 1.0, then compared as a float; an equal value causes no
    // notification.
    const auto normalised = static_cast<float>(std::clamp(value, 0.0, 1.0));
    if (!instance->playing.load() && parameter.getValue() != normalised)
    {
        // Stays in force until the block ends, so it covers the callback that
        // setValueNotifyingHost makes. The bypass is set without notifying listeners.
        const HostParameterFeed::ScopedFromHost fromHost;
        if (instance->isBypass(indexOf(id)))
            parameter.setValue(normalised);
        else
            parameter.setValueNotifyingHost(normalised);
    }
    return kResultTrue;
}

// Before the first call hostThread matches no running thread, so the callbacks below report
// nothing.
tresult PLUGIN_API Vst3Controller::setComponentHandler(Vst::IComponentHandler* handler)
{
    hostThread.store(std::this_thread::get_id());
    return EditController::setComponentHandler(handler);
}

IPlugView* PLUGIN_API Vst3Controller::createView(FIDString name)
{
    if (instance == nullptr || name == nullptr || std::strcmp(name, Vst::ViewType::kEditor) != 0)
        return nullptr;
    return new Vst3View(*instance, *this);
}

void Vst3Controller::audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value)
{
    if (!HostParameterFeed::isFromHost() && onHostThread() && index >= 0 && index < getParameterCount())
        performEdit(instance->idAt(index), value);
}

void Vst3Controller::audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index)
{
    // Uses the same thread test as the value callback, so a gesture and its edits are reported or
    // dropped together.
    if (onHostThread() && index >= 0 && index < getParameterCount())
        beginEdit(instance->idAt(index));
}

void Vst3Controller::audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index)
{
    if (onHostThread() && index >= 0 && index < getParameterCount())
        endEdit(instance->idAt(index));
}

void Vst3Controller::audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details)
{
    if (details.nonParameterStateChanged && onHostThread())
        setDirty(true);
}
} // namespace morlane
