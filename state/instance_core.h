#pragma once

#include "engine/audio_peaks.h"
#include "engine/sequencer_data.h"
#include "state/edit_history.h"
#include "state/preference_manager.h"
#include "state/preset_manager.h"
#include "state/state_change_announcer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace morlane
{
// What one plug-in instance owns below its window and its formats, on the
// processor it is bound to: the parameter tree made from the parameter table,
// the patterns (default contents), the preset library with its edited mark and
// edit history, the preference store, the host change announcement, what the
// audio thread publishes for the window (play step, tempo, transport, the audio's peaks),
// and the state the host stores. The plug-in's processor, the formats through
// it, and the tests all build an instance from it.
class InstanceCore
{
public:
    // The processor owns the parameters and is told of state changes; it must
    // outlive the core (a processor deriving from it does).
    explicit InstanceCore(juce::AudioProcessor& processor);
    ~InstanceCore();

    InstanceCore(const InstanceCore&) = delete;
    InstanceCore& operator=(const InstanceCore&) = delete;

    // The chunk the host stores: parameters, preset path and edited mark, all patterns.
    void writeState(juce::MemoryBlock& destination);
    // Restores a chunk the host stored (a damaged one changes nothing); what was
    // restored is the state from now on, and the host is told at once. True when applied.
    bool restoreState(const void* data, int sizeInBytes);

    // Published for the window and kept by the engine (declaration order is construction order).
    std::atomic<float> hostTempo{120.0f};
    std::atomic<int> currentStep{0};
    // Whether the host's transport plays, as the audio thread last told (a HostTransport).
    std::atomic<int> hostTransport{0};
    // Where the clock last restarted for a trigger (a note in the MIDI mode, a transient in
    // the audio mode): the sample of the instance's audio, counted from its first block, or
    // -1 before the first. It changes with every trigger.
    std::atomic<juce::int64> lastTrigger{-1};
    SequencerData sequencerData;
    juce::AudioProcessorValueTreeState parameters;
    PresetManager presetManager;
    PreferenceManager preferenceManager;
    StateChangeAnnouncer stateChangeAnnouncer;
    // Pattern edits and preset loads, for undo; it outlives every window.
    EditHistory editHistory{parameters, sequencerData, presetManager, stateChangeAnnouncer};
    // The audio's level at each position of the cycle, for the window.
    AudioPeaks audioPeaks;
};
} // namespace morlane
