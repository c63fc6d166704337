#include "engine/identity.h"
#include "engine/parameter_table.h"
#include "support/engine/temporary_home.h"
#include "support/state/bare_instance.h"
#include "ui/preset_controller.h"
#include "ui/replace_preset_alert.h"

#include <gtest/gtest.h>

namespace
{
using morlane::PresetController;

// An instance, a parent component and the controller at the window's width,
// with a throw-away home folder holding the product's preset folders.
struct ControllerFixture : testing::Test
{
    ControllerFixture()
    {
        presets().getChildFile("Factory").createDirectory();
        presets().getChildFile("User").createDirectory();
        processor = std::make_unique<testing_support::BareInstance>();
        parent.setSize(880, 386);
        controller = std::make_unique<PresetController>(parent, processor->presetManager, 880);
        controller->tellUser = [this](const juce::MessageBoxOptions& alert) { told.add(alert.getMessage()); };
    }
    ~ControllerFixture() override
    {
        controller.reset();
        processor.reset();
    }

    static juce::File presets() { return juce::File(morlane::kProductPresetPath); }
    morlane::PresetManager& manager() { return processor->presetManager; }

    // A preset file holding the given swing (normalised).
    juce::File writePreset(const juce::String& relativePath, float swing)
    {
        setSwing(swing);
        const auto file = presets().getChildFile(relativePath);
        EXPECT_TRUE(manager().savePreset(file));
        return file;
    }
    void setSwing(float normalised)
    {
        processor->parameters.getParameter(morlane::kParameter_SequencerSwing)->setValueNotifyingHost(normalised);
    }
    float swing() { return processor->parameters.getParameter(morlane::kParameter_SequencerSwing)->getValue(); }
    void deliverChangeMessages() { manager().dispatchPendingMessages(); }

