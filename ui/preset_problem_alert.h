#pragma once

#include "state/preset_reading.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace morlane
{
// A preset file that could not be used, and why.
using SkippedPreset = std::pair<juce::File, PresetProblem>;

// What is wrong with a preset file, as the window says it: the file's name and
// the problem in the words the render tool uses ("Preset "Broken.ml" is
// damaged: not a well-formed XML document."). Warning icon, one button.
juce::MessageBoxOptions presetProblemAlertOptions(const juce::File& file, PresetProblem problem);

// What the previous and next buttons passed over on their way to the preset
// they loaded (or to none, when no file of the folder could be loaded).
juce::MessageBoxOptions skippedPresetsAlertOptions(const juce::Array<SkippedPreset>& skipped, const juce::File& loaded);
} // namespace morlane
