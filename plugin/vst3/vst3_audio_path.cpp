/*
 * Carries one host audio call through the processor, from the host's bus pointers to its output
 * channels. prepare lays the processor's buses side by side in one buffer and must run again when
 * the buses or the block size change, since process works from that layout. process applies
 * parameter changes once, then cuts the block into pieces; for each piece it sets the play head,
 * collects the notes, and lets processPiece choose between the host's output channels and the
 * scratch. These steps share the bus tables, the MIDI buffer and the remembered in-place answer.
 */
#include "plugin/vst3/vst3_audio_path.h"

#include <algorithm>
#include <cmath>

namespace morlane
{
namespace
{
using namespace Steinberg;

using Vst::ProcessContext;

bool has(const ProcessContext& context, uint32 flag) noexcept
{
    return (context.state & flag) != 0;
}

// The ranges are half open, so channels lying back to back do not overlap: with n = 64 and b = a +
// 64, b < a + n is false.
bool overlaps(const float* a, const float* b, int n) noexcept
{
    return a < b + n && b < a + n;
}

// The host's bus `b` as sent, when it carries exactly `channels` channels (whether each
// one is there not looked at).
float* const* sentBus(const Vst::AudioBusBuffers* buses, int32 count, int b, int channels) noexcept
{
    if (buses == nullptr || b >= count || buses[b].numChannels != channels)
        return nullptr;
    return buses[b].channelBuffers32;
}

bool allThere(float* const* channels, int count) noexcept
{
    for (int c = 0; c < count; ++c)
        if (channels[c] == nullptr)
            return false;
    return true;
}

// The host's bus `b` as sent, when it carries exactly `channels` channels, every one there.
float* const* sentChannels(const Vst::AudioBusBuffers* buses, int32 count, int b, int channels) noexcept
{
    float* const* sent = sentBus(buses, count, b, channels);
    return sent != nullptr && allThere(sent, channels) ? sent : nullptr;
}

// Whether copying the input channels into the output channels (of the same index)
// overwrites no other input channel, and no output channel overlaps another.
bool copiesSafely(const float* const* in, int inputChannels, const float* const* out, int channels, int n) noexcept
{
    // Output pairs are compared once each (j > k). An input may share memory with its own output
    // only as the very same pointer. A host with left and right crossed (in[1] == out[0]) is
    // refused, since copying in[0] into out[0] would destroy in[1] before it is read.
    for (int k = 0; k < channels; ++k)
        for (int j = 0; j < channels; ++j)
            if ((j > k && overlaps(out[k], out[j], n)) ||
                (j < inputChannels &&
                 (j == k ? in[j] != out[k] && overlaps(in[j], out[k], n) : overlaps(in[j], out[k], n))))
                return false;
    return true;
}
} // namespace

void Vst3AudioPath::PlayHead::moveOn(const ProcessContext& hostContext, int samples) noexcept
{
    // At this point context still points at the host's own context, so a zero, negative, NaN or
    // infinite rate leaves the piece with the position of the block's start.
    const double rate = hostContext.sampleRate;
    if (!(rate > 0.0) || !std::isfinite(rate))
        return;
    moved = hostContext;
    context = &moved;
    const double seconds = static_cast<double>(samples) / rate;
    // System time is in nanoseconds: 480 samples at 48000 Hz are 0.01 s and add 10,000,000.
    if (has(moved, ProcessContext::kSystemTimeValid))
        moved.systemTime += static_cast<Steinberg::int64>(std::llround(seconds * 1.0e9));
    if (!has(moved, ProcessContext::kPlaying))
        return;
    moved.projectTimeSamples += samples;
    moved.continousTimeSamples += has(moved, ProcessContext::kContTimeValid) ? samples : 0;
    if (!has(moved, ProcessContext::kProjectTimeMusicValid) || !has(moved, ProcessContext::kTempoValid) ||
        !std::isfinite(moved.tempo) || moved.tempo <= 0.0)
        return;
    moved.projectTimeMusic += seconds * moved.tempo / 60.0;
    if (has(moved, ProcessContext::kBarPositionValid) && has(moved, ProcessContext::kTimeSigValid) &&
        moved.timeSigNumerator > 0 && moved.timeSigDenominator > 0)
    {
        // Bar length in quarter notes: 4 for 4/4, 3 for 6/8. With the last bar start at 0 and the
        // position now 9.5 in 4/4, floor(2.375) gives 2 bars and the start moves to 8. A position
        // still inside its bar, or before the bar start, gives 0 or less and changes nothing.
        const double barLength = 4.0 * moved.timeSigNumerator / moved.timeSigDenominator;
        const double bars = std::floor((moved.projectTimeMusic - moved.barPositionMusic) / barLength);
        if (bars > 0.0 && std::isfinite(bars))
            moved.barPositionMusic += bars * barLength;
    }
}

juce::Optional<juce::AudioPlayHead::PositionInfo> Vst3AudioPath::PlayHead::getPosition() const
{
    PositionInfo info;
    info.setTimeInSamples(std::max<juce::int64>(0, context->projectTimeSamples));
    info.setTimeInSeconds(static_cast<double>(*info.getTimeInSamples()) / context->sampleRate);
    info.setIsRecording(has(*context, ProcessContext::kRecording));
    info.setIsPlaying(has(*context, ProcessContext::kPlaying));
    info.setIsLooping(has(*context, ProcessContext::kCycleActive));
    // A field whose flag the host did not set stays empty, so a reader can tell an unknown tempo
    // or position from a real 0.
    if (has(*context, ProcessContext::kTempoValid))
        info.setBpm(context->tempo);
    if (has(*context, ProcessContext::kTimeSigValid))
        info.setTimeSignature(TimeSignature{context->timeSigNumerator, context->timeSigDenominator});
    if (has(*context, ProcessContext::kCycleValid))
        info.setLoopPoints(LoopPoints{context->cycleStartMusic, context->cycleEndMusic});
    if (has(*context, ProcessContext::kProjectTimeMusicValid))
        info.setPpqPosition(context->projectTimeMusic);
    if (has(*context, ProcessContext::kBarPositionValid))
        info.setPpqPositionOfLastBarStart(context->barPositionMusic);
    if (has(*context, ProcessContext::kSystemTimeValid))
        info.setHostTimeNs(static_cast<uint64_t>(context->systemTime));
    return info;
}

void Vst3AudioPath::prepare(int maxSamples)
{
    int channelCount[2] = {};
    for (const bool input : {true, false})
    {
        auto& count = input ? inputCount : outputCount;
        count = std::min(processor.getBusCount(input), kMaxBuses);
        for (int b = 0, first = 0; b < count; ++b)
        {
            auto& bus = (input ? inputs : outputs)[b];
            const auto* processorBus = processor.getBus(input, b);
            // Channels are handed out until kMaxChannels (8) is reached: after 6 are taken, a bus
            // of 4 gets 2. A disabled bus gets 0, and the next one starts at the same place.
            bus.channels =
                processorBus->isEnabled() ? std::min(processorBus->getNumberOfChannels(), kMaxChannels - first) : 0;
            bus.firstChannel = first;
            channelCount[input ? 0 : 1] = first += bus.channels;
        }
    }
    // Inputs and outputs share the buffer, so the wider direction decides: stereo in with a stereo
    // sidechain and stereo out needs 4 channels.
    bufferChannels = std::max(channelCount[0], channelCount[1]);
    // process steps through the block by maxBlock, so 0 would make its loop endless.
    maxBlock = std::max(maxSamples, 1);
    scratch.setSize(std::max(bufferChannels, 1), maxBlock);
    for (int k = 0; k < bufferChannels; ++k)
        channels[k] = scratch.getWritePointer(k);
    // Reserves the room here so that adding notes in readEvents need not allocate on the audio
    // thread.
    midi.ensureSize(MorlaneTemplateAudioProcessor::kMidiBufferBytes);
    // Forgets the in-place answer, which was worked out for the former layout; no piece has -1
    // samples, so the next one is checked afresh.
    checked.samples = -1;
}

tresult Vst3AudioPath::process(Vst::ProcessData& data) noexcept
{
    if (data.numSamples < 0)
        return kInvalidArgument;
    // The flag and the parameter changes are handled before the empty-block return, because a host
    // may call with 0 samples just to pass on parameter values.
    instance.playing.store(data.processContext != nullptr && has(*data.processContext, ProcessContext::kPlaying),
                           std::memory_order_relaxed);
    if (data.inputParameterChanges != nullptr)
        applyChanges(*data.inputParameterChanges);
    if (data.numSamples == 0)
        return kResultOk;
    if ((data.inputs != nullptr && data.numInputs > inputCount) ||
        (data.outputs != nullptr && data.numOutputs > outputCount) || data.symbolicSampleSize != Vst::kSample32)
    {
        writeOutputs(data, 0, data.numSamples, true);
        return kResultFalse;
    }
    // Told only when it changes (a virtual call, in every block otherwise).
    if (const bool offline = data.processMode == Vst::kOffline; processor.isNonRealtime() != offline)
        processor.setNonRealtime(offline);
    // With maxBlock 512 a block of 1200 gives pieces of 512, 512 and 176 samples at offsets 0, 512
    // and 1024.
    for (int offset = 0; offset < data.numSamples; offset += maxBlock)
    {
        const int samples = std::min(maxBlock, data.numSamples - offset);
        playHead.setContext(data.processContext, offset);
        midi.clear();
        if (data.inputEvents != nullptr && data.inputEvents->getEventCount() > 0)
            readEvents(data, offset, samples);
        processPiece(data, offset, samples);
    }
    playHead.setContext(nullptr, 0); // the host's context is gone once the call returns
    return kResultOk;
}

void Vst3AudioPath::readEvents(Vst::ProcessData& data, int offset, int samples) noexcept
{
    if (!eventsActive.load(std::memory_order_relaxed))
        return;
    const int last = data.numSamples - 1;
    int kept = 0;
    // Each piece goes through the block's entire event list and picks out its own notes. With
    // pieces of 512, a note at 700 is passed over by the first and lands at 188 in the second.
    for (int32 i = 0, count = data.inputEvents->getEventCount(); i < count; ++i)
    {
        Vst::Event event{};
        if (data.inputEvents->getEvent(i, event) != kResultOk || event.busIndex != 0)
            continue;
        const int at = std::clamp(event.sampleOffset, 0, last);
        // Once the piece holds its limit, its further notes are dropped, not moved to the next
        // piece.
        if (at < offset || at >= offset + samples || kept == MorlaneTemplateAudioProcessor::kMaxMidiEventsPerBlock)
            continue;
        juce::uint8 message[3];
        if (event.type == Vst::Event::kNoteOnEvent)
        {
            // A note-on of the lowest velocity above 0 stays a note-on (0 is a note-off).
            const float velocity = std::clamp(event.noteOn.velocity, 0.0f, 1.0f);
            message[0] = static_cast<juce::uint8>(0x90 | (event.noteOn.channel & 0x0f));
            message[1] = static_cast<juce::uint8>(event.noteOn.pitch & 0x7f);
            message[2] =
                static_cast<juce::uint8>(velocity > 0.0f ? std::max(1, juce::roundToInt(velocity * 127.0f)) : 0);
        }
        else if (event.type == Vst::Event::kNoteOffEvent)
        {
            message[0] = static_cast<juce::uint8>(0x80 | (event.noteOff.channel & 0x0f));
            message[1] = static_cast<juce::uint8>(event.noteOff.pitch & 0x7f);
            message[2] =
                static_cast<juce::uint8>(juce::roundToInt(std::clamp(event.noteOff.velocity, 0.0f, 1.0f) * 127.0f));
        }
        else
            continue;
        midi.addEvent(message, 3, at - offset);
        ++kept;
    }
}

void Vst3AudioPath::followPattern(Vst::ProcessData& data, int offset) noexcept
{
    const auto& report = processor.lastBlockReport();
    auto& feed = instance.hostValues();
    // The report counts patterns from 0 and the parameter from 1, so pattern 0 is sent as 1 before
    // being scaled to the 0 to 1 range.
    const float value = feed.parameter(kPatternNumberIndex).convertTo0to1(static_cast<float>(report.chosenPattern + 1));
    feed.setFromAudioThread(kPatternNumberIndex, value);
    // chosenAt counts from the start of the piece, the host from the start of the block: 10 in a
    // piece at offset 512 is reported at 522. Without a queue from the host, the host values above
    // are still set.
    int32 queueIndex = 0, pointIndex = 0;
    if (data.outputParameterChanges != nullptr)
        if (auto* queue = data.outputParameterChanges->addParameterData(instance.idAt(kPatternNumberIndex), queueIndex))
            queue->addPoint(offset + report.chosenAt, value, pointIndex);
}

void Vst3AudioPath::applyChanges(Vst::IParameterChanges& changes) noexcept
{
    for (int32 i = 0, count = changes.getParameterCount(); i < count; ++i)
    {
        auto* queue = changes.getParameterData(i);
        // The point's offset is read but not used: the value holds from the start of the block.
        int32 offset = 0;
        Vst::ParamValue last = 0.0;
        if (queue == nullptr || queue->getPoint(queue->getPointCount() - 1, offset, last) != kResultTrue ||
            !std::isfinite(last))
            continue;
        // Only the queue's last value counts, and only when it differs.
        const int index = instance.indexOf(queue->getParameterId());
        // Narrowed to float before the comparison, so the host's extra double digits do not make a
        // repeated value look new. A negative index is passed over.
        const auto value = static_cast<float>(std::clamp(last, 0.0, 1.0));
        if (index >= 0 && instance.isBypass(index))
            instance.bypass().setValue(value);
        else if (index >= 0 && instance.hostValues().parameter(index).getValue() != value)
            instance.hostValues().setFromAudioThread(index, value);
    }
}

void Vst3AudioPath::processPiece(Vst::ProcessData& data, int offset, int samples) noexcept
{
    // The host's channel pointers are those of the block's start, so the range checked runs from
    // there to the end of this piece: for pieces of 512 in a block of 1200 it is 512, 1024, then
    // 1200.
    const bool inPlace = canProcessInPlace(data, samples + offset);
    if (inPlace)
    {
        // The host's output channels are the buffer, the input copied there unless it is there.
        float* const* out = data.outputs[0].channelBuffers32;
        for (int c = 0; c < inputs[0].channels; ++c)
            if (const float* in = data.inputs[0].channelBuffers32[c] + offset; in != out[c] + offset)
                std::copy(in, in + samples, out[c] + offset);
        buffer.setDataToReferTo(out, bufferChannels, offset, samples);
    }
    else
    {
        readInputs(data, offset, samples);
        buffer.setDataToReferTo(channels, bufferChannels, samples);
    }
    if (processor.isSuspended())
        buffer.clear();
    else if (instance.isBypassed())
        processor.processBlockBypassed(buffer, midi);
    else
    {
        // The report is read only on this path, where processBlock has just run; a negative
        // chosenPattern means that no pattern was chosen in the piece.
        processor.processBlock(buffer, midi);
        if (processor.lastBlockReport().chosenPattern >= 0)
            followPattern(data, offset);
    }

    if (!inPlace)
        writeOutputs(data, offset, samples);
}

bool Vst3AudioPath::canProcessInPlace(const Vst::ProcessData& data, int n) noexcept
{
    // The main bus each way, both as arranged and switched on, the output as wide as the
    // buffer, and no other bus in the buffer (a sidechain switched off takes no channels).
    if (inputCount < 1 || outputCount != 1 || inputs[0].channels == 0 || outputs[0].channels != bufferChannels ||
        !inputs[0].hostActive.load(std::memory_order_relaxed) || !outputs[0].hostActive.load(std::memory_order_relaxed))
        return false;
    for (int b = 1; b < inputCount; ++b)
        if (inputs[b].channels > 0)
            return false;
    float* const* in = sentBus(data.inputs, data.numInputs, 0, inputs[0].channels);
    float* const* out = sentBus(data.outputs, data.numOutputs, 0, outputs[0].channels);
    if (in == nullptr || out == nullptr)
        return false;
    // Hosts mostly send the same channels block after block: whether each is there, and
    // whether copying an input channel in overwrites another one, or another output, is
    // looked at again only when they change (the channels kept were all there).
    bool same = n == checked.samples;
    for (int k = 0; same && k < bufferChannels; ++k)
        same = out[k] == checked.out[k] && (k >= inputs[0].channels || in[k] == checked.in[k]);
    if (same)
        return checked.inPlace;
    // Returns without touching the remembered answer, so a set with a missing channel is never
    // stored and cannot match later.
    if (!allThere(in, inputs[0].channels) || !allThere(out, outputs[0].channels))
        return false;
    checked.samples = n;
    for (int k = 0; k < bufferChannels; ++k)
    {
        checked.out[k] = out[k];
        checked.in[k] = k < inputs[0].channels ? in[k] : nullptr;
    }
    checked.inPlace = copiesSafely(in, inputs[0].channels, out, bufferChannels, n);
    return checked.inPlace;
}

void Vst3AudioPath::readInputs(const Vst::ProcessData& data, int offset, int samples) noexcept
{
    // Clearing first gives silence to whatever the loop below does not fill: buses switched off or
    // sent wrongly, and channels past the last input.
    for (int k = 0; k < bufferChannels; ++k)
        std::fill(channels[k], channels[k] + samples, 0.0f);
    for (int b = 0; b < inputCount; ++b)
    {
        const auto& bus = inputs[b];
        float* const* in = sentChannels(data.inputs, data.numInputs, b, bus.channels);
        // The host's samples are read at the offset while the scratch is filled from 0, since it
        // holds one piece only.
        for (int c = 0; in != nullptr && bus.hostActive.load(std::memory_order_relaxed) && c < bus.channels; ++c)
            std::copy(in[c] + offset, in[c] + offset + samples, channels[bus.firstChannel + c]);
    }
}

void Vst3AudioPath::writeOutputs(Vst::ProcessData& data, int offset, int samples, bool silent) noexcept
{
    // Walks the host's buses, not the processor's, so a bus without an entry is silenced too.
    for (int b = 0; data.outputs != nullptr && b < data.numOutputs; ++b)
    {
        // An output bus the host switched off is left as it is; one it broke gets silence.
        const Bus* bus = b < outputCount ? &outputs[b] : nullptr;
        if (bus != nullptr && !silent && !bus->hostActive.load(std::memory_order_relaxed))
            continue;
        auto& host = data.outputs[b];
        // A single missing channel makes the entire bus silent: with a null right channel, the
        // left one gets zeros. A bus the processor has disabled has 0 channels and is silent too.
        const bool sound = bus != nullptr && !silent && bus->channels > 0 &&
                           sentChannels(data.outputs, data.numOutputs, b, bus->channels) != nullptr;
        for (int c = 0; host.channelBuffers32 != nullptr && c < host.numChannels; ++c)
            if (float* out = host.channelBuffers32[c]; out != nullptr && sound)
                std::copy(channels[bus->firstChannel + c], channels[bus->firstChannel + c] + samples, out + offset);
            else if (out != nullptr)
                std::fill(out + offset, out + offset + samples, 0.0f);
    }
}
} // namespace morlane