    testing_support::TemporaryHome temporaryHome{"pulsane_controller_home"};
    const juce::File home = temporaryHome.folder;
    std::unique_ptr<testing_support::BareInstance> processor;
    juce::Component parent;
    std::unique_ptr<PresetController> controller;
    juce::StringArray told; // the alerts' messages
};

TEST_F(ControllerFixture, PlacesItsFiveButtonsInTheParent)
{
    struct Expected
    {
        juce::Component* button;
        juce::Rectangle<int> bounds;
        int glyph; // -1 for the name button
    };
    const Expected expected[] = {
        {&controller->presetNameButton, {200, 15, 480, 20}, -1}, {&controller->previousButton, {769, 16, 20, 20}, 2},
        {&controller->nextButton, {794, 16, 20, 20}, 3},         {&controller->browseButton, {819, 16, 20, 20}, 5},
        {&controller->saveButton, {846, 16, 20, 20}, 4},
    };
    ASSERT_EQ(parent.getNumChildComponents(), 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(parent.getChildComponent(i), expected[i].button);
        EXPECT_EQ(expected[i].button->getBounds(), expected[i].bounds);
        EXPECT_TRUE(expected[i].button->isVisible());
        if (auto* shape = dynamic_cast<morlane::Morlane_ShapeButton*>(expected[i].button))
        {
            EXPECT_EQ(shape->getShape(), expected[i].glyph);
        }
    }
    EXPECT_EQ(controller->presetNameButton.text, "Default");
}

// Previous and next step through the current folder in the order of full
// paths by character code, wrapping at both ends.
TEST_F(ControllerFixture, StepsThroughTheFolderInCharacterOrderAndWraps)
{
    const auto a = writePreset("User/a.ml", 0.1f);
    const auto upperA = writePreset("User/A.ml", 0.2f);
    const auto upperB = writePreset("User/B.ml", 0.3f);
    presets().getChildFile("User/notes.txt").replaceWithText("not a preset");

    struct Step
    {
        int direction;
        juce::File expected;
        float swing;
    };
    // From B: next is a (capitals sort first), a wraps to A, previous from A wraps to a.
    const Step steps[] = {{+1, a, 0.1f}, {+1, upperA, 0.2f}, {-1, a, 0.1f}, {-1, upperB, 0.3f}, {-1, upperA, 0.2f}};
    for (const auto& step : steps)
    {
        controller->buttonClicked(step.direction > 0 ? &controller->nextButton : &controller->previousButton);
        EXPECT_EQ(manager().presetPath, step.expected.getFullPathName());
        EXPECT_NEAR(swing(), step.swing, 1.0e-4f);
    }
    deliverChangeMessages();
    EXPECT_EQ(controller->presetNameButton.text, "A") << "the name follows the change message";
}

TEST_F(ControllerFixture, StepsToTheDefaultPresetWhenTheCurrentOneIsNotListed)
{
    writePreset("User/Only.ml", 0.4f);
    // A single preset reloads itself.
    setSwing(0.9f);
    controller->buttonClicked(&controller->nextButton);
    EXPECT_NEAR(swing(), 0.4f, 1.0e-4f);

    // A restored state that names a file which is gone: the default preset loads.
    const auto defaultPreset = writePreset("Factory/Default.ml", 0.6f);
    manager().setPresetPath(presets().getChildFile("User/Gone.ml").getFullPathName());
    setSwing(0.9f);
    controller->buttonClicked(&controller->previousButton);
    EXPECT_EQ(manager().presetPath, defaultPreset.getFullPathName());
    EXPECT_NEAR(swing(), 0.6f, 1.0e-4f);

    // No default preset either: nothing changes, and the user is told why.
    defaultPreset.deleteFile();
    manager().setPresetPath(presets().getChildFile("Nowhere/Gone.ml").getFullPathName());
    setSwing(0.9f);
    controller->buttonClicked(&controller->nextButton);
    EXPECT_EQ(manager().presetPath, presets().getChildFile("Nowhere/Gone.ml").getFullPathName());
    EXPECT_NEAR(swing(), 0.9f, 1.0e-4f);
    EXPECT_EQ(told.joinIntoString("|"), "Cannot read preset \"Default.ml\": no such file.");
}

// A preset that cannot be used is named with what is wrong; previous and next
// pass over such files to the next one that loads, in either direction, and
// name those they passed over; they never stick.
TEST_F(ControllerFixture, StepsPastPresetsThatCannotBeLoadedAndSaysWhich)
{
    const auto a = writePreset("User/A.ml", 0.1f);
    const auto broken = presets().getChildFile("User/Broken.ml");
    broken.replaceWithText("\x01garbage\x02");
    const auto truncated = presets().getChildFile("User/Truncated.ml");
    truncated.replaceWithText(a.loadFileAsString().substring(0, 300));
    const auto z = writePreset("User/Z.ml", 0.9f);
    const auto foreign = presets().getChildFile("User/Y.ml");
    foreign.replaceWithText("<Other product=\"x\"/>");

    // The load dialog's choice: the alert names the file and what is wrong; nothing changes.
    controller->loadChosenFile(a);
    controller->loadChosenFile(broken);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0], "Preset \"Broken.ml\" is damaged: not a well-formed XML document.");
    EXPECT_EQ(manager().presetPath, a.getFullPathName());

    struct Step
    {
        int direction;
        juce::File expected;
        juce::StringArray skipped; // in the order passed over
    };
    const Step steps[] = {
        {+1, z, {"Broken.ml", "Truncated.ml", "Y.ml"}}, // an incompatible one is passed over too
        {+1, a, {}},                                    // wraps to A
        {-1, z, {}},                                    // wraps back
        {-1, a, {"Y.ml", "Truncated.ml", "Broken.ml"}},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.expected.getFileName());
        told.clear();
        controller->buttonClicked(step.direction > 0 ? &controller->nextButton : &controller->previousButton);
        EXPECT_EQ(manager().presetPath, step.expected.getFullPathName());
        if (step.skipped.isEmpty())
        {
            EXPECT_TRUE(told.isEmpty()) << told.joinIntoString("|");
            continue;
        }
        ASSERT_EQ(told.size(), 1);
        const auto lines = juce::StringArray::fromLines(told[0]);
        ASSERT_EQ(lines.size(), step.skipped.size() + 1) << told[0];
        for (int i = 0; i < step.skipped.size(); ++i)
            EXPECT_TRUE(lines[i].contains("\"" + step.skipped[i] + "\"")) << lines[i];
        EXPECT_EQ(lines[lines.size() - 1], (step.skipped.size() == 1 ? juce::String("It was") : "They were") +
                                               " skipped, and \"" + step.expected.getFileNameWithoutExtension() +
                                               "\" loaded instead.");
    }

    // Nothing in the folder loads but the current preset, damaged since: every file is named.
    a.replaceWithText("<cut");
    z.deleteFile();
    told.clear();
    controller->buttonClicked(&controller->nextButton);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(juce::StringArray::fromLines(told[0]).size(), 5) << told[0];
    EXPECT_TRUE(told[0].endsWith("No preset of the folder \"User\" could be loaded.")) << told[0];
}

