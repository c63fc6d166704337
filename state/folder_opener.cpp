#include "state/folder_opener.h"

namespace morlane
{
FolderOpener::FolderOpener(juce::StringArray launcherCommand) : launcher(std::move(launcherCommand)) {}

FolderOpener::~FolderOpener()
{
    // Collects the launcher's exit if it has finished; a launcher still running
    // is left to run (the file manager it starts outlives the window anyway).
    if (launched != nullptr)
        launched->isRunning();
}

juce::File FolderOpener::folderToShow(const juce::File& presetPath)
{
    if (presetPath.isDirectory())
        return presetPath;
    if (presetPath.getParentDirectory().isDirectory())
        return presetPath.getParentDirectory();
    return {};
}

bool FolderOpener::showPresetFolder(const juce::File& presetPath)
{
    const auto folder = folderToShow(presetPath);
    return folder != juce::File() && openFolder(folder);
}

bool FolderOpener::openFolder(const juce::File& folder)
{
    if (launcher.isEmpty() || !folder.isDirectory())
        return false;

    if (launched != nullptr)
        launched->isRunning(); // collects the previous launch's exit

    juce::StringArray arguments(launcher);
    arguments.add(folder.getFullPathName());
    auto process = std::make_unique<juce::ChildProcess>();
    // No pipes: the launcher's output goes nowhere and it can never block on it.
    if (!process->start(arguments, 0))
        return false;
    launched = std::move(process);
    return true;
}
} // namespace morlane
