/*
 * Composes the wording and options of the damaged-settings alert from what happened to the file.
 * It only returns the description of a message box; nothing is shown or changed on disk here.
 */
#include "ui/settings_alert.h"

#include "engine/identity.h"

namespace morlane
{
juce::MessageBoxOptions damagedSettingsAlertOptions(const SettingsFile::SetAside& setAside)
{
    // The quotes are part of the name, so it appears quoted in both sentences that use it.
    const auto name = "\"" + setAside.damaged.getFileName() + "\"";
    const auto what = "The settings file " + name + " in \"" + setAside.damaged.getParentDirectory().getFullPathName() +
                      "\" was damaged and could not be read. ";
    // An empty keptAs means that the rename failed, which selects the second text.
    const auto then = setAside.keptAs != juce::File()
                          ? "It was kept beside it as \"" + setAside.keptAs.getFileName() +
                                "\", and the settings start again from their defaults; your next change is saved "
                                "in a new " +
                                name + "."
                          : juce::String("It could not be renamed and was left as it is; the settings start from "
                                         "their defaults, and changes are not saved until it is removed.");
    return juce::MessageBoxOptions()
        .withIconType(juce::MessageBoxIconType::WarningIcon)
        .withTitle(kManufacturer + " " + kProductName)
        .withMessage(what + then)
        .withButton(TRANS("OK"));
}
} // namespace morlane
