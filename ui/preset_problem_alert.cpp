/*
 * Words preset problems as options for a warning alert and leaves showing it to the caller. Both
 * public functions build their text from sentence and pass it through warning, which gives them
 * the same icon, title and button.
 */
#include "ui/preset_problem_alert.h"

#include "engine/identity.h"

namespace morlane
{
namespace
{
juce::String sentence(const juce::File& file, PresetProblem problem)
{
    const auto text = PresetReading::describe(problem, "\"" + file.getFileName() + "\"");
    // Only the first character changes, so the file name keeps its case.
    return text.substring(0, 1).toUpperCase() + text.substring(1) + ".";
}

juce::MessageBoxOptions warning(const juce::String& message)
{
    return juce::MessageBoxOptions()
        .withIconType(juce::MessageBoxIconType::WarningIcon)
        .withTitle(kManufacturer + " " + kProductName)
        .withMessage(message)
        .withButton(TRANS("OK"));
}
} // namespace

juce::MessageBoxOptions presetProblemAlertOptions(const juce::File& file, PresetProblem problem)
{
    return warning(sentence(file, problem));
}

juce::MessageBoxOptions skippedPresetsAlertOptions(const juce::Array<SkippedPreset>& skipped, const juce::File& loaded)
{
    juce::StringArray lines;
    for (const auto& [file, problem] : skipped)
        lines.add(sentence(file, problem));
    // An empty file means that none loaded. The folder's name then comes from the first skipped
    // entry, so the list must hold at least one.
    if (loaded == juce::File())
        lines.add("No preset of the folder \"" + skipped.getFirst().first.getParentDirectory().getFileName() +
                  "\" could be loaded.");
    else
        lines.add(juce::String(skipped.size() == 1 ? "It was" : "They were") + " skipped, and \"" +
                  loaded.getFileNameWithoutExtension() + "\" loaded instead.");
    return warning(lines.joinIntoString("\n"));
}
} // namespace morlane
