#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace morlane
{
// The alert shown when a preset of another maker or product is refused:
// warning icon, title, message and one button.
juce::MessageBoxOptions incompatiblePresetAlertOptions(const juce::String& presetName);

// Shows that alert without waiting, owned by no window.
void showIncompatiblePresetAlert(const juce::String& presetName);
} // namespace morlane
