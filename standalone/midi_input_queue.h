#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace morlane
{
// Carries the messages of the enabled MIDI inputs to the audio callback, which
// places them in its next block at the sample matching the time each arrived.
//
// The framework's device manager calls handleIncomingMidiMessage on its MIDI
// thread, one message at a time (its callback lock keeps the inputs from calling
// at once), so the room below has one writer and one reader and needs no lock:
// a fixed ring of short messages with their arrival times. The framework's
// MidiMessageCollector, which does the same job, takes a lock on both threads
// and grows its buffer as messages come, so it is not used here. Messages longer
// than three bytes (system exclusive) are left out: nothing the plug-in does reads
// them. When the ring is full (the callback has not run for a long while), new
// messages are dropped and counted.
class MidiInputQueue final : public juce::MidiInputCallback
{
public:
    static constexpr int kCapacity = 1024;

    // MIDI thread: the message at its time stamp (seconds on the framework's
    // millisecond counter, as MIDI inputs stamp them).
    void handleIncomingMidiMessage(juce::MidiInput* source, const juce::MidiMessage& message) override;
    void push(const juce::MidiMessage& message) noexcept;

    // Audio thread: moves into `midi` every message that arrived before windowEnd
    // (seconds on the same counter), each at the offset (windowEnd - n / rate is
    // offset 0) of its arrival, within 0 .. n - 1, in the order they came; at most
    // maxMessages, the rest waits for the next call. Allocates nothing while midi
    // has room (MidiBuffer::ensureSize).
    void popInto(juce::MidiBuffer& midi, double windowEnd, int n, double rate, int maxMessages) noexcept;

    // The reader's side (the audio thread, or the message thread while no callback
    // runs): forgets what is waiting, such as notes played while no device ran.
    void discard() noexcept;

    int getDropped() const noexcept { return dropped.load(std::memory_order_relaxed); }

private:
    struct Message
    {
        double time = 0.0;
        std::array<std::uint8_t, 3> bytes{};
        int size = 0;
    };

    // The framework's FIFO keeps one slot free.
    juce::AbstractFifo fifo{kCapacity + 1};
    std::array<Message, kCapacity + 1> ring{};
    std::atomic<int> dropped{0};
};
} // namespace morlane
