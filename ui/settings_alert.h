#pragma once

#include "state/settings_file.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace morlane
{
// Tells that a settings file was damaged and what became of it: kept under
// another name beside it while the settings start again from their defaults,
// or (when it could not be renamed) left alone with changes not saved.
// Warning icon, one button.
juce::MessageBoxOptions damagedSettingsAlertOptions(const SettingsFile::SetAside& setAside);
} // namespace morlane
