/*
 * Host values arrive in two steps. The audio thread stores a value at once and marks it pending;
 * flush later clears the mark and calls the listeners, with a thread-local flag raised to say the
 * change is the host's.
 */
#include "plugin/shell/host_parameter_feed.h"

namespace morlane
{
namespace
{
thread_local bool changesAreTheHosts = false;
} // namespace

HostParameterFeed::HostParameterFeed(juce::AudioProcessorValueTreeState& tree)
{
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        parameters[i] = tree.getParameter(kParameterTable[i].id);
        values[i] = tree.getRawParameterValue(kParameterTable[i].id);
    }
}

void HostParameterFeed::setFromAudioThread(int index, float normalised) noexcept
{
    auto& changed = parameter(index);
    changed.setValue(normalised);
    // What the parameter tree's listener would store, which the engine reads.
    values[static_cast<size_t>(index)]->store(changed.convertFrom0to1(changed.getValue()));
    taken(index);
}

void HostParameterFeed::flush()
{
    const ScopedFromHost fromHost;
    // The mark is cleared before the value is read, so a value arriving meanwhile is told again
    // next time. Several values between two flushes are told once, as the latest.
    for (size_t i = 0; i < parameters.size(); ++i)
        if (pending[i].exchange(false, std::memory_order_acquire))
            parameters[i]->sendValueChangedMessageToListeners(parameters[i]->getValue());
}

bool HostParameterFeed::isFromHost() noexcept
{
    return changesAreTheHosts;
}

HostParameterFeed::ScopedFromHost::ScopedFromHost() noexcept : outer(changesAreTheHosts)
{
    changesAreTheHosts = true;
}

HostParameterFeed::ScopedFromHost::~ScopedFromHost()
{
    changesAreTheHosts = outer;
}
} // namespace morlane
