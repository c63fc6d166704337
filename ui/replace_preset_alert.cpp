/*
 * Words the overwrite question once, as message box options, and builds the alert window from
 * those same options, so both carry one text, icon and button order.
 */
#include "ui/replace_preset_alert.h"

namespace morlane
{
juce::MessageBoxOptions replacePresetAlertOptions(const juce::File& preset)
{
    return juce::MessageBoxOptions()
        .withIconType(juce::MessageBoxIconType::WarningIcon)
        .withTitle("Replace Preset")
        .withMessage("The preset \"" + preset.getFileNameWithoutExtension() + "\" exists already in \"" +
                     preset.getParentDirectory().getFileName() + "\". Replace it with the current settings?")
        .withButton("Replace")
        .withButton("Cancel");
}

std::unique_ptr<juce::AlertWindow> createReplacePresetAlert(const juce::File& preset)
{
    const auto options = replacePresetAlertOptions(preset);
    // Buttons go by position: the order of the withButton calls decides which one answers 1 and
    // which 0. There are two, so the third text stays empty.
    return std::unique_ptr<juce::AlertWindow>(juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow(
        options.getTitle(), options.getMessage(), options.getButtonText(0), options.getButtonText(1), {},
        options.getIconType(), options.getNumButtons(), nullptr));
}
} // namespace morlane
