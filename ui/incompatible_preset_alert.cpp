/*
 * Builds the warning for a refused preset separately from showing it, so its options can be had
 * without opening a window.
 */
#include "ui/incompatible_preset_alert.h"

#include "engine/identity.h"

namespace morlane
{
juce::MessageBoxOptions incompatiblePresetAlertOptions(const juce::String& presetName)
{
    return juce::MessageBoxOptions()
        .withIconType(juce::MessageBoxIconType::WarningIcon)
        .withTitle(kManufacturer + " " + kProductName)
        .withMessage("Unable to read data from preset \"" + presetName +
                     "\": incompatible format. Please remove this file from the preset folder.")
        .withButton(TRANS("OK"));
}

void showIncompatiblePresetAlert(const juce::String& presetName)
{
    // The null callback means nothing in the program learns when the button is pressed.
    juce::AlertWindow::showAsync(incompatiblePresetAlertOptions(presetName), nullptr);
}
} // namespace morlane
