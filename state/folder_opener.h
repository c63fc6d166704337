#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace morlane
{
// Shows a folder in the desktop's file manager. The folder reaches the
// launcher as one argument of an argument list, never through a shell, so no
// character of its name (quotes, "$(...)", backquotes) is interpreted: preset
// paths come from project files and presets that users pass around.
class FolderOpener
{
public:
    // The launcher command; the folder is appended as its last argument.
    explicit FolderOpener(juce::StringArray launcherCommand = {"xdg-open"});
    ~FolderOpener();

    FolderOpener(const FolderOpener&) = delete;
    FolderOpener& operator=(const FolderOpener&) = delete;

    // The folder to show for a preset path: the path itself when it is an
    // existing folder, else its parent when that exists, else none.
    static juce::File folderToShow(const juce::File& presetPath);

    // Shows the folder for the preset path; false when there is none or the
    // launcher could not be started. Returns at once.
    bool showPresetFolder(const juce::File& presetPath);
    bool openFolder(const juce::File& folder);

    void setLauncherCommand(juce::StringArray launcherCommand) { launcher = std::move(launcherCommand); }

private:
    juce::StringArray launcher;
    // The last launch, kept so that its exit is collected.
    std::unique_ptr<juce::ChildProcess> launched;
};
} // namespace morlane
