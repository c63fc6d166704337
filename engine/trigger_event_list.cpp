/*
 * Turns a block's MIDI buffer into a sorted array of note-ons: each message is filtered by its
 * status byte, then range-checked and inserted by offset.
 */
#include "engine/trigger_event_list.h"

#include <algorithm>

namespace morlane
{
void TriggerEventList::addNoteOn(int offset, int note, int velocity) noexcept
{
    if (velocity <= 0 || note < 0 || note > 127)
        return;
    if (count == kCapacity)
    {
        // The newcomer is the one lost, even if its offset precedes events already held.
        ++dropped;
        return;
    }
    const TriggerEvent event{std::max(offset, 0), static_cast<std::uint8_t>(note),
                             static_cast<std::uint8_t>(std::min(velocity, 127))};
    // Hosts give events in order; one that comes early is moved back to its place.
    int at = count;
    // Strictly greater, so ties keep arrival order: 32 arriving after 0, 64, 64 shifts both 64s
    // and lands at index 1.
    while (at > 0 && events[static_cast<size_t>(at - 1)].offset > event.offset)
    {
        events[static_cast<size_t>(at)] = events[static_cast<size_t>(at - 1)];
        --at;
    }
    events[static_cast<size_t>(at)] = event;
    ++count;
}

void TriggerEventList::addMidiMessage(int offset, const std::uint8_t* data, int size) noexcept
{
    // The size test comes before any byte is read; the mask ignores the channel, so 0x93 passes as
    // 0x90.
    if (data == nullptr || size < 3 || (data[0] & 0xf0) != 0x90)
        return;
    addNoteOn(offset, data[1] & 0x7f, data[2] & 0x7f);
}

void TriggerEventList::take(const juce::MidiBuffer& midi) noexcept
{
    for (const auto metadata : midi)
        addMidiMessage(metadata.samplePosition, metadata.data, metadata.numBytes);
}
} // namespace morlane
