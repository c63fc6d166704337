/*
 * Keeps a private copy of the host's process context and answers the processor's position queries
 * from it. setContext must run before the piece of audio it describes; for a piece that starts
 * inside a block it also calls advance, which moves the copied positions on by that many samples.
 * getPosition then translates the fields, guided by the validity flags in state.
 */
#include "plugin/vst3/vst3_play_head.h"

#include <cmath>

namespace morlane
{
namespace
{
using Steinberg::Vst::ProcessContext;

bool has(const ProcessContext& context, Steinberg::uint32 flag) noexcept
{
    return (context.state & flag) != 0;
}
} // namespace

void Vst3PlayHead::setContext(const ProcessContext* hostContext, int samples) noexcept
{
    context = hostContext != nullptr ? *hostContext : ProcessContext{};
    if (samples > 0 && hostContext != nullptr)
        advance(samples);
}

void Vst3PlayHead::advance(int samples) noexcept
{
    const double rate = context.sampleRate;
    // Written as a negation so that a NaN rate is turned away too, before it is used as a divisor.
    if (!(rate > 0.0) || !std::isfinite(rate))
        return;
    const double seconds = static_cast<double>(samples) / rate;
    // Comes before the check for playing because the clock runs on while the transport stands: 480
    // samples at 48000 Hz add 10,000,000 ns.
    if (has(context, ProcessContext::kSystemTimeValid))
        context.systemTime += static_cast<Steinberg::int64>(std::llround(seconds * 1.0e9));
    if (!has(context, ProcessContext::kPlaying))
        return;
    context.projectTimeSamples += samples;
    context.continousTimeSamples += has(context, ProcessContext::kContTimeValid) ? samples : 0;
    if (!has(context, ProcessContext::kProjectTimeMusicValid) || !has(context, ProcessContext::kTempoValid) ||
        !std::isfinite(context.tempo) || context.tempo <= 0.0)
        return;
    // Counted in quarter notes: 0.01 s at 120 BPM adds 0.02.
    context.projectTimeMusic += seconds * context.tempo / 60.0;
    if (has(context, ProcessContext::kBarPositionValid) && has(context, ProcessContext::kTimeSigValid) &&
        context.timeSigNumerator > 0 && context.timeSigDenominator > 0)
    {
        // Also in quarter notes, so a 6/8 bar is 4 * 6 / 8 = 3 long. With the bar start at 3 and
        // the position at 7.5, floor(4.5 / 3) gives one whole bar and the start moves to 6.
        const double barLength = 4.0 * context.timeSigNumerator / context.timeSigDenominator;
        const double bars = std::floor((context.projectTimeMusic - context.barPositionMusic) / barLength);
        if (bars > 0.0 && std::isfinite(bars))
            context.barPositionMusic += bars * barLength;
    }
}

juce::Optional<juce::AudioPlayHead::PositionInfo> Vst3PlayHead::getPosition() const
{
    PositionInfo info;
    // A negative project time is reported as 0, and the seconds below are derived from that
    // clamped value.
    info.setTimeInSamples(std::max<juce::int64>(0, context.projectTimeSamples));
    info.setTimeInSeconds(static_cast<double>(*info.getTimeInSamples()) / context.sampleRate);
    info.setIsRecording(has(context, ProcessContext::kRecording));
    info.setIsPlaying(has(context, ProcessContext::kPlaying));
    info.setIsLooping(has(context, ProcessContext::kCycleActive));
    // From here on a field without its flag stays unset, so the processor can tell an unknown
    // value from a zero.
    if (has(context, ProcessContext::kTempoValid))
        info.setBpm(context.tempo);
    if (has(context, ProcessContext::kTimeSigValid))
        info.setTimeSignature(TimeSignature{context.timeSigNumerator, context.timeSigDenominator});
    if (has(context, ProcessContext::kCycleValid))
        info.setLoopPoints(LoopPoints{context.cycleStartMusic, context.cycleEndMusic});
    if (has(context, ProcessContext::kProjectTimeMusicValid))
        info.setPpqPosition(context.projectTimeMusic);
    if (has(context, ProcessContext::kBarPositionValid))
        info.setPpqPositionOfLastBarStart(context.barPositionMusic);
    if (has(context, ProcessContext::kSystemTimeValid))
        info.setHostTimeNs(static_cast<uint64_t>(context.systemTime));
    return info;
}
} // namespace morlane
