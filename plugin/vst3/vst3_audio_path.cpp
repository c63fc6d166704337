#include "plugin/vst3/vst3_audio_path.h"

#include "plugin/vst3/vst3_parameter_change_list.h"

namespace morlane
{
using namespace Steinberg;

Vst3AudioPath::Vst3AudioPath(juce::AudioProcessor& processorToRun, juce::AudioProcessorValueTreeState* tree)
    : processor(processorToRun)
{
    const auto& parameters = processor.getParameters();
    parametersSupported = parameters.size() <= kMaxParameters && processor.getBypassParameter() == nullptr &&
                          processor.getNumPrograms() <= 1;
    for (auto* parameter : parameters)
    {
        if (slotCount == kMaxParameters)
            break;
        auto& slot = slots[static_cast<size_t>(slotCount++)];
        slot.id = vst3IDOf(*parameter);
        slot.parameter = parameter;
        slot.ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
        // Without an ID of its own the wrapper numbers a parameter, which this path does not.
        parametersSupported = parametersSupported && slot.ranged != nullptr;
        if (tree != nullptr && slot.ranged != nullptr)
            slot.treeValue = tree->getRawParameterValue(slot.ranged->paramID);
    }
    bypassSlot = slotCount;
    slots[static_cast<size_t>(slotCount++)].id = kBypassID;

    processor.setPlayHead(&playHead);
    updateBuses();
}

Vst3AudioPath::~Vst3AudioPath()
{
    if (processor.getPlayHead() == &playHead)
        processor.setPlayHead(nullptr);
}

Vst::ParamID Vst3AudioPath::vst3IDOf(const juce::AudioProcessorParameter& parameter)
{
    // The hash of the parameter's ID without its top bit, as the framework's
    // wrapper builds it for hosts that refuse negative IDs.
    if (const auto* withID = dynamic_cast<const juce::AudioProcessorParameterWithID*>(&parameter))
        return static_cast<Vst::ParamID>(withID->paramID.hashCode()) & 0x7fffffffu;
    return static_cast<Vst::ParamID>(parameter.getParameterIndex());
}

int Vst3AudioPath::slotOf(Vst::ParamID id) const noexcept
{
    for (int i = 0; i < slotCount; ++i)
        if (slots[static_cast<size_t>(i)].id == id)
            return i;
    return -1;
}

void Vst3AudioPath::applyChanges(Vst::IParameterChanges& changes) noexcept
{
    const int32 count = changes.getParameterCount();
    for (int32 i = 0; i < count; ++i)
    {
        auto* queue = changes.getParameterData(i);
        if (queue == nullptr)
            continue;
        int32 offset = 0;
        Vst::ParamValue last = 0.0;
        if (queue->getPoint(queue->getPointCount() - 1, offset, last) != kResultTrue)
            continue;
        const int index = slotOf(queue->getParameterId());
        if (index < 0)
            continue;
        // Only the queue's last value counts, and only when it differs.
        const auto value = static_cast<float>(last);
        if (index == bypassSlot)
        {
            if (bypassValue.load(std::memory_order_relaxed) == value)
                continue;
            bypassValue.store(value, std::memory_order_relaxed);
            pendingBypass.store(value, std::memory_order_relaxed);
            bypassChanged.store(true, std::memory_order_release);
            continue;
        }
        auto& slot = slots[static_cast<size_t>(index)];
        if (slot.parameter->getValue() == value)
            continue;
        slot.parameter->setValue(value);
        if (slot.treeValue != nullptr)
            slot.treeValue->store(slot.ranged->convertFrom0to1(slot.parameter->getValue()));
    }
}

void Vst3AudioPath::sendOutgoing(Vst::IParameterChanges& changes) noexcept
{
    for (int i = 0; i < slotCount; ++i)
    {
        auto& slot = slots[static_cast<size_t>(i)];
        if (!slot.outgoingPending.load(std::memory_order_acquire))
            continue;
        int32 queueIndex = 0;
        if (auto* queue = changes.addParameterData(slot.id, queueIndex))
        {
            slot.outgoingPending.store(false, std::memory_order_relaxed);
            int32 pointIndex = 0;
            queue->addPoint(0, slot.outgoing.load(std::memory_order_relaxed), pointIndex);
        }
    }
}

void Vst3AudioPath::observe(const Vst::ProcessData& data) noexcept
{
    playHead.setContext(data.processContext);
    playing.store(data.processContext != nullptr && (data.processContext->state & Vst::ProcessContext::kPlaying) != 0,
                  std::memory_order_relaxed);
    if (data.inputParameterChanges == nullptr)
        return;
    // The framework's wrapper applies the changes itself; only the bypass is followed.
    auto& changes = *data.inputParameterChanges;
    for (int32 i = 0, count = changes.getParameterCount(); i < count; ++i)
        if (auto* queue = changes.getParameterData(i); queue != nullptr && queue->getParameterId() == kBypassID)
        {
            int32 offset = 0;
            Vst::ParamValue last = 0.0;
            if (queue->getPoint(queue->getPointCount() - 1, offset, last) == kResultTrue)
                bypassValue.store(static_cast<float>(last), std::memory_order_relaxed);
        }
}

tresult Vst3AudioPath::process(Vst::ProcessData& data) noexcept
{
    playHead.setContext(data.processContext);
    playing.store(data.processContext != nullptr && (data.processContext->state & Vst::ProcessContext::kPlaying) != 0,
                  std::memory_order_relaxed);
    if (data.inputParameterChanges != nullptr)
        applyChanges(*data.inputParameterChanges);

    // No samples and no buses: the host only hands over parameter changes.
    if (data.numSamples != 0 || data.numInputs != 0 || data.numOutputs != 0)
    {
        const int channels = buses.begin(data);
        juce::AudioBuffer<float> buffer(buses.channels(), channels, std::max(data.numSamples, 0));
        processor.setNonRealtime(data.processMode == Vst::kOffline);
        midi.clear();
        if (processor.isSuspended())
            buffer.clear();
        else if (isBypassed())
            processor.processBlockBypassed(buffer, midi);
        else
            processor.processBlock(buffer, midi);
        buses.finish(data);
    }

    if (data.outputParameterChanges != nullptr)
        sendOutgoing(*data.outputParameterChanges);
    return kResultTrue;
}

void Vst3AudioPath::syncFramework(Vst::IAudioProcessor& framework)
{
    Vst3ParameterChangeList incoming;
    if (bypassChanged.exchange(false, std::memory_order_acquire))
        incoming.set(kBypassID, pendingBypass.load(std::memory_order_relaxed));

    Vst::ProcessContext context{};
    context.state = playing.load(std::memory_order_relaxed) ? Vst::ProcessContext::kPlaying : 0;
    Vst3ParameterChangeList outgoing;
    Vst::ProcessData flush;
    flush.processMode = processor.isNonRealtime() ? Vst::kOffline : Vst::kRealtime;
    flush.numSamples = 0;
    flush.numInputs = 0;
    flush.numOutputs = 0;
    flush.processContext = &context;
    flush.inputParameterChanges = incoming.getParameterCount() > 0 ? &incoming : nullptr;
    flush.outputParameterChanges = &outgoing;
    framework.process(flush);

    for (int32 i = 0; i < outgoing.getParameterCount(); ++i)
    {
        auto* queue = outgoing.getParameterData(i);
        int32 offset = 0;
        Vst::ParamValue value = 0.0;
        const int index = slotOf(queue->getParameterId());
        if (index < 0 || queue->getPoint(0, offset, value) != kResultTrue)
            continue;
        auto& slot = slots[static_cast<size_t>(index)];
        slot.outgoing.store(static_cast<float>(value), std::memory_order_relaxed);
        slot.outgoingPending.store(true, std::memory_order_release);
    }
}
} // namespace morlane
