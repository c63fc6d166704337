#pragma once

#include "state/plugin_state.h"
#include "state/preset_edits.h"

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
    // Preset files larger than this are not presets; they are ignored unread.
    static constexpr juce::int64 kMaxPresetFileSize = 32 * 1024 * 1024;

    PresetManager(juce::AudioProcessorValueTreeState& parameterTree, SequencerData* sequencer, int lanes,
                  const LaneNames& names);

    // The preset files (".ml", matched case-sensitively) in the folder of the
    // current preset: files only, no sub-folders, in directory order.
    juce::Array<juce::File> getPresetList() const;

    // Reads a preset file into the parameters and patterns. An unreadable or
    // malformed file changes nothing; one of another maker or product is
    // reported through onIncompatiblePreset and changes nothing. A load that
    // changes anything is one step of the edit history, when there is one.
    void loadPreset(juce::File file);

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

    // Told after a load or a save changed the plug-in's state (patterns, the
    // current preset, the edited mark), so that the host can be told its
    // project changed. The processor sets it; unset, nothing is told.
    std::function<void()> onStateChanged;

    // Where preset loads are recorded so that they can be undone; none when null.
    EditHistory* editHistory = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetManager)
};
} // namespace morlane
