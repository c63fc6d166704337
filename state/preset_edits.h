#pragma once

#include "engine/parameter_table.h"
#include "engine/sequencer_data.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace morlane
{
// Whether the plug-in's state was edited since the current preset was loaded
// or saved: the parameters and patterns are kept as they were then, and any
// that differs now (an edit in the window, the host's automation) counts. A
// state restored from the host is taken as the new starting point, edited or
// not as the state says. Every value is its own atomic, so the state may be
// asked from any thread while the message thread loads or saves.
class PresetEdits
{
public:
    PresetEdits(juce::AudioProcessorValueTreeState& parameters, const SequencerData* sequencerData);

    // The current state is the preset's (after a load or a save).
    void markClean() noexcept;
    // The current state was restored from the host, which said whether it was edited.
    void markRestored(bool wasEdited) noexcept;

    bool isEdited() const noexcept;

    // What the state is compared with, to be put back as it was (an undone preset load).
    struct Baseline
    {
        bool editedWhenRestored = false;
        std::array<float, kNumParameters> parameterValues{};
        std::array<float, kNumPatterns> patternLengths{};
        std::array<std::array<std::array<float, kMaxSteps>, kNumLanes>, kNumPatterns> stepValues{};
        bool operator==(const Baseline&) const = default;
    };
    Baseline getBaseline() const noexcept;
    void setBaseline(const Baseline& baseline) noexcept;

private:
    void keepCurrentState() noexcept;

    juce::AudioProcessorValueTreeState& parameters;
    const SequencerData* sequencerData;
    std::atomic<bool> editedWhenRestored{false};
    std::array<std::atomic<float>, kNumParameters> parameterValues{};
    std::array<std::atomic<float>, kNumPatterns> patternLengths{};
    std::array<std::array<std::array<std::atomic<float>, kMaxSteps>, kNumLanes>, kNumPatterns> stepValues{};
};
} // namespace morlane
