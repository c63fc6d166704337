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
// What the window shows and edits of one plug-in instance. The instance owns
// all of it and outlives every window opened on it.
struct EditorContext
{
    juce::AudioProcessorValueTreeState& parameters;
    SequencerData& sequencerData;
    const std::atomic<int>& currentStep;
    PresetManager& presetManager;
    PreferenceManager& preferenceManager;
    StateChangeAnnouncer& stateChangeAnnouncer;
    EditHistory& editHistory;
    // The tempo the host last told (for the envelope's shape over time) and the audio's level
    // along the cycle, both from the audio thread.
    const std::atomic<float>& hostTempo;
    AudioPeaks& audioPeaks;
    // Whether the host's transport plays, as the audio thread last told (a HostTransport).
    const std::atomic<int>& hostTransport;
    // Where the clock last restarted for a trigger (a sample count that changes with every
    // trigger, -1 before the first), as the audio thread last told.
    const std::atomic<juce::int64>& lastTrigger;
};
} // namespace morlane
