#pragma once

class MorlaneTemplateAudioProcessor;

namespace morlane
{
// The processor the plug-in's entry point created last on the calling thread,
// for the VST3 layer: a format wrapper asks the entry point for its processor
// while it is being created, and the VST3 factory, which created the wrapper
// on the same thread, takes the processor over from here right after.
class ProcessorHandoff
{
public:
    static void hand(MorlaneTemplateAudioProcessor* processor) noexcept;
    // The processor handed over on this thread since the last take, or null.
    static MorlaneTemplateAudioProcessor* take() noexcept;
};
} // namespace morlane
