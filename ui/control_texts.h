#pragma once

#include "engine/parameter_table.h"

#include <juce_core/juce_core.h>

// What the window says about its controls in words: the tooltips of every
// control (what it does and its current value) and the readout of the step
// under the pointer that the title area shows. One place for all of them.
namespace morlane
{
// The note value a step length of numerator / denominator of a whole note
// stands for ("sixteenth", "dotted eighth", "eighth triplet", "2 whole notes"),
// or "" when it has no common name.
juce::String noteValueName(int numerator, int denominator);

// A step's values in words: "Step 5 · level 0.75 · rising · 2× · ramp"
// (step counted from 1; discrete lanes by their whole part).
juce::String stepReadout(int step, float level, float polarity, float divisions, float type);
// The pattern's length while it is being dragged: "Length 12 steps".
juce::String lengthReadout(int length);
// The step length while the ratio box is hovered or dragged: "Step length 3 : 16 · dotted eighth".
juce::String ratioReadout(int numerator, int denominator);
// The host's transport, while nothing is hovered: "120.0 BPM · playing" while
// it plays, "stopped · free-running" while it stands (the steps then run on
// by themselves).
juce::String transportReadout(float bpm, bool playing);
// What starts the pattern, while nothing is hovered and notes or the sound start it: beside
// the tempo, "120.0 BPM · MIDI trigger" or "120.0 BPM · audio -24.0 dB" (the threshold); with
// one shot on, "MIDI trigger · one shot" or "Audio -24.0 dB · one shot". Empty in the Sync
// mode, where the transport readout stands.
juce::String triggerReadout(float bpm, const TriggerSettings& settings);
// The title area's tip: what starts the pattern now, and that a click there chooses it.
juce::String triggerTooltip(const TriggerSettings& settings);

// The canvas, over a lane (kLaneLevel..kLaneType) or the step-number row (-1)
// at a step (0 based), with the value that lane holds there (the row: the
// pattern's length).
juce::String canvasTooltip(int lane, int step, float value);

juce::String ratioTooltip(int numerator, int denominator);
// Swing, shape, lag and depth, with the value as the parameter shows it.
juce::String parameterTooltip(ParameterIndex parameter, const juce::String& valueText);
// Pattern box 1..8.
juce::String patternBoxTooltip(int pattern, bool isCurrent, bool hasContent);
juce::String menuButtonTooltip(bool menuOpen);
// The sequence menu's items in their order (Copy, Paste, Reset, Trim, Invert,
// Reverse, Evolve, Randomize, Left, Right, Loop).
juce::String menuItemTooltip(int item, bool clipboardEmpty);
juce::String scaleButtonTooltip(bool growing, float scale);
// The current preset, and whether the state was edited since it was loaded or saved.
juce::String presetNameTooltip(const juce::String& presetName, bool edited);

enum class PresetButton
{
    previous,
    next,
    browse,
    save
};
juce::String presetButtonTooltip(PresetButton button);
} // namespace morlane
