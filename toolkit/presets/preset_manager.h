#pragma once

#include "core/state_document.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace morlane
{
// The preset library: where presets live, which one is current, listing the
// presets beside it, loading and writing preset files. Broadcasts a change
// whenever the current preset path is set. Message thread only.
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
    // malformed file changes nothing; one of another maker or product shows the
    // incompatible-preset alert and changes nothing.
    void loadPreset(juce::File file);

    // Shows the incompatible-preset alert for a preset name, without waiting.
    void showAlertForPreset(juce::String presetName);

    // Writes the current state as a preset file (through a temporary file that
    // replaces the target only once complete). On success the file becomes the
    // current preset and a change message is sent; on failure nothing changes.
    bool savePreset(const juce::File& file);

    // The preset document of the current state.
    std::unique_ptr<juce::XmlElement> createPresetDocument() const;

    // Makes a path the current preset and announces it.
    void setPresetPath(const juce::String& path);

    // The alert as shown: warning icon, title, message and one button.
    static juce::MessageBoxOptions createAlertOptions(const juce::String& presetName);

    juce::AudioProcessorValueTreeState& parameters;
    juce::String presetPath;
    SequencerData* sequencerData;
    int laneCount;
    LaneNames laneNames;

    // How the alert reaches the screen; replaceable so it can be observed
    // without a display. By default the framework's alert window, no owner.
    std::function<void(const juce::MessageBoxOptions&)> presentAlert;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetManager)
};
} // namespace morlane
