/*
 * Picks the folder factory presets are read from and derives the other preset paths from that
 * choice. The constructor decides once: the per-user folder if it exists, else one computed from
 * where the module file lies. The later queries only read the two stored paths, though some look
 * at the disk again.
 */
#include "state/preset_folders.h"

#include "engine/identity.h"

namespace morlane
{
namespace
{
juce::File followLink(const juce::File& folder)
{
    return folder.isSymbolicLink() ? folder.getLinkedTarget() : folder;
}
} // namespace

PresetFolders::PresetFolders(const juce::File& perUserPresets, const juce::File& module)
    : perUser(perUserPresets), factory(perUserPresets.getChildFile("Factory"))
{
    // An existing per-user folder wins even when it is empty, since its contents are not looked
    // at.
    if (factory.isDirectory())
        return;
    const auto bundled = followLink(bundledFactoryFolder(module));
    if (bundled != juce::File() && bundled.isDirectory())
        factory = bundled;
}

PresetFolders PresetFolders::forThisModule()
{
    // For a plug-in this is its shared object (the framework asks the dynamic
    // linker which file holds its own code), for a program the program.
    return {juce::File(kProductPresetPath), juce::File::getSpecialLocation(juce::File::currentExecutableFile)};
}

juce::File PresetFolders::bundledFactoryFolder(const juce::File& module)
{
    // For /a/X.vst3/Contents/x86_64-linux/X.so, folder is x86_64-linux and contents is Contents,
    // whose parent carries the .vst3 extension.
    const auto folder = module.getParentDirectory();
    const auto contents = folder.getParentDirectory();
    // <name>.vst3/Contents/<architecture>-linux/<name>.so
    if (contents.getFileName() == "Contents" && contents.getParentDirectory().hasFileExtension(".vst3"))
        return contents.getChildFile("Resources/Presets/Factory");
    // <name>.lv2/<binary>.so
    if (folder.hasFileExtension(".lv2"))
        return folder.getChildFile("Presets/Factory");
    // <prefix>/bin/<program>
    if (folder.getFileName() == "bin")
        return folder.getSiblingFile("share")
            .getChildFile(kManufacturer)
            .getChildFile(kProductName)
            .getChildFile("Presets/Factory");
    return {};
}

juce::File PresetFolders::defaultPreset() const
{
    return factory.getChildFile(juce::File(kDefaultPresetPath).getFileName());
}

bool PresetFolders::factoryIsBundled() const
{
    // The constructor replaces the per-user path only with a bundled folder that exists, so this
    // is also false when neither was found.
    return factory != perUser.getChildFile("Factory");
}

juce::File PresetFolders::browseFolder() const
{
    return perUser.isDirectory() || !factory.isDirectory() ? perUser : factory;
}
} // namespace morlane
