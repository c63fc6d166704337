#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace morlane
{
// Tells the host that the plug-in's state changed outside its parameters (a
// pattern edit), so that the host marks its project as modified. Edits mark
// it as often as they like; the editor's timer flushes it, so a whole drag is
// announced at most once per tick. Message thread only.
class StateChangeAnnouncer
{
public:
    explicit StateChangeAnnouncer(juce::AudioProcessor& processor);

    StateChangeAnnouncer(const StateChangeAnnouncer&) = delete;
    StateChangeAnnouncer& operator=(const StateChangeAnnouncer&) = delete;

    // Notes that non-parameter state changed; nothing is sent yet.
    void markChanged() noexcept;
    // Sends one announcement to the host if anything was marked since the last flush.
    void flush();

private:
    juce::AudioProcessor& processor;
    std::atomic<bool> pending{false};
};
} // namespace morlane
