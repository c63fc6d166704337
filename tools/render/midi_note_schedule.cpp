#include "midi_note_schedule.h"

#include "engine/trigger_event_list.h"

#include <algorithm>
#include <cmath>

namespace morlane
{
namespace
{
juce::String quoted(const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}
} // namespace

juce::Result MidiNoteSchedule::load(const juce::File& file, double sampleRate, double bpm, juce::int64 lengthInSamples)
{
    if (file.isDirectory())
        return juce::Result::fail("MIDI file " + quoted(file) + " is a folder, not a MIDI file");
    if (!file.existsAsFile())
        return juce::Result::fail("cannot read MIDI file " + quoted(file) + ": no such file");
    juce::FileInputStream stream(file);
    if (stream.failedToOpen())
        return juce::Result::fail("cannot read MIDI file " + quoted(file) + ": " +
                                  stream.getStatus().getErrorMessage());
    juce::MidiFile midiFile;
    if (!midiFile.readFrom(stream, false) || midiFile.getTimeFormat() == 0)
        return juce::Result::fail("MIDI file " + quoted(file) + " is damaged: not a standard MIDI file");
    take(midiFile, sampleRate, bpm, lengthInSamples);
    return juce::Result::ok();
}

void MidiNoteSchedule::take(const juce::MidiFile& source, double sampleRate, double bpm, juce::int64 lengthInSamples)
{
    juce::MidiMessageSequence tempos;
    source.findAllTempoEvents(tempos);
    ownTempoMap = tempos.getNumEvents() > 0 || source.getTimeFormat() < 0;

    juce::MidiFile timed(source);
    if (ownTempoMap)
        timed.convertTimestampTicksToSeconds();
    const double secondsPerTick = ownTempoMap ? 1.0 : 60.0 / (bpm * source.getTimeFormat());

    notes.clear();
    next = 0;
    noteOns = noteOnsAfterEnd = pastCapacity = 0;
    for (int t = 0; t < timed.getNumTracks(); ++t)
        for (const auto* event : *timed.getTrack(t))
        {
            const auto& message = event->message;
            if (!message.isNoteOnOrOff())
                continue;
            const auto sample = static_cast<juce::int64>(
                std::llround(std::max(0.0, message.getTimeStamp() * secondsPerTick) * sampleRate));
            if (sample >= lengthInSamples)
            {
                noteOnsAfterEnd += message.isNoteOn() ? 1 : 0;
                continue;
            }
            noteOns += message.isNoteOn() ? 1 : 0;
            notes.push_back({sample, message});
        }
    std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.sample < b.sample; });
}

void MidiNoteSchedule::fillBlock(juce::int64 first, int count, juce::MidiBuffer& midi)
{
    midi.clear();
    while (next < notes.size() && notes[next].sample < first)
        ++next;
    int noteOnsInBlock = 0;
    for (; next < notes.size() && notes[next].sample < first + count; ++next)
    {
        const auto& message = notes[next].message;
        if (message.isNoteOn() && ++noteOnsInBlock > TriggerEventList::kCapacity)
            ++pastCapacity;
        midi.addEvent(message, static_cast<int>(notes[next].sample - first));
    }
}
} // namespace morlane
