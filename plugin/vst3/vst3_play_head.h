#pragma once

#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <juce_audio_basics/juce_audio_basics.h>

namespace morlane
{
// The host's transport for the processor, taken from the VST3 process context of the
// block being processed and described field by field as 3.0.1 described it (but for the
// SMPTE time, which nothing reads): a block without a context reads as a context of
// zeros. Audio thread only (the processor asks for the position in its block callback).
class Vst3PlayHead final : public juce::AudioPlayHead
{
public:
    // The context of the next piece of a block (copied), `samples` after the block's
    // start, as a host would describe a block starting there: transport positions move
    // only while playing, the system time always does.
    void setContext(const Steinberg::Vst::ProcessContext* hostContext, int samples = 0) noexcept;

    juce::Optional<PositionInfo> getPosition() const override;

private:
    void advance(int samples) noexcept;

    Steinberg::Vst::ProcessContext context{};
};
} // namespace morlane
