/*
 * Lines the host's separate buses up as one flat row of channel pointers for the processor, and
 * brings the result back. update records the processor's layout, and prepare sizes the scratch
 * from that record, so it comes second. For each block begin fills the pointers, either from the
 * host's output buffers or from scratch, and returns how many there are; finish then copies
 * scratch out. finish relies on what begin stored about the block, so the two must be called as a
 * pair with the same data.
 */
#include "plugin/vst3/vst3_bus_mapping.h"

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
    if (buses == nullptr || count <= 0)
        return 0;
    int n = 0;
    // A bus with no list and no channels is let through, as there is nothing to read from it.
    // Everything from the first unusable bus on is dropped: of three buses whose second has 2
    // channels and no list, only one is kept.
    while (n < count && !(buses[n].channelBuffers32 == nullptr && buses[n].numChannels > 0))
        ++n;
    return n;
}

bool overlaps(const float* a, const float* b, int n) noexcept
{
    return a < b + n && b < a + n;
}
} // namespace

// The width taken in the flat row now: buses the processor has disabled take no room, while buses
// the host has switched off still do.
int Vst3BusMapping::Direction::usedChannels() const noexcept
{
    int total = 0;
    for (int b = 0, n = count.load(std::memory_order_relaxed); b < n; ++b)
        if (buses[static_cast<size_t>(b)].clientActive.load(std::memory_order_relaxed))
            total += buses[static_cast<size_t>(b)].channels.load(std::memory_order_relaxed);
    return total;
}

