/*
 * Plays the host towards a VST3 plug-in through its raw interfaces: create makes and connects
 * component and controller, start switches processing on, process hands over one block at a time,
 * and the destructor takes everything down. The small classes are the objects a host passes along
 * with such calls: a byte stream for state, queues of parameter changes and a list of events. The
 * plug-in reaches them by plain pointer and cannot keep them alive by reference counting, so they
 * must outlive the call. start relies on a successful create, and process on a successful start.
 */
#include "support/host/raw_plugin.h"

#include <cstring>
#include <initializer_list>

namespace host
{
using namespace Steinberg;

tresult PLUGIN_API MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
    // A negative numBytes counts as 0, and a read past the end is cut to what is left: with 10
    // bytes held and position 8, a request for 4 copies 2. The result is still kResultTrue, so a
    // short read shows only in numBytesRead.
    const auto count = std::min(static_cast<size_t>(std::max(numBytes, 0)), data.getSize() - position);
    std::memcpy(buffer, static_cast<const char*>(data.getData()) + position, count);
    position += count;
    if (numBytesRead != nullptr)
        *numBytesRead = static_cast<int32>(count);
    return kResultTrue;
}

tresult PLUGIN_API MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
    const auto count = static_cast<size_t>(std::max(numBytes, 0));
    // Grows the block only when the write passes its end; after seeking back, a write replaces
    // bytes in place and keeps those behind it.
    if (position + count > data.getSize())
        data.setSize(position + count);
    std::memcpy(static_cast<char*>(data.getData()) + position, buffer, count);
    position += count;
    if (numBytesWritten != nullptr)
        *numBytesWritten = static_cast<int32>(count);
    return kResultTrue;
}

tresult PLUGIN_API MemoryStream::seek(int64 pos, int32 mode, int64* result)
{
    // Only seeks from the start are taken, up to the end at most. This keeps position within the
    // data, which the unsigned subtraction in read depends on.
    if (mode != kIBSeekSet || pos < 0 || static_cast<size_t>(pos) > data.getSize())
        return kInvalidArgument;
    position = static_cast<size_t>(pos);
    if (result != nullptr)
        *result = pos;
    return kResultTrue;
}

tresult PLUGIN_API MemoryStream::tell(int64* pos)
{
    *pos = static_cast<int64>(position);
    return kResultTrue;
}

tresult PLUGIN_API Queue::getPoint(int32 index, int32& offset, Vst::ParamValue& value)
{
    if (index < 0 || index >= getPointCount())
        return kInvalidArgument;
    offset = points[static_cast<size_t>(index)].first;
    value = points[static_cast<size_t>(index)].second;
    return kResultTrue;
}

tresult PLUGIN_API Queue::addPoint(int32 offset, Vst::ParamValue value, int32& index)
{
    // Points stay in the order they were added, not sorted by offset; index tells the caller where
    // the new one sits.
    index = getPointCount();
    points.emplace_back(offset, value);
    return kResultTrue;
}

void ParameterChanges::set(Vst::ParamID id, double value)
{
    // A second call for the same id appends another point at offset 0 rather than replacing the
    // first. When addParameterData has no queue to give, the change is dropped.
    int32 index = 0;
    if (auto* queue = addParameterData(id, index))
        queue->addPoint(0, value, index);
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index)
{
    return index >= 0 && index < getParameterCount() ? &queues[static_cast<size_t>(index)] : nullptr;
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const Vst::ParamID& id, int32& index)
{
    for (size_t i = 0; i < queues.size(); ++i)
        if (queues[i].getParameterId() == id)
        {
            index = static_cast<int32>(i);
            return &queues[i];
        }
    // Callers hold pointers into queues, so the vector must never reallocate. Once the capacity
    // reserved by the constructor is used up, a new id gets nullptr, while ids already present are
    // still found by the loop above.
    if (queues.size() == queues.capacity())
        return nullptr;
    index = getParameterCount();
    return &queues.emplace_back(id);
}

std::string classIdOf(IPluginFactory& factory, const char* category)
{
    for (int32 i = 0; i < factory.countClasses(); ++i)
    {
        PClassInfo info;
        // The ID is raw bytes and may contain zeros, so the string gets an explicit length instead
        // of stopping at the first zero.
        if (factory.getClassInfo(i, &info) == kResultOk && std::strcmp(info.category, category) == 0)
            return std::string(info.cid, sizeof(TUID));
    }
    return {};
}

RawPlugin::~RawPlugin()
{
    // Undoes start in the opposite order, and only the steps whose flags say they succeeded.
    if (processing)
        processor->setProcessing(false);
    if (active)
        component->setActive(false);
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->disconnect(controllerPoint);
        controllerPoint->disconnect(componentPoint);
    }
    // These pointers hold references of their own from query, given back before the component and
    // controller are terminated.
    for (FUnknown* object : std::initializer_list<FUnknown*>{componentPoint, controllerPoint, processor})
        if (object != nullptr)
            object->release();
    if (controller != nullptr)
    {
        controller->terminate();
        controller->release();
    }
    if (component != nullptr)
    {
        component->terminate();
        component->release();
    }
}

