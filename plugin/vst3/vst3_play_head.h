#pragma once

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/vst/ivstprocesscontext.h>
#pragma GCC diagnostic pop

#include <juce_audio_basics/juce_audio_basics.h>

namespace morlane
{
// The host's transport for the processor, taken from the VST3 process context
// of the block being processed and described field by field as the framework's
// VST3 wrapper describes it: a block without a context reads as a context of
// zeros. Audio thread only (the processor asks for the position inside the
// block callback).
class Vst3PlayHead final : public juce::AudioPlayHead
{
public:
    // The context of the next block (copied), or none.
    void setContext(const Steinberg::Vst::ProcessContext* hostContext) noexcept;

    juce::Optional<PositionInfo> getPosition() const override;

private:
    Steinberg::Vst::ProcessContext context{};
};
} // namespace morlane
