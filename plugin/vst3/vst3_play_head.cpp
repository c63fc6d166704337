#include "plugin/vst3/vst3_play_head.h"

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

void Vst3PlayHead::setContext(const ProcessContext* hostContext) noexcept
{
    context = hostContext != nullptr ? *hostContext : ProcessContext{};
}

juce::Optional<juce::AudioPlayHead::PositionInfo> Vst3PlayHead::getPosition() const
{
    PositionInfo info;
    info.setTimeInSamples(std::max<juce::int64>(0, context.projectTimeSamples));
    info.setTimeInSeconds(static_cast<double>(*info.getTimeInSamples()) / context.sampleRate);
    info.setIsRecording(has(context, ProcessContext::kRecording));
    info.setIsPlaying(has(context, ProcessContext::kPlaying));
    info.setIsLooping(has(context, ProcessContext::kCycleActive));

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
    if (has(context, ProcessContext::kSmpteValid))
    {
        const auto rate = juce::AudioPlayHead::FrameRate()
                              .withBaseRate(static_cast<int>(context.frameRate.framesPerSecond))
                              .withDrop((context.frameRate.flags & Steinberg::Vst::FrameRate::kDropRate) != 0)
                              .withPullDown((context.frameRate.flags & Steinberg::Vst::FrameRate::kPullDownRate) != 0);
        info.setFrameRate(rate);
        info.setEditOriginTime(static_cast<double>(context.smpteOffsetSubframes) / (80.0 * rate.getEffectiveRate()));
    }
    if (has(context, ProcessContext::kSystemTimeValid))
        info.setHostTimeNs(static_cast<uint64_t>(context.systemTime));
    return info;
}
} // namespace morlane
