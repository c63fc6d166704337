#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace morlane
{
// A note-on at a sample of the block (offset from the block's first sample).
struct TriggerEvent
{
    int offset = 0;
    std::uint8_t note = 0;     // 0..127
    std::uint8_t velocity = 0; // 1..127
};

// The notes that reach the engine in one block, in the order of their samples, in
// room of fixed size: filled and read on the audio thread without allocating,
// locking or waiting. Only note-ons are kept, from any channel: a note-on of
// velocity 0 is a note-off, and note-offs change nothing the engine does.
class TriggerEventList
{
public:
    static constexpr int kCapacity = 512;

    void clear() noexcept
    {
        count = 0;
        dropped = 0;
    }

    // Keeps the note-on (note 0..127, velocity 0..127; a negative offset counts as 0)
    // after every event at the same or an earlier sample. Once the list is full,
    // further notes are dropped and counted.
    void addNoteOn(int offset, int note, int velocity) noexcept;

    // A MIDI message (status byte first) at the offset: its note-on, if it is one.
    void addMidiMessage(int offset, const std::uint8_t* data, int size) noexcept;

    // Clears the list, then takes the note-ons of the buffer.
    void fill(const juce::MidiBuffer& midi) noexcept
    {
        clear();
        if (!midi.isEmpty())
            take(midi);
    }

    int size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    const TriggerEvent& operator[](int index) const noexcept { return events[static_cast<size_t>(index)]; }
    const TriggerEvent* begin() const noexcept { return events.data(); }
    const TriggerEvent* end() const noexcept { return events.data() + count; }

    // Notes dropped since the last clear because the list was full.
    int getDropped() const noexcept { return dropped; }

private:
    void take(const juce::MidiBuffer& midi) noexcept;

    std::array<TriggerEvent, kCapacity> events{};
    int count = 0;
    int dropped = 0;
};
} // namespace morlane