TEST_F(ControllerFixture, SaveDialogStartsInTheUserFolder)
{
    struct Case
    {
        juce::String presetPath, expected;
    };
    const juce::String root = presets().getFullPathName();
    const Case cases[] = {
        {root + "/Factory/Default.ml", root + "/User/Default.ml"},
        {root + "/User/Mine.ml", root + "/User/Mine.ml"},
        {root + "/factory/Lower.ml", root + "/factory/Lower.ml"}, // the replacement is case-sensitive
        {"relative/Factory/Odd.ml", ""},                          // a path that is not absolute names no file
    };
    for (const auto& c : cases)
    {
        manager().presetPath = c.presetPath;
        EXPECT_EQ(controller->saveDialogStartFile().getFullPathName(), c.expected) << c.presetPath;
    }
}

TEST_F(ControllerFixture, SavesWithThePresetExtensionAndIgnoresCancel)
{
    struct Case
    {
        const char* chosen;
        const char* written;
    };
    // The extension is added unless the name ends in ".ml" exactly: a name
    // with a dot keeps it, and ".ML" is no preset extension for the listing.
    const Case cases[] = {{"User/My Gate", "User/My Gate.ml"},
                          {"User/Kept.ml", "User/Kept.ml"},
                          {"User/Take.2", "User/Take.2.ml"},
                          {"User/Loud.ML", "User/Loud.ML.ml"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.chosen);
        const auto written = presets().getChildFile(c.written);
        controller->saveChosenFile(presets().getChildFile(c.chosen));
        EXPECT_TRUE(written.existsAsFile());
        EXPECT_EQ(manager().presetPath, written.getFullPathName());
        EXPECT_TRUE(manager().getPresetList().contains(written)) << "previous and next find it";
    }
    EXPECT_FALSE(presets().getChildFile("User/My Gate").exists());
    deliverChangeMessages();
    EXPECT_EQ(controller->presetNameButton.text, "Loud.ML");

    // Cancelled dialogs do nothing.
    const auto current = manager().presetPath;
    controller->saveChosenFile({});
    controller->loadChosenFile({});
    EXPECT_EQ(manager().presetPath, current);

    // A failed write leaves the name and the path as they were.
    controller->saveChosenFile(home.getChildFile("missing-folder/deeper/Preset.ml"));
    deliverChangeMessages();
    EXPECT_EQ(manager().presetPath, current);
    EXPECT_EQ(controller->presetNameButton.text, "Loud.ML");
}

TEST_F(ControllerFixture, AsksBeforeReplacingAPresetAndWritesOnlyOnReplace)
{
    setSwing(0.35f);
    const auto mine = presets().getChildFile("User/Mine.ml");
    controller->saveChosenFile(mine);
    const auto first = mine.loadFileAsString();

    const auto options = morlane::replacePresetAlertOptions(mine);
    EXPECT_EQ(options.getTitle(), "Replace Preset");
    EXPECT_EQ(options.getMessage(),
              "The preset \"Mine\" exists already in \"User\". Replace it with the current settings?");
    ASSERT_EQ(options.getNumButtons(), 2);
    EXPECT_EQ(options.getButtonText(0), "Replace");
    EXPECT_EQ(options.getButtonText(1), "Cancel");

    // The question (the real window's is driven by the window tests) is asked
    // here by the test, which answers it.
    juce::StringArray asked;
    std::function<void(bool)> answer;
    controller->askToReplace = [&](const juce::File& preset, std::function<void(bool)> reply)
    {
        asked.add(preset.getFullPathName());
        answer = std::move(reply);
    };

    // Saving onto it (chosen with or without the extension) asks; Cancel writes nothing.
    setSwing(0.8f);
    controller->saveChosenFile(presets().getChildFile("User/Mine"));
    ASSERT_EQ(asked, juce::StringArray(mine.getFullPathName()));
    EXPECT_EQ(mine.loadFileAsString(), first);
    answer(false);
    EXPECT_EQ(mine.loadFileAsString(), first);

    // Replace writes the current state.
    controller->saveChosenFile(mine);
    ASSERT_EQ(asked.size(), 2);
    answer(true);
    EXPECT_NE(mine.loadFileAsString(), first);
    setSwing(0.1f);
    controller->loadChosenFile(mine);
    EXPECT_NEAR(swing(), 0.8f, 1.0e-4f);

    // An answer that comes after the window closed writes nothing.
    setSwing(0.6f);
    const auto second = mine.loadFileAsString();
    controller->saveChosenFile(mine);
    ASSERT_EQ(asked.size(), 3);
    controller.reset();
    answer(true);
    EXPECT_EQ(mine.loadFileAsString(), second);
}

