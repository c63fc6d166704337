/*
 * Maps the host's separate buses onto the single run of channels a juce::AudioProcessor works on
 * in place, and back again. update() records the processor's buses, setHostActive() the host's
 * switches, and prepare() sizes the scratch buffer from the recorded channel counts, so it belongs
 * after update(). For each block begin() builds the processor's buffer, either on the host's own
 * output channels or on scratch, and finish() delivers the result. The two must be paired on the
 * same ProcessData, because finish() relies on the direct, outputsValid, unmapped and vstOutputs
 * that begin() left behind.
 */
#include "plugin/vst3_bus_mapping.h"

#include <algorithm>

namespace morlane
{
namespace
{
using Steinberg::Vst::AudioBusBuffers;

// The host's buses up to the first one that has channels but no channel list
// (some hosts report more buses than they send).
int sentBuses(const AudioBusBuffers* buses, Steinberg::int32 count) noexcept
{
    // With three buses reported and the second having two channels but no list, the result is 1,
    // even if the third is complete. A bus with zero channels and no list still counts as sent.
    if (buses == nullptr || count <= 0)
        return 0;
    int n = 0;
    while (n < count && !(buses[n].channelBuffers32 == nullptr && buses[n].numChannels > 0))
        ++n;
    return n;
}

bool overlaps(const float* a, const float* b, int n) noexcept
{
    // Compares half-open ranges: for n = 64, b = a + 63 overlaps and b = a + 64 does not. With n =
    // 0 nothing overlaps, not even a pointer with itself.
    return a < b + n && b < a + n;
}
} // namespace

int Vst3BusMapping::Direction::usedChannels() const noexcept
{
    // Buses the processor has disabled take no place in its buffer, so they are left out here and
    // in the offsets of begin() and finish().
    int total = 0;
    for (int b = 0, n = count.load(std::memory_order_relaxed); b < n; ++b)
        if (buses[static_cast<size_t>(b)].clientActive.load(std::memory_order_relaxed))
            total += buses[static_cast<size_t>(b)].channels.load(std::memory_order_relaxed);
    return total;
}

int Vst3BusMapping::Direction::allChannels() const noexcept
{
    // Counts disabled buses too, so scratch sized from this total still has room, up to
    // kMaxChannels, when one of them is enabled later.
    int total = 0;
    for (int b = 0, n = count.load(std::memory_order_relaxed); b < n; ++b)
        total += buses[static_cast<size_t>(b)].channels.load(std::memory_order_relaxed);
    return total;
}

void Vst3BusMapping::update(const juce::AudioProcessor& processor)
{
    bool ok = true;
    for (const bool isInput : {true, false})
    {
        auto& direction = isInput ? inputs : outputs;
        const int count = processor.getBusCount(isInput);
        // Too many buses make the layout unsupported, yet the first kMaxBuses are still recorded
        // so that the indices stay inside the arrays.
        ok = ok && count <= kMaxBuses;
        const int kept = std::min(count, kMaxBuses);
        for (int b = 0; b < kept; ++b)
        {
            const auto* bus = processor.getBus(isInput, b);
            // A disabled bus has an empty current layout. The last enabled one keeps its channel
            // count, which layoutValid() compares with what the host sends.
            const auto layout = bus->getLastEnabledLayout();
            // Mono and stereo channels keep their order between the host and the processor.
            ok = ok && (layout.isDisabled() || layout == juce::AudioChannelSet::mono() ||
                        layout == juce::AudioChannelSet::stereo());
            auto& entry = direction.buses[static_cast<size_t>(b)];
            entry.channels.store(layout.size());
            entry.clientActive.store(bus->isEnabled());
        }
        direction.count.store(kept);
    }
    ok = ok && std::max(inputs.usedChannels(), outputs.usedChannels()) <= kMaxChannels;
    supported.store(ok);
}

void Vst3BusMapping::setHostActive(bool input, int bus, bool active) noexcept
{
    if (bus >= 0 && bus < kMaxBuses)
        (input ? inputs : outputs).buses[static_cast<size_t>(bus)].hostActive.store(active);
}

void Vst3BusMapping::prepare(int maxSamples)
{
    // One buffer serves both directions, so the larger side decides: two stereo inputs and one
    // stereo output need 4 channels, not 6.
    const int channelCount = std::min(std::max(inputs.allChannels(), outputs.allChannels()), kMaxChannels);
    scratch.setSize(channelCount, std::max(maxSamples, 1), false, false, false);
}

bool Vst3BusMapping::layoutValid(const AudioBusBuffers* host, int vstBuses, const Direction& map) noexcept
{
    const int count = map.count.load(std::memory_order_relaxed);
    if (vstBuses > count)
        return false;
    for (int b = 0; b < vstBuses; ++b)
    {
        const auto& bus = map.buses[static_cast<size_t>(b)];
        // What the host passes for a bus it has switched off does not matter, as begin() and
        // finish() do not touch that bus's channels.
        if (!bus.hostActive.load(std::memory_order_relaxed))
            continue;
        if (host[b].numChannels != bus.channels.load(std::memory_order_relaxed))
            return false;
        for (int c = 0; c < host[b].numChannels; ++c)
            if (host[b].channelBuffers32[c] == nullptr)
                return false;
    }
    // The host leaves out only buses it has switched off.
    for (int b = vstBuses; b < count; ++b)
        if (map.buses[static_cast<size_t>(b)].hostActive.load(std::memory_order_relaxed))
            return false;
    return true;
}

juce::AudioBuffer<float> Vst3BusMapping::begin(Steinberg::Vst::ProcessData& data) noexcept
{
    const int n = std::max(data.numSamples, 0);
    // Input arrives and output leaves in the same channels, hence the larger count of the two
    // directions.
    const int used = std::max(inputs.usedChannels(), outputs.usedChannels());
    const int vstInputs = sentBuses(data.inputs, data.numInputs);
    vstOutputs = sentBuses(data.outputs, data.numOutputs);
    const bool inputsValid = layoutValid(data.inputs, vstInputs, inputs);
    outputsValid = layoutValid(data.outputs, vstOutputs, outputs);

    // The host's first output bus can be the buffer when it is the only output
    // bus and carries every channel of the buffer.
    const auto& firstOutput = outputs.buses[0];
    // Stereo in and out gives used = 2, which matches a stereo output bus. A second enabled stereo
    // input raises used to 4, and the block goes through scratch because the host's bus has no
    // room for the extra channels.
    direct = outputsValid && outputs.count.load(std::memory_order_relaxed) == 1 && vstOutputs >= 1 &&
             firstOutput.clientActive.load(std::memory_order_relaxed) &&
             firstOutput.hostActive.load(std::memory_order_relaxed) && data.outputs[0].numChannels == used;
    if (direct)
    {
        float* const* out = data.outputs[0].channelBuffers32;
        // No output channel may overlap another, nor an input channel that is
        // copied in overlap any output channel it is not identical with.
        for (int a = 0; direct && a < used; ++a)
            for (int b = a + 1; direct && b < used; ++b)
                direct = !overlaps(out[a], out[b], n);
        if (direct && inputsValid)
        {
            const int inputBuses = inputs.count.load(std::memory_order_relaxed);
            for (int b = 0, offset = 0; direct && b < inputBuses; ++b)
            {
                const auto& bus = inputs.buses[static_cast<size_t>(b)];
                if (!bus.clientActive.load(std::memory_order_relaxed))
                    continue;
                const int size = bus.channels.load(std::memory_order_relaxed);
                // Inputs that are not sent are cleared rather than read, so they need no overlap
                // check.
                if (bus.hostActive.load(std::memory_order_relaxed) && b < vstInputs)
                    for (int c = 0; direct && c < size; ++c)
                    {
                        const float* in = data.inputs[b].channelBuffers32[c];
                        // Sharing memory is fine only at the channel's own position, where no copy
                        // is needed. If the host passed in[0] == out[1] and in[1] == out[0],
                        // copying channel 0 would overwrite the second input before it was read.
                        for (int k = 0; direct && k < used; ++k)
                            direct = (k == offset + c && out[k] == in) || !overlaps(in, out[k], n);
                    }
                offset += size;
            }
        }
    }

    // Scratch too small can only follow a host that changed buses or the block
    // size without telling: nothing is processed then.
    unmapped = !direct && (used > scratch.getNumChannels() || n > scratch.getNumSamples());
    // A buffer without channels gives the processor nothing to write to; finish() sees unmapped
    // and silences the host's outputs.
    if (unmapped)
        return juce::AudioBuffer<float>(channels.data(), 0, n);

    // The buffer refers to these pointers and owns no samples. In the direct case the processor
    // therefore writes straight into the host's memory.
    for (int k = 0; k < used; ++k)
        channels[static_cast<size_t>(k)] = direct ? data.outputs[0].channelBuffers32[k] : scratch.getWritePointer(k);
    juce::AudioBuffer<float> buffer(channels.data(), used, n);

    if (!inputsValid)
    {
        // The host ignores the layout asked for: the processor hears silence.
        buffer.clear();
        return buffer;
    }
    // Packs the enabled input buses one after another. When the outputs outnumber the inputs, the
    // channels beyond the last input are left as they were, so the processor has to fill them
    // itself.
    const int inputBuses = inputs.count.load(std::memory_order_relaxed);
    for (int b = 0, offset = 0; b < inputBuses; ++b)
    {
        const auto& bus = inputs.buses[static_cast<size_t>(b)];
        if (!bus.clientActive.load(std::memory_order_relaxed))
            continue;
        const int size = bus.channels.load(std::memory_order_relaxed);
        // A bus the processor uses but the host has switched off or not sent keeps its place in
        // the buffer and is heard as silence.
        const bool sent = bus.hostActive.load(std::memory_order_relaxed) && b < vstInputs;
        for (int c = 0; c < size; ++c)
        {
            float* destination = channels[static_cast<size_t>(offset + c)];
            if (!sent)
                juce::FloatVectorOperations::clear(destination, n);
            else if (const float* source = data.inputs[b].channelBuffers32[c]; source != destination)
                juce::FloatVectorOperations::copy(destination, source, n);
        }
        offset += size;
    }
    return buffer;
}

void Vst3BusMapping::finish(Steinberg::Vst::ProcessData& data, const juce::AudioBuffer<float>& buffer) noexcept
{
    // The result is already in the host's output channels.
    if (direct)
        return;
    const int n = std::max(data.numSamples, 0);
    // The layout may have failed its check here, so the loops go by the host's own channel counts
    // and test each pointer.
    if (!outputsValid || unmapped)
    {
        // The host ignores the layout asked for: it gets silence.
        for (int b = 0; b < vstOutputs; ++b)
            for (int c = 0; c < data.outputs[b].numChannels; ++c)
                if (float* channel = data.outputs[b].channelBuffers32[c])
                    juce::FloatVectorOperations::clear(channel, n);
        return;
    }
    const int outputBuses = outputs.count.load(std::memory_order_relaxed);
    for (int b = 0, offset = 0; b < outputBuses; ++b)
    {
        const auto& bus = outputs.buses[static_cast<size_t>(b)];
        const int size = bus.channels.load(std::memory_order_relaxed);
        const bool clientActive = bus.clientActive.load(std::memory_order_relaxed);
        // layoutValid() has confirmed the channel count and pointers of each active bus, so they
        // are used without further tests.
        if (bus.hostActive.load(std::memory_order_relaxed) && b < vstOutputs)
            for (int c = 0; c < size; ++c)
            {
                float* destination = data.outputs[b].channelBuffers32[c];
                if (clientActive)
                    juce::FloatVectorOperations::copy(destination, buffer.getReadPointer(offset + c), n);
                else
                    juce::FloatVectorOperations::clear(destination, n);
            }
        // Advances even when the host has switched the bus off, because the processor still
        // rendered it. If the first of two enabled stereo buses is off at the host, the second is
        // still read from channels 2 and 3.
        if (clientActive)
            offset += size;
    }
}
} // namespace morlane
