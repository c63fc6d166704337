/*
 * Folds repeated marks into one host notification: flush reads and clears the flag in a single
 * exchange, so a mark arriving during the announcement waits for the next flush.
 */
#include "state/state_change_announcer.h"

namespace morlane
{
StateChangeAnnouncer::StateChangeAnnouncer(juce::AudioProcessor& owner) : processor(owner) {}

void StateChangeAnnouncer::markChanged() noexcept
{
    pending.store(true);
}

void StateChangeAnnouncer::flush()
{
    if (pending.exchange(false))
        processor.updateHostDisplay(juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged(true));
}
} // namespace morlane
