#pragma once

#include "engine/sequencer_data.h"
#include "state/preset_edits.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>

namespace morlane
{
class PresetManager;
class StateChangeAnnouncer;

// The undo history of one plug-in instance: the pattern edits made in the
// window (one step per canvas gesture, menu command or length change) and
// preset loads (one step that brings back the patterns, the parameters and the
// preset name the load replaced). Parameter edits are not in it: they reach the
// host as gestures and are the host's to undo; with no host (the Standalone),
// takeParameterGestures() makes them steps too.
//
// Edits write the patterns themselves, one atomic store per value; a Recording
// placed around them compares the patterns before and after and keeps only the
// values that changed. Undo and redo store those values back the same way, so
// the audio thread never waits for the history. It lives in memory only (never
// in the state), holds at least kMinimumSteps steps and otherwise about
// kMaximumBytes, and is emptied by a host state restore. Message thread only.
class EditHistory
{
public:
    static constexpr int kMinimumSteps = 100;
    static constexpr int kMaximumBytes = 256 * 1024;

    EditHistory(juce::AudioProcessorValueTreeState& parameters, SequencerData& sequencerData,
                PresetManager& presetManager, StateChangeAnnouncer& announcer);
    ~EditHistory();

    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    // Starts a new undo step: what every recording adds until the next call
    // belongs to it. A non-zero continuation key continues the latest step
    // instead when that step was begun with the same key and nothing else was
    // begun, undone or redone since (wheel notches on one value make one step).
    void beginStep(const juce::String& name, int continuationKey = 0);

    // What changed between its construction and its destruction, added to the
    // current step: the patterns' values and lengths, and with
    // `includesParameters` also the parameters, the preset path and what the
    // preset's edited mark compares with. Nothing is added when nothing
    // changed. A null history records nothing.
    class Recording
    {
    public:
        explicit Recording(EditHistory* history, bool includesParameters = false);
        ~Recording();

        Recording(const Recording&) = delete;
        Recording& operator=(const Recording&) = delete;

    private:
        EditHistory* history;
        bool includesParameters;
    };

    bool canUndo() const noexcept;
    bool canRedo() const noexcept;
    // The name of the step that undo or redo would apply ("" when none).
    juce::String getUndoName() const;
    juce::String getRedoName() const;

    // Puts back what the latest step changed (or applies the next undone one
    // again) and tells the host that the state changed. False when there was none.
    bool undo();
    bool redo();

    // Forgets every step (a host restored a state the steps no longer apply to).
    void clear();

    // For an instance with no host to undo its parameters: from now on each
    // change gesture on a host parameter is a step as well, named after the
    // parameter ("Swing", "Rate", "Pattern"); gestures that overlap (the ratio's
    // two numbers reset together) make one step. Changes made outside a gesture
    // (a preset load, a state restore) are not parameter steps.
    void takeParameterGestures();

    int getNumUndoSteps() const;
    int getStoredBytes() const noexcept;

    // Every pattern value and length as one flat array: the lengths first, then
    // [pattern][slot][step].
    static constexpr int kNumValues = kNumPatterns + kNumPatterns * kNumLaneSlots * kMaxSteps;
    using Values = std::array<float, kNumValues>;

private:
    class Change;
    class ParameterChange;
    class ParameterGestures;

    // What a preset load changes besides the patterns.
    struct PresetSide
    {
        juce::ValueTree parameters;
        juce::String path;
        PresetEdits::Baseline edits;
    };
    PresetSide capturePresetSide() const;
    // After an undo or a redo.
    void moved();

    void capture(Values& values) const noexcept;
    void record(const Values& before, const PresetSide* presetBefore);

    juce::AudioProcessorValueTreeState& parameters;
    SequencerData& sequencerData;
    PresetManager& presetManager;
    StateChangeAnnouncer& announcer;
    juce::UndoManager manager{kMaximumBytes, kMinimumSteps};

    juce::String stepName;
    int stepKey = 0;
    bool recording = false;
    // What the patterns (and the preset side) held when the open recording began.
    std::unique_ptr<Values> before;
    std::unique_ptr<PresetSide> presetBefore;
    std::unique_ptr<ParameterGestures> parameterGestures;

    JUCE_LEAK_DETECTOR(EditHistory)
};
} // namespace morlane