TEST_F(ControllerFixture, TheNameShowsEditsSinceTheLastLoadOrSave)
{
    const auto mine = writePreset("User/Mine.ml", 0.3f);
    deliverChangeMessages();
    controller->showEditedMark();
    EXPECT_EQ(controller->presetNameButton.text, "Mine");

    // A pattern edit and a parameter change each mark the name (the window's timer asks).
    auto& level = processor->sequencerData.stepValues[0][morlane::kLaneLevel][4];
    level.store(0.25f);
    controller->showEditedMark();
    EXPECT_EQ(controller->presetNameButton.text, "Mine *");
    level.store(1.0f); // undone: the state is the preset's again
    controller->showEditedMark();
    EXPECT_EQ(controller->presetNameButton.text, "Mine");
    setSwing(0.7f);
    controller->showEditedMark();
    EXPECT_EQ(controller->presetNameButton.text, "Mine *");

    // Loading clears it.
    controller->loadChosenFile(mine);
    deliverChangeMessages();
    EXPECT_EQ(controller->presetNameButton.text, "Mine");
}

// The library only reports a refused preset; the strip shows the alert for it while it exists.
TEST_F(ControllerFixture, ShowsTheIncompatiblePresetAlertWhileItExists)
{
    EXPECT_TRUE(static_cast<bool>(manager().onIncompatiblePreset));
    controller.reset();
    EXPECT_FALSE(static_cast<bool>(manager().onIncompatiblePreset));
}
} // namespace

namespace
{
// With only a bundle installed, the strip reads the bundle's factory presets
// and a preset of theirs is saved into the user's own folder.
TEST(BundledFactoryPresets, AreSteppedThroughAndSavedIntoTheUsersFolder)
{
    testing_support::TemporaryHome home{"pulsane_bundled_home"};
    const auto bundle = home.folder.getChildFile(".lv2/Pulsane v3.lv2");
    const auto factory = bundle.getChildFile("Presets/Factory");
    ASSERT_TRUE(factory.createDirectory());
    testing_support::BareInstance instance;
    const morlane::PresetFolders folders(juce::File(morlane::kProductPresetPath),
                                         bundle.getChildFile("libPulsane v3.so"));
    morlane::PresetManager manager(instance.parameters, &instance.sequencerData, morlane::kNumLanes,
                                   morlane::kLaneNames, folders);
    ASSERT_TRUE(manager.savePreset(factory.getChildFile("Default.ml")));
    ASSERT_TRUE(manager.savePreset(factory.getChildFile("Gate.ml")));
    manager.setPresetPath(folders.defaultPreset().getFullPathName());

    juce::Component parent;
    PresetController controller(parent, manager, 880);
    controller.buttonClicked(&controller.nextButton);
    EXPECT_EQ(manager.presetPath, factory.getChildFile("Gate.ml").getFullPathName());
    EXPECT_EQ(controller.saveDialogStartFile(), folders.userFolder().getChildFile("Gate.ml"));
    ASSERT_TRUE(folders.userFolder().createDirectory()); // as the save button does before its dialog
    controller.saveChosenFile(controller.saveDialogStartFile());
    EXPECT_TRUE(folders.userFolder().getChildFile("Gate.ml").existsAsFile()) << "nothing was written into the bundle";
    EXPECT_EQ(factory.getNumberOfChildFiles(juce::File::findFiles), 2);
}
} // namespace
