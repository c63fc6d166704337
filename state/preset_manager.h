#pragma once

#include "state/plugin_state.h"
#include "state/preset_edits.h"
#include "state/preset_folders.h"
#include "state/preset_reading.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>

namespace morlane
{
class EditHistory;

// The preset library: where presets live, which one is current, listing the
// presets beside it, loading and writing preset files, and whether the state
// was edited since the current preset was loaded or saved. Broadcasts a change
// whenever the current preset path is set. Message thread only (isEdited may be
// asked from any thread).
class PresetManager : public juce::ChangeBroadcaster
{
public:
    // Preset files larger than this are not presets; they are refused unread.
    static constexpr juce::int64 kMaxPresetFileSize = PresetReading::kMaxFileSize;

    // The current preset starts as the default preset of the factory folder in use.
    PresetManager(juce::AudioProcessorValueTreeState& parameterTree, SequencerData* sequencer, int lanes,
                  const LaneNames& names, const PresetFolders& presetFolders = PresetFolders::forThisModule());

    // The preset files (".ml", matched case-sensitively) in the folder of the
    // current preset: files only, no sub-folders, in the preset order.
    juce::Array<juce::File> getPresetList() const;
    // The preset files of a folder in the preset order: the order the preset strip
    // steps through them and the hosts' preset lists are written in, by file name
    // as the framework orders paths (case-sensitively on Linux).
    static juce::Array<juce::File> presetsInFolder(const juce::File& folder);

    // Reads a preset file into the parameters and patterns. A file that cannot
    // be used changes nothing and is reported: one of another maker or product
    // through onIncompatiblePreset, any other problem through
    // onUnreadablePreset. A load that changes anything is one step of the edit
    // history, when there is one. Returns what was wrong (none when loaded).
    PresetProblem loadPreset(juce::File file);

    // The same load, reporting nothing: the caller tells the user.
    PresetProblem applyPreset(const juce::File& file);

    // Writes the current state as a preset file (through a temporary file that
    // replaces the target only once complete). On success the file becomes the
    // current preset and a change message is sent; on failure nothing changes.
    bool savePreset(const juce::File& file);

    // The preset document of the current state.
    std::unique_ptr<juce::XmlElement> createPresetDocument() const;

    // Makes a path the current preset and announces it.
    void setPresetPath(const juce::String& path);

    // Whether any parameter or pattern differs from the current preset as it
    // was loaded or saved (or the state restored last said it was edited).
    bool isEdited() const noexcept { return edits.isEdited(); }

    juce::AudioProcessorValueTreeState& parameters;
    juce::String presetPath;
    SequencerData* sequencerData;
    int laneCount;
    LaneNames laneNames;
    // The state as the current preset was loaded or saved.
    PresetEdits edits;

    // Told the name of a preset of another maker or product that was refused,
    // so that the user can be shown why nothing changed. The window sets it
    // (the incompatible-preset alert); unset, nothing is shown.
    std::function<void(const juce::String& presetName)> onIncompatiblePreset;
    // Told of a preset file that could not be used for any other reason (damaged,
    // unreadable, missing, a folder), with what was wrong. Unset, nothing is shown.
    std::function<void(const juce::File& file, PresetProblem problem)> onUnreadablePreset;

    // Told after a load or a save changed the plug-in's state (patterns, the
    // current preset, the edited mark), so that the host can be told its
    // project changed. The processor sets it; unset, nothing is told.
    std::function<void()> onStateChanged;

    // Where preset loads are recorded so that they can be undone; none when null.
    EditHistory* editHistory = nullptr;

    // Where the user's and the factory presets are.
    PresetFolders folders;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetManager)
};
} // namespace morlane
