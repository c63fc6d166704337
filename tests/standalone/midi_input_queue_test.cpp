#include "standalone/midi_input_queue.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
using morlane::MidiInputQueue;

constexpr double kRate = 48000.0;

juce::MidiMessage noteAt(double seconds, int note = 60)
{
    auto message = juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100));
    message.setTimeStamp(seconds);
    return message;
}

// (offset, note) of every message in the buffer, in order.
std::vector<std::pair<int, int>> contents(const juce::MidiBuffer& midi)
{
    std::vector<std::pair<int, int>> found;
    for (const auto metadata : midi)
        found.emplace_back(metadata.samplePosition, metadata.getMessage().getNoteNumber());
    return found;
}

// A block of 480 samples (10 ms) ending at 100 s: each note lands at the sample of its
// arrival in that window; earlier ones at its first sample, later ones wait.
TEST(MidiInputQueue, PlacesEachMessageAtTheSampleOfItsArrival)
{
    struct Case
    {
        double arrival;
        int offset;     // in this block, or -1
        int nextOffset; // in the next one (-1: taken in this one)
    };
    const Case cases[] = {
        {99.990, 0, -1},          {99.990 + 1.0 / kRate, 1, -1},
        {99.995, 240, -1},        {100.0 - 1.0 / kRate, 479, -1},
        {99.0, 0, -1} /* late */, {100.0, -1, 0},
        {100.001, -1, 48},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arrival);
        MidiInputQueue queue;
        queue.push(noteAt(c.arrival));
        juce::MidiBuffer midi, next;
        queue.popInto(midi, 100.0, 480, kRate, 512);
        queue.popInto(next, 100.01, 480, kRate, 512);
        EXPECT_EQ(midi.isEmpty() ? -1 : midi.getFirstEventTime(), c.offset);
        EXPECT_EQ(next.isEmpty() ? -1 : next.getFirstEventTime(), c.nextOffset);
    }
}

TEST(MidiInputQueue, KeepsTheOrderAndLeavesWhatDoesNotFitForTheNextBlock)
{
    MidiInputQueue queue;
    queue.push(noteAt(99.995, 40));
    queue.push(noteAt(99.995, 41)); // same sample: after the first
    queue.push(noteAt(99.999, 42));
    auto sysex = juce::MidiMessage::createSysExMessage("\x01\x02\x03\x04", 4);
    sysex.setTimeStamp(99.996);
    queue.push(sysex); // not a short message: left out
    queue.push(noteAt(99.9995, 43));

    juce::MidiBuffer midi;
    queue.popInto(midi, 100.0, 480, kRate, 2);
    EXPECT_EQ(contents(midi), (std::vector<std::pair<int, int>>{{240, 40}, {240, 41}}));
    midi.clear();
    queue.popInto(midi, 100.01, 480, kRate, 512);
    EXPECT_EQ(contents(midi), (std::vector<std::pair<int, int>>{{0, 42}, {0, 43}}));
}

TEST(MidiInputQueue, DropsAndCountsWhatComesWhileItIsFullAndDiscardsOnRequest)
{
    MidiInputQueue queue;
    for (int i = 0; i < MidiInputQueue::kCapacity + 5; ++i)
        queue.push(noteAt(1.0));
    EXPECT_EQ(queue.getDropped(), 5);
    queue.discard();
    juce::MidiBuffer midi;
    queue.popInto(midi, 2.0, 480, kRate, 512);
    EXPECT_TRUE(midi.isEmpty());
    queue.push(noteAt(1.995));
    queue.popInto(midi, 2.0, 480, kRate, 512);
    EXPECT_EQ(midi.getNumEvents(), 1);
}
} // namespace
