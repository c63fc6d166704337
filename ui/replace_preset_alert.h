#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace morlane
{
// The question asked before a save overwrites a preset file: warning icon,
// title, message and the buttons "Replace" (answer 1, also the Return key)
// and "Cancel" (answer 0, also Escape).
juce::MessageBoxOptions replacePresetAlertOptions(const juce::File& preset);

// That question as the framework's alert window, not yet shown; its owner
// shows it without waiting (enterModalState) and deletes it.
std::unique_ptr<juce::AlertWindow> createReplacePresetAlert(const juce::File& preset);
} // namespace morlane
