#pragma once

#include "engine/parameter_table.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace morlane
{
// The host's values for the plug-in's parameters (those of the parameter table), as a
// plug-in format takes them from its audio call: each value is stored in the parameter
// and where the engine reads it, at once and without calling the parameter's listeners
// (which lock and may allocate). The listeners (the window's attachments, the parameter
// tree) hear of the values when flush() runs, on the message thread or the host's: each
// format's window flushes on every turn of the host's loop, and the state is flushed
// before it is saved.
//
// A value the host set is never the plug-in's own edit: while the listeners of one run
// (in flush(), or inside a ScopedFromHost), isFromHost() is true on that thread, and a
// format does not hand such a change back to the host.
class HostParameterFeed
{
public:
    explicit HostParameterFeed(juce::AudioProcessorValueTreeState& tree);

    juce::RangedAudioParameter& parameter(int index) const noexcept { return *parameters[static_cast<size_t>(index)]; }

    // Audio thread: the host's normalised value (within 0 and 1) for parameter index.
    void setFromAudioThread(int index, float normalised) noexcept;
    // Another thread has stored a host value in parameter index (and where the engine
    // reads it); its listeners hear of it at the next flush.
    void taken(int index) noexcept { pending[static_cast<size_t>(index)].store(true, std::memory_order_release); }
    // Tells the listeners of every value taken since the last flush, as the host's.
    void flush();

    // Whether the change being told on this thread is the host's.
    static bool isFromHost() noexcept;
    // What changes on this thread while one lives is the host's doing.
    class ScopedFromHost
    {
    public:
        ScopedFromHost() noexcept;
        ~ScopedFromHost();
        ScopedFromHost(const ScopedFromHost&) = delete;
        ScopedFromHost& operator=(const ScopedFromHost&) = delete;

    private:
        bool outer;
    };

private:
    std::array<juce::RangedAudioParameter*, kNumParameters> parameters{};
    std::array<std::atomic<float>*, kNumParameters> values{};
    std::array<std::atomic<bool>, kNumParameters> pending{};
};
} // namespace morlane