// Disabled buses count too, so prepare can make scratch wide enough for a bus that is enabled
// later.
int Vst3BusMapping::Direction::allChannels() const noexcept
{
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
        ok = ok && count <= kMaxBuses;
        const int kept = std::min(count, kMaxBuses);
        for (int b = 0; b < kept; ++b)
        {
            const auto* bus = processor.getBus(isInput, b);
            // A disabled bus keeps the width it had when last enabled; whether it is on now is
            // held apart in clientActive. layoutValid compares the host's channel count with this
            // width.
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
    // Both directions share the row, so the wider one must fit: 4 input and 2 output channels need
    // 4.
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
    const int channelCount = std::min(std::max(inputs.allChannels(), outputs.allChannels()), kMaxChannels);
    // With the three flags false, old samples are not kept and new ones are not cleared. Resizing
    // may allocate, so this does not belong on the audio thread.
    scratch.setSize(channelCount, std::max(maxSamples, 1), false, false, false);
}

// Expects vstBuses from sentBuses, which guarantees a channel list wherever there are channels;
// the loop reads it without a check of its own. A bus the host switched off may carry anything.
bool Vst3BusMapping::layoutValid(const AudioBusBuffers* host, int vstBuses, const Direction& map) noexcept
{
    const int count = map.count.load(std::memory_order_relaxed);
    if (vstBuses > count)
        return false;
    for (int b = 0; b < vstBuses; ++b)
    {
        const auto& bus = map.buses[static_cast<size_t>(b)];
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

// Members and host buffers are changed only once every check has passed, so after false begin can
// go on as if this had not run.
bool Vst3BusMapping::beginOneBusEachWay(Steinberg::Vst::ProcessData& data, int n) noexcept
{
    // One bus each way, both enabled and sent, the output at least as wide as the
    // input, every channel there: the input goes into the host's output buffers.
    if (inputs.count.load(std::memory_order_relaxed) != 1 || outputs.count.load(std::memory_order_relaxed) != 1 ||
        data.numInputs != 1 || data.numOutputs != 1 || data.inputs == nullptr || data.outputs == nullptr)
        return false;
    const auto& in = inputs.buses[0];
    const auto& out = outputs.buses[0];
    if (!in.clientActive.load(std::memory_order_relaxed) || !in.hostActive.load(std::memory_order_relaxed) ||
        !out.clientActive.load(std::memory_order_relaxed) || !out.hostActive.load(std::memory_order_relaxed))
        return false;
    const int inputChannels = in.channels.load(std::memory_order_relaxed);
    const int outputChannels = out.channels.load(std::memory_order_relaxed);
    float* const* source = data.inputs[0].channelBuffers32;
    float* const* destination = data.outputs[0].channelBuffers32;
    if (inputChannels > outputChannels || outputChannels > kMaxChannels || source == nullptr ||
        destination == nullptr || data.inputs[0].numChannels != inputChannels ||
        data.outputs[0].numChannels != outputChannels)
        return false;
    for (int k = 0; k < outputChannels; ++k)
    {
        if (destination[k] == nullptr)
            return false;
        for (int j = k + 1; j < outputChannels; ++j)
            if (overlaps(destination[k], destination[j], n))
                return false;
    }
    for (int c = 0; c < inputChannels; ++c)
    {
        if (source[c] == nullptr)
            return false;
        // An input may share memory with an output only when it is the same pointer at the same
        // index. With left and right crossed, copying the first channel would overwrite the second
        // before it is read.
        for (int k = 0; k < outputChannels; ++k)
            if (!(k == c && source[c] == destination[k]) && overlaps(source[c], destination[k], n))
                return false;
    }

    direct = true;
    outputsValid = true;
    unmapped = false;
    vstOutputs = 1;
    usedChannels = outputChannels;
    for (int k = 0; k < outputChannels; ++k)
        channelPointers[static_cast<size_t>(k)] = destination[k];
    // Outputs past the last input are not written: with mono in and stereo out, channel 1 still
    // holds what the host left there.
    for (int c = 0; c < inputChannels; ++c)
        if (source[c] != destination[c])
            std::copy(source[c], source[c] + n, destination[c]);
    return true;
}

int Vst3BusMapping::begin(Steinberg::Vst::ProcessData& data) noexcept
{
    const int n = std::max(data.numSamples, 0);
    if (beginOneBusEachWay(data, n))
        return usedChannels;
    const int used = std::max(inputs.usedChannels(), outputs.usedChannels());
    const int vstInputs = sentBuses(data.inputs, data.numInputs);
    vstOutputs = sentBuses(data.outputs, data.numOutputs);
    const bool inputsValid = layoutValid(data.inputs, vstInputs, inputs);
    outputsValid = layoutValid(data.outputs, vstOutputs, outputs);
    const int inputBuses = inputs.count.load(std::memory_order_relaxed);

    // The host's first output bus can be the buffer when it is the only output
    // bus and carries every channel of the buffer, none overlapping another,
    // nor an input channel that is copied in overlapping any it is not.
    const auto& firstOutput = outputs.buses[0];
    // The width must match exactly: with a stereo main input and a stereo sidechain the row has 4
    // channels, so a stereo output cannot hold it and scratch is used.
    direct = outputsValid && outputs.count.load(std::memory_order_relaxed) == 1 && vstOutputs >= 1 &&
             firstOutput.clientActive.load(std::memory_order_relaxed) &&
             firstOutput.hostActive.load(std::memory_order_relaxed) && data.outputs[0].numChannels == used;
    float* const* out = direct ? data.outputs[0].channelBuffers32 : nullptr;
    for (int a = 0; direct && a < used; ++a)
        for (int b = a + 1; direct && b < used; ++b)
            direct = !overlaps(out[a], out[b], n);
    // Skipped when the inputs are not valid, since nothing is copied from them then. offset is the
    // row index of the bus's first channel, and only an input already at its own place, offset +
    // c, may coincide with an output.
    for (int b = 0, offset = 0; direct && inputsValid && b < inputBuses; ++b)
    {
        const auto& bus = inputs.buses[static_cast<size_t>(b)];
        if (!bus.clientActive.load(std::memory_order_relaxed))
            continue;
        const int size = bus.channels.load(std::memory_order_relaxed);
        if (bus.hostActive.load(std::memory_order_relaxed) && b < vstInputs)
            for (int c = 0; direct && c < size; ++c)
            {
                const float* in = data.inputs[b].channelBuffers32[c];
                for (int k = 0; direct && k < used; ++k)
                    direct = (k == offset + c && out[k] == in) || !overlaps(in, out[k], n);
            }
        // Also moves on for a bus the host switched off or left out, so later buses keep their
        // place: a sidechain after a silent stereo main still starts at 2.
        offset += size;
    }

    // Scratch too small can only follow a host that changed buses or the block
    // size without telling: nothing is processed then.
    unmapped = !direct && (used > scratch.getNumChannels() || n > scratch.getNumSamples());
    // With 0 channels the loops below do nothing, and finish gives the host silence.
    usedChannels = unmapped ? 0 : used;
    for (int k = 0; k < usedChannels; ++k)
        channelPointers[static_cast<size_t>(k)] = direct ? out[k] : scratch.getWritePointer(k);

    for (int b = 0, offset = 0; b < inputBuses && offset < usedChannels; ++b)
    {
        const auto& bus = inputs.buses[static_cast<size_t>(b)];
        if (!bus.clientActive.load(std::memory_order_relaxed))
            continue;
        const int size = bus.channels.load(std::memory_order_relaxed);
        // A layout the host ignores, or a bus it did not send, gives silence.
        const bool sent = inputsValid && bus.hostActive.load(std::memory_order_relaxed) && b < vstInputs;
        for (int c = 0; c < size; ++c)
        {
            float* destination = channelPointers[static_cast<size_t>(offset + c)];
            if (!sent)
                std::fill(destination, destination + n, 0.0f);
            else if (const float* source = data.inputs[b].channelBuffers32[c]; source != destination)
                std::copy(source, source + n, destination);
        }
        offset += size;
    }
    // Silences the row past the input channels too; with valid inputs those channels are not
    // written here.
    if (!inputsValid)
        for (int k = 0; k < usedChannels; ++k)
            std::fill(channelPointers[static_cast<size_t>(k)], channelPointers[static_cast<size_t>(k)] + n, 0.0f);
    return usedChannels;
}

void Vst3BusMapping::finish(Steinberg::Vst::ProcessData& data) noexcept
{
    if (direct)
        return;
    const int n = std::max(data.numSamples, 0);
    // vstOutputs stops before the first bus that has channels but no list, so the lists can be
    // read here even though the layout did not pass; single channels may still be null.
    if (!outputsValid || unmapped)
    {
        // The host ignores the layout asked for: it gets silence.
        for (int b = 0; b < vstOutputs; ++b)
            for (int c = 0; c < data.outputs[b].numChannels; ++c)
                if (float* channel = data.outputs[b].channelBuffers32[c])
                    std::fill(channel, channel + n, 0.0f);
        return;
    }
    const int outputBuses = outputs.count.load(std::memory_order_relaxed);
    for (int b = 0, offset = 0; b < outputBuses; ++b)
    {
        const auto& bus = outputs.buses[static_cast<size_t>(b)];
        const int size = bus.channels.load(std::memory_order_relaxed);
        const bool clientActive = bus.clientActive.load(std::memory_order_relaxed);
        if (bus.hostActive.load(std::memory_order_relaxed) && b < vstOutputs)
            for (int c = 0; c < size; ++c)
            {
                float* destination = data.outputs[b].channelBuffers32[c];
                // A bus the host has on but the processor has disabled gets silence and takes
                // nothing from the row.
                if (clientActive)
                {
                    const float* source = channelPointers[static_cast<size_t>(offset + c)];
                    std::copy(source, source + n, destination);
                }
                else
                {
                    std::fill(destination, destination + n, 0.0f);
                }
            }
        // Disabled buses have no place in the row, so offset stays: with a disabled stereo bus
        // first, the second bus reads from channel 0. A bus the host switched off does have a
        // place, and is stepped over.
        if (clientActive)
            offset += size;
    }
}
} // namespace morlane
