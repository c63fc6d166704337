/*
 * Passes a new processor to the next take() on the same thread, which empties the slot; ownership
 * is not tracked here.
 */
#include "plugin/shell/processor_handoff.h"

namespace morlane
{
namespace
{
thread_local MorlaneTemplateAudioProcessor* handed = nullptr;
}

void ProcessorHandoff::hand(MorlaneTemplateAudioProcessor* processor) noexcept
{
    handed = processor;
}

MorlaneTemplateAudioProcessor* ProcessorHandoff::take() noexcept
{
    auto* processor = handed;
    handed = nullptr;
    return processor;
}
} // namespace morlane