bool RawPlugin::create(IPluginFactory& factory)
{
    const auto componentID = classIdOf(factory, kVstAudioEffectClass);
    const auto controllerID = classIdOf(factory, kVstComponentControllerClass);
    if (componentID.empty() || controllerID.empty())
        return false;
    factory.createInstance(componentID.data(), Vst::IComponent::iid, reinterpret_cast<void**>(&component));
    factory.createInstance(controllerID.data(), Vst::IEditController::iid, reinterpret_cast<void**>(&controller));
    // Success is judged by the pointers, not by the results of createInstance. After a failure
    // here or below, whatever was made stays in the members for the destructor to release.
    if (component == nullptr || controller == nullptr)
        return false;
    if (component->initialize(nullptr) != kResultOk || controller->initialize(nullptr) != kResultOk)
        return false;
    processor = query<Vst::IAudioProcessor>(component);
    componentPoint = query<Vst::IConnectionPoint>(component);
    controllerPoint = query<Vst::IConnectionPoint>(controller);
    if (processor == nullptr || componentPoint == nullptr || controllerPoint == nullptr)
        return false;
    return componentPoint->connect(controllerPoint) == kResultOk &&
           controllerPoint->connect(componentPoint) == kResultOk;
}

bool RawPlugin::start(int32 maxSamplesPerBlock, double sampleRate)
{
    component->activateBus(Vst::kAudio, Vst::kInput, 0, true);
    component->activateBus(Vst::kAudio, Vst::kOutput, 0, true);
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, maxSamplesPerBlock, sampleRate};
    if (processor->setupProcessing(setup) != kResultOk)
        return false;
    active = component->setActive(true) == kResultOk;
    // Processing is switched on only if activation succeeded; both flags are kept because the
    // destructor reads them.
    processing = active && processor->setProcessing(true) == kResultOk;
    return processing;
}

Vst::ParamID RawPlugin::parameterID(const juce::String& title) const
{
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info{};
        controller->getParameterInfo(i, info);
        // VST3 titles are UTF-16, hence the conversion before comparing. The match is exact, and
        // the first parameter with the title wins.
        if (juce::String(juce::CharPointer_UTF16(
                reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(info.title))) == title)
            return info.id;
    }
    return Vst::kNoParamId;
}

bool RawPlugin::setState(const juce::MemoryBlock& chunk)
{
    MemoryStream stream(chunk);
    return component->setState(&stream) == kResultOk;
}

juce::MemoryBlock RawPlugin::getState()
{
    MemoryStream stream;
    // The result is not checked: a component that writes nothing yields an empty block.
    component->getState(&stream);
    return stream.data;
}

void EventList::note(int32 offset, int16 pitch, float velocity, bool on)
{
    Vst::Event event{};
    event.sampleOffset = offset;
    event.type = on ? Vst::Event::kNoteOnEvent : Vst::Event::kNoteOffEvent;
    // The two initialisers order their fields differently: note on takes channel, pitch, tuning,
    // velocity, length, note ID; note off takes channel, pitch, velocity, note ID, tuning. A note
    // ID of -1 means none is given.
    if (on)
        event.noteOn = {0, pitch, 0.0f, velocity, 0, -1};
    else
        event.noteOff = {0, pitch, velocity, -1, 0.0f};
    addEvent(event);
}

tresult PLUGIN_API EventList::getEvent(int32 index, Vst::Event& event)
{
    if (index < 0 || index >= getEventCount())
        return kInvalidArgument;
    event = events[static_cast<size_t>(index)];
    return kResultOk;
}

tresult PLUGIN_API EventList::addEvent(Vst::Event& event)
{
    // Stored by copy and handed out by copy in getEvent, so the vector may grow past its reserve,
    // unlike the queues of ParameterChanges.
    events.push_back(event);
    return kResultOk;
}

tresult RawPlugin::process(int32 numSamples, float** in, float** out, Vst::ProcessContext* context,
                           Vst::IParameterChanges* changes, int channels, Vst::IEventList* events,
                           Vst::IParameterChanges* outputChanges)
{
    Vst::AudioBusBuffers inputs;
    inputs.numChannels = channels;
    inputs.channelBuffers32 = in;
    Vst::AudioBusBuffers outputs;
    outputs.numChannels = channels;
    outputs.channelBuffers32 = out;
    ParameterChanges ownOutputChanges;

    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.numSamples = numSamples;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputs;
    data.outputs = &outputs;
    data.inputParameterChanges = changes;
    // The plug-in gets a list to write to even when the caller passes none; what lands in the
    // local one is discarded on return.
    data.outputParameterChanges = outputChanges != nullptr ? outputChanges : &ownOutputChanges;
    data.inputEvents = events;
    data.processContext = context;
    return processor->process(data);
}
} // namespace host
