/*
 * Puts together the warning box asked before a preset file is overwritten; showing it and acting
 * on the answer stay with the caller.
 */
#include "ui/replace_preset_alert.h"

namespace morlane
{
// For Bass/Deep.ext the text names Deep in Bass, without extension or full path.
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
} // namespace morlane
