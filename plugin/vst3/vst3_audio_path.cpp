#include "plugin/vst3/vst3_audio_path.h"

#include <algorithm>
#include <cmath>

namespace morlane
{
namespace
{
using namespace Steinberg;

bool overlaps(const float* a, const float* b, int n) noexcept
{
    return a < b + n && b < a + n;
}

// The host's bus `b` as sent, when it carries exactly `channels` channels, every one there.
float* const* sentChannels(const Vst::AudioBusBuffers* buses, int32 count, int b, int channels) noexcept
{
    if (buses == nullptr || b >= count || buses[b].numChannels != channels || buses[b].channelBuffers32 == nullptr)
        return nullptr;
    for (int c = 0; c < channels; ++c)
        if (buses[b].channelBuffers32[c] == nullptr)
            return nullptr;
    return buses[b].channelBuffers32;
}
} // namespace

Vst3AudioPath::Vst3AudioPath(Vst3Instance& owner) : instance(owner), processor(owner.processor())
{
    processor.setPlayHead(&playHead);
    prepare(maxBlock);
}

Vst3AudioPath::~Vst3AudioPath()
{
    processor.setPlayHead(nullptr);
}

void Vst3AudioPath::setHostActive(bool input, int bus, bool active) noexcept
{
    if (bus >= 0 && bus < kMaxBuses)
        (input ? inputs : outputs)[static_cast<size_t>(bus)].hostActive.store(active);
}

bool Vst3AudioPath::isHostActive(bool input, int bus) const noexcept
{
    return bus >= 0 && bus < kMaxBuses && (input ? inputs : outputs)[static_cast<size_t>(bus)].hostActive.load();
}

void Vst3AudioPath::prepare(int maxSamples)
{
    const auto layOut = [this](bool input, std::array<Bus, kMaxBuses>& buses)
    {
        const int count = std::min(processor.getBusCount(input), kMaxBuses);
        int first = 0;
        for (int b = 0; b < count; ++b)
        {
            const auto* bus = processor.getBus(input, b);
            auto& entry = buses[static_cast<size_t>(b)];
            entry.channels = bus->isEnabled() ? std::min(bus->getNumberOfChannels(), kMaxChannels - first) : 0;
            entry.firstChannel = first;
            first += entry.channels;
        }
        return std::pair{count, first};
    };
    const auto [ins, inChannels] = layOut(true, inputs);
    const auto [outs, outChannels] = layOut(false, outputs);
    inputCount = ins;
    outputCount = outs;
    bufferChannels = std::max(inChannels, outChannels);
    maxBlock = std::max(maxSamples, 1);
    scratch.setSize(std::max(bufferChannels, 1), maxBlock);
}

tresult Vst3AudioPath::process(Vst::ProcessData& data) noexcept
{
    if (data.numSamples < 0)
        return kInvalidArgument;
    instance.playing.store(data.processContext != nullptr &&
                               (data.processContext->state & Vst::ProcessContext::kPlaying) != 0,
                           std::memory_order_relaxed);
    if (data.inputParameterChanges != nullptr)
        applyChanges(*data.inputParameterChanges);
    if (data.numSamples == 0)
        return kResultOk;
    if ((data.inputs != nullptr && data.numInputs > inputCount) ||
        (data.outputs != nullptr && data.numOutputs > outputCount) || data.symbolicSampleSize != Vst::kSample32)
    {
        silence(data, 0, data.numSamples);
        return kResultFalse;
    }
    processor.setNonRealtime(data.processMode == Vst::kOffline);
    for (int offset = 0; offset < data.numSamples; offset += maxBlock)
    {
        playHead.setContext(data.processContext, offset);
        processPiece(data, offset, std::min(maxBlock, data.numSamples - offset));
    }
    return kResultOk;
}

void Vst3AudioPath::applyChanges(Vst::IParameterChanges& changes) noexcept
{
    for (int32 i = 0, count = changes.getParameterCount(); i < count; ++i)
    {
        auto* queue = changes.getParameterData(i);
        int32 offset = 0;
        Vst::ParamValue last = 0.0;
        if (queue == nullptr || queue->getPoint(queue->getPointCount() - 1, offset, last) != kResultTrue ||
            !std::isfinite(last))
            continue;
        // Only the queue's last value counts, and only when it differs.
        const int index = instance.indexOf(queue->getParameterId());
        const auto value = static_cast<float>(std::clamp(last, 0.0, 1.0));
        if (index < 0)
            continue;
        if (instance.isBypass(index))
            instance.bypass().setValue(value);
        else if (instance.hostValues().parameter(index).getValue() != value)
            instance.hostValues().setFromAudioThread(index, value);
    }
}

void Vst3AudioPath::processPiece(Vst::ProcessData& data, int offset, int samples) noexcept
{
    const bool inPlace = canProcessInPlace(data, samples + offset);
    for (int k = 0; k < bufferChannels; ++k)
        channels[static_cast<size_t>(k)] =
            inPlace ? data.outputs[0].channelBuffers32[k] + offset : scratch.getWritePointer(k);
    if (inPlace)
    {
        for (int c = 0; c < inputs[0].channels; ++c)
            if (const float* in = data.inputs[0].channelBuffers32[c] + offset; in != channels[static_cast<size_t>(c)])
                std::copy(in, in + samples, channels[static_cast<size_t>(c)]);
    }
    else
    {
        readInputs(data, offset, samples);
    }

    juce::AudioBuffer<float> buffer(channels.data(), bufferChannels, samples);
    if (processor.isSuspended())
        buffer.clear();
    else if (instance.isBypassed())
        processor.processBlockBypassed(buffer, midi);
    else
        processor.processBlock(buffer, midi);

    if (!inPlace)
        writeOutputs(data, offset, samples);
}

bool Vst3AudioPath::canProcessInPlace(const Vst::ProcessData& data, int n) const noexcept
{
    // One bus each way, both as arranged and switched on, the output as wide as the buffer.
    if (inputCount != 1 || outputCount != 1 || inputs[0].channels == 0 || outputs[0].channels != bufferChannels ||
        !inputs[0].hostActive.load(std::memory_order_relaxed) || !outputs[0].hostActive.load(std::memory_order_relaxed))
        return false;
    float* const* in = sentChannels(data.inputs, data.numInputs, 0, inputs[0].channels);
    float* const* out = sentChannels(data.outputs, data.numOutputs, 0, outputs[0].channels);
    if (in == nullptr || out == nullptr)
        return false;
    // Copying an input channel in must not overwrite another one, nor another output.
    for (int k = 0; k < bufferChannels; ++k)
        for (int j = 0; j < bufferChannels; ++j)
            if ((j > k && overlaps(out[k], out[j], n)) ||
                (j < inputs[0].channels && in[j] != out[k] && overlaps(in[j], out[k], n)) ||
                (j < inputs[0].channels && j != k && in[j] == out[k]))
                return false;
    return true;
}

void Vst3AudioPath::readInputs(const Vst::ProcessData& data, int offset, int samples) noexcept
{
    for (int k = 0; k < bufferChannels; ++k)
        std::fill(channels[static_cast<size_t>(k)], channels[static_cast<size_t>(k)] + samples, 0.0f);
    for (int b = 0; b < inputCount; ++b)
    {
        const auto& bus = inputs[static_cast<size_t>(b)];
        float* const* in = sentChannels(data.inputs, data.numInputs, b, bus.channels);
        if (in == nullptr || bus.channels == 0 || !bus.hostActive.load(std::memory_order_relaxed))
            continue;
        for (int c = 0; c < bus.channels; ++c)
            std::copy(in[c] + offset, in[c] + offset + samples, channels[static_cast<size_t>(bus.firstChannel + c)]);
    }
}

void Vst3AudioPath::writeOutputs(Vst::ProcessData& data, int offset, int samples) noexcept
{
    for (int b = 0; data.outputs != nullptr && b < std::min(outputCount, static_cast<int>(data.numOutputs)); ++b)
    {
        const auto& bus = outputs[static_cast<size_t>(b)];
        if (!bus.hostActive.load(std::memory_order_relaxed))
            continue;
        auto& host = data.outputs[b];
        float* const* out = sentChannels(data.outputs, data.numOutputs, b, bus.channels);
        for (int c = 0; c < host.numChannels && host.channelBuffers32 != nullptr; ++c)
            if (float* channel = host.channelBuffers32[c]; channel != nullptr)
            {
                if (out != nullptr && bus.channels > 0)
                    std::copy(channels[static_cast<size_t>(bus.firstChannel + c)],
                              channels[static_cast<size_t>(bus.firstChannel + c)] + samples, channel + offset);
                else
                    std::fill(channel + offset, channel + offset + samples, 0.0f);
            }
    }
}

void Vst3AudioPath::silence(Vst::ProcessData& data, int offset, int samples) noexcept
{
    for (int32 b = 0; data.outputs != nullptr && b < data.numOutputs; ++b)
        for (int32 c = 0; data.outputs[b].channelBuffers32 != nullptr && c < data.outputs[b].numChannels; ++c)
            if (float* channel = data.outputs[b].channelBuffers32[c])
                std::fill(channel + offset, channel + offset + samples, 0.0f);
}
} // namespace morlane
