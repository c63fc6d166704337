#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace morlane
{
// The question asked before a save overwrites a preset file: warning icon,
// title, message and the buttons "Replace" (answer 1, also the Return key)
// and "Cancel" (answer 0, also Escape).
juce::MessageBoxOptions replacePresetAlertOptions(const juce::File& preset);
} // namespace morlane
