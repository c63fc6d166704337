#include "engine/identity.h"
#include "state/preset_folders.h"
#include "support/engine/temporary_home.h"
#include "support/state/bare_instance.h"

#include <gtest/gtest.h>

namespace
{
using morlane::PresetFolders;

// Installs laid out in a scratch folder: each a module file and, where the
// install brings them, its factory presets.
struct FoldersFixture : testing::Test
{
    ~FoldersFixture() override { root.deleteRecursively(); }

    juce::File module(const juce::String& path)
    {
        const auto file = root.getChildFile(path);
        file.getParentDirectory().createDirectory();
        file.replaceWithText("module");
        return file;
    }
    juce::File folder(const juce::String& path)
    {
        const auto dir = root.getChildFile(path);
        dir.createDirectory();
        return dir;
    }

    testing_support::TemporaryHome home{"pulsane_folders_home"};
    const juce::File perUser{morlane::kProductPresetPath};
    const juce::File root = testing_support::makeUniqueFolder("pulsane_installs");
};

TEST_F(FoldersFixture, FactoryPresetsComeFromTheModulesOwnInstallWithoutAPerUserCopy)
{
    const auto vst3 = folder("a/Pulsane v3.vst3/Contents/Resources/Presets/Factory");
    const auto lv2 = folder("b/Pulsane v3.lv2/Presets/Factory");
    const auto shared = folder("c/usr/share/Morlane/Pulsane v3/Presets/Factory");
    // The system layout's bundles name the shared folder through a link.
    const auto linkedBundle = folder("c/usr/lib/vst3/Pulsane v3.vst3/Contents/Resources/Presets");
    ASSERT_TRUE(shared.createSymbolicLink(linkedBundle.getChildFile("Factory"), true));
    folder("d/Pulsane v3.vst3/Contents/Resources/Presets"); // a bundle without presets

    struct Case
    {
        const char* module;
        juce::File expected; // the per-user folder when none
    };
    const Case cases[] = {
        {"a/Pulsane v3.vst3/Contents/x86_64-linux/Pulsane v3.so", vst3},
        {"b/Pulsane v3.lv2/libPulsane v3.so", lv2},
        {"c/usr/bin/pulsane-v3", shared},
        {"c/usr/lib/vst3/Pulsane v3.vst3/Contents/x86_64-linux/Pulsane v3.so", shared},
        {"d/Pulsane v3.vst3/Contents/x86_64-linux/Pulsane v3.so", perUser.getChildFile("Factory")},
        {"e/build/tests/pulsane_state_tests", perUser.getChildFile("Factory")},
        {"f/x86_64-linux/Pulsane v3.so", perUser.getChildFile("Factory")}, // not inside a bundle
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.module);
        const PresetFolders folders(perUser, module(c.module));
        EXPECT_EQ(folders.factoryFolder(), c.expected);
        EXPECT_EQ(folders.factoryIsBundled(), c.expected != perUser.getChildFile("Factory"));
        EXPECT_EQ(folders.defaultPreset(), c.expected.getChildFile("Default.ml"));
        EXPECT_EQ(folders.userFolder(), perUser.getChildFile("User"));
        // The load dialog browses the module's presets while the user has no preset folder.
        EXPECT_EQ(folders.browseFolder(), folders.factoryIsBundled() ? c.expected : perUser);
    }

    // The per-user copy, once there, is the one used; browsing starts in the user's folder.
    const auto own = perUser.getChildFile("Factory");
    ASSERT_TRUE(own.createDirectory());
    const PresetFolders folders(perUser, module("a/Pulsane v3.vst3/Contents/x86_64-linux/Pulsane v3.so"));
    EXPECT_EQ(folders.factoryFolder(), own);
    EXPECT_FALSE(folders.factoryIsBundled());
    EXPECT_EQ(folders.browseFolder(), perUser);
}

// A fresh instance's current preset is the default of the factory folder in
// use; the per-user one keeps the path every release wrote into fresh states.
TEST_F(FoldersFixture, AFreshInstanceStartsAtTheDefaultPresetOfTheFolderInUse)
{
    testing_support::BareInstance perUserInstance;
    EXPECT_EQ(perUserInstance.presetManager.presetPath, morlane::kDefaultPresetPath);

    const auto lv2 = folder("b/Pulsane v3.lv2/Presets/Factory");
    testing_support::BareInstance bundled;
    morlane::PresetManager manager(bundled.parameters, &bundled.sequencerData, morlane::kNumLanes, morlane::kLaneNames,
                                   PresetFolders(perUser, module("b/Pulsane v3.lv2/libPulsane v3.so")));
    EXPECT_EQ(manager.presetPath, lv2.getChildFile("Default.ml").getFullPathName());
}
} // namespace
