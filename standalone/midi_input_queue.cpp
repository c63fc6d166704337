/*
 * Passes short MIDI messages from the MIDI thread to the audio thread through a ring of fixed
 * size. push fills one slot for each message, and popInto takes out those that arrived before the
 * end of the block's window and turns arrival times into sample offsets.
 */
#include "standalone/midi_input_queue.h"

#include <algorithm>
#include <cmath>

namespace morlane
{
void MidiInputQueue::handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& message)
{
    push(message);
}

void MidiInputQueue::push(const juce::MidiMessage& message) noexcept
{
    const int size = message.getRawDataSize();
    if (size <= 0 || size > 3)
        return;
    // The slot is handed to the reader when this scope object is destroyed at the return, after it
    // has been filled.
    const auto scope = fifo.write(1);
    if (scope.blockSize1 + scope.blockSize2 == 0)
    {
        dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    auto& slot = ring[static_cast<size_t>(scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
    slot.time = message.getTimeStamp();
    slot.size = size;
    std::copy_n(message.getRawData(), size, slot.bytes.begin());
}

void MidiInputQueue::popInto(juce::MidiBuffer& midi, double windowEnd, int n, double rate, int maxMessages) noexcept
{
    if (n <= 0)
        return;
    const double windowStart = windowEnd - n / rate;
    int taken = 0;
    const int ready = std::min(fifo.getNumReady(), maxMessages);
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToRead(ready, start1, size1, start2, size2);
    for (int i = 0; i < size1 + size2; ++i)
    {
        const auto& message = ring[static_cast<size_t>(i < size1 ? start1 + i : start2 + i - size1)];
        // Messages are read in order, so this one and those behind it wait for a later block.
        if (message.time >= windowEnd)
            break;
        // With windowEnd 10.0, n 480 and rate 48000 the window starts at 9.99, so a message from
        // 9.995 lands on sample 240. Older ones are clamped to 0.
        const auto offset = static_cast<int>(std::lround((message.time - windowStart) * rate));
        midi.addEvent(message.bytes.data(), message.size, juce::jlimit(0, n - 1, offset));
        ++taken;
    }
    fifo.finishedRead(taken);
}

void MidiInputQueue::discard() noexcept
{
    fifo.finishedRead(fifo.getNumReady());
}
} // namespace morlane
