#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace morlane
{
// The note-ons and note-offs of a standard MIDI file (every track, every channel) at
// the samples of a render, handed to the processor block by block.
//
// Timing: a file with tempo events (or timed in SMPTE frames) is played by its own
// tempo map, 120 BPM before its first tempo event as the MIDI standard has it, so its
// notes sound where the program that wrote it placed them; a file with ticks and no
// tempo event knows only beats, and is played at the render's tempo. Time 0 of the
// file is the render's first sample; a note's sample is the one nearest its time.
// Notes at or after the render's end are left out.
class MidiNoteSchedule
{
public:
    // Reads the file; the message names what is wrong when it cannot be read.
    juce::Result load(const juce::File& file, double sampleRate, double bpm, juce::int64 lengthInSamples);
    // Takes the notes of a file already read (its time stamps in ticks).
    void take(const juce::MidiFile& file, double sampleRate, double bpm, juce::int64 lengthInSamples);

    // Clears `midi`, then adds the notes of samples [first, first + count) at their
    // offsets from first, in the order of their samples (the file's order within one
    // sample). Blocks are asked for in order, each after the last.
    void fillBlock(juce::int64 first, int count, juce::MidiBuffer& midi);

    // How many note-ons lie inside the render, and how many after its end.
    int getNoteOns() const noexcept { return noteOns; }
    int getNoteOnsAfterEnd() const noexcept { return noteOnsAfterEnd; }
    // Whether the file's own tempo map (or SMPTE time) timed the notes.
    bool usesOwnTempoMap() const noexcept { return ownTempoMap; }
    // Note-ons handed out so far in blocks that held more of them than the processor keeps
    // in one block: it keeps the first ones (by sample) and leaves out the rest.
    int getNoteOnsPastCapacity() const noexcept { return pastCapacity; }

private:
    struct Note
    {
        juce::int64 sample;
        juce::MidiMessage message;
    };

    std::vector<Note> notes;
    size_t next = 0;
    int noteOns = 0, noteOnsAfterEnd = 0, pastCapacity = 0;
    bool ownTempoMap = false;
};
} // namespace morlane
