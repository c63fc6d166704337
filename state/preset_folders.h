#pragma once

#include <juce_core/juce_core.h>

namespace morlane
{
// Where the preset strip finds presets. The user's own presets live in the
// "User" folder of the per-user preset folder (~/.local/share/<maker>/<product>/Presets).
// The factory presets are read from that folder's "Factory" when it exists
// (a per-user install puts them there), and otherwise, read-only, from the
// ones that came with the running module: inside its VST3 bundle
// (Contents/Resources/Presets/Factory) or LV2 bundle (Presets/Factory), or,
// for a program installed in <prefix>/bin, in <prefix>/share/<maker>/<product>/Presets/Factory.
// A folder that is a symbolic link is named by its target. Nothing here
// creates, copies or writes a file.
class PresetFolders
{
public:
    // The folders for the per-user preset folder and the given module file.
    PresetFolders(const juce::File& perUserPresets, const juce::File& module);

    // The folders for this user and the module (plug-in or program) whose code runs this.
    static PresetFolders forThisModule();

    // The factory folder that comes with a module, whether it exists or not;
    // no file when the module does not lie in a bundle or a <prefix>/bin folder.
    static juce::File bundledFactoryFolder(const juce::File& module);

    // The per-user preset folder, which holds "Factory" and "User".
    const juce::File& userPresets() const noexcept { return perUser; }
    juce::File userFolder() const { return perUser.getChildFile("User"); }
    // The factory presets in use: the per-user ones, else the module's own,
    // else the per-user folder all the same (which then does not exist).
    const juce::File& factoryFolder() const noexcept { return factory; }
    juce::File defaultPreset() const;
    // Whether the factory presets in use are the module's own rather than the per-user copy.
    bool factoryIsBundled() const;

    // Where the load dialog opens when it browses: the per-user preset folder,
    // or the factory folder in use when there is none.
    juce::File browseFolder() const;

private:
    juce::File perUser;
    juce::File factory;
};
} // namespace morlane
