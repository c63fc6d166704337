/*
 * Builds the preset strip and turns presses into loads, saves and steps on the preset manager.
 * Dialogs and questions answer later through stored callbacks, which lead to loadChosenFile and
 * saveChosenFile. The current preset is read from the manager's path whenever it is needed, so
 * only the edited mark last shown is remembered here. The manager's change message then refreshes
 * the name.
 */
#include "ui/preset_controller.h"

#include "engine/identity.h"
#include "ui/control_texts.h"
#include "ui/incompatible_preset_alert.h"
#include "ui/palette.h"
#include "ui/preset_problem_alert.h"
#include "ui/replace_preset_alert.h"

namespace morlane
{
namespace
{
// A preset path as a file. The path may come from any project or preset, so a
// path that is not absolute names no file rather than one beside the host.
juce::File presetFile(const juce::String& path)
{
    return juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
}
} // namespace

// The two alerts have separate owners, so a notice does not close a replace question that is still
// open.
PresetController::PresetController(juce::Component& parent, PresetManager& manager, int width)
    : parentComponent(parent), presetManager(manager), replaceQuestion(parent), notice(parent)
{
    presetNameButton.setColour(Morlane_TextButton::foregroundColourId, Colours::white);
    presetNameButton.setColour(Morlane_TextButton::pressedColourId, Colours::grey);

    // The name keeps 200 pixels free on either side: at width 1000 it runs from 200 to 800.
    presetNameButton.setBounds(200, 15, width - 400, 20);
    showPresetName();
    parentComponent.addAndMakeVisible(presetNameButton);

    struct Placement
    {
        Morlane_ShapeButton& button;
        int x, glyph;
    };
    // Positions count from the right edge: at width 1000 the buttons start at 889, 914, 939 and
    // 966, each 20 wide.
    const Placement placements[] = {{previousButton, width - 111, 2},
                                    {nextButton, width - 86, 3},
                                    {browseButton, width - 61, 5},
                                    {saveButton, width - 34, 4}};
    for (const auto& p : placements)
    {
        p.button.setBounds(p.x, 16, 20, 20);
        p.button.setShape(p.glyph);
        p.button.setColour(Morlane_ShapeButton::foregroundColourId, Colours::white);
        p.button.setColour(Morlane_ShapeButton::pressedColourId, Colours::grey);
        p.button.addListener(this);
        parentComponent.addAndMakeVisible(p.button);
    }

    previousButton.setTooltip(presetButtonTooltip(PresetButton::previous));
    nextButton.setTooltip(presetButtonTooltip(PresetButton::next));
    browseButton.setTooltip(presetButtonTooltip(PresetButton::browse));
    saveButton.setTooltip(presetButtonTooltip(PresetButton::save));

    presetManager.addChangeListener(this);
    presetManager.onIncompatiblePreset = [this](const juce::String& name)
    { tellUser(incompatiblePresetAlertOptions(name)); };
    presetManager.onUnreadablePreset = [this](const juce::File& file, PresetProblem problem)
    { tellUser(presetProblemAlertOptions(file, problem)); };
    // The name is followed through mouse events because mouseDown needs the modifier keys, which
    // buttonClicked does not receive.
    presetNameButton.addMouseListener(this, false);

    loadCallback = [this](const juce::FileChooser& chooser) { loadChosenFile(chooser.getResult()); };
    saveCallback = [this](const juce::FileChooser& chooser) { saveChosenFile(chooser.getResult()); };
    // Only result 1, the first button, means yes; the second button and Escape give 0 and keep the
    // file. If another question takes this one's place, answer is not called at all.
    askToReplace = [this](const juce::File& preset, std::function<void(bool)> answer)
    { replaceQuestion.show(replacePresetAlertOptions(preset), [answer](int result) { answer(result == 1); }); };
    tellUser = [this](const juce::MessageBoxOptions& alert) { notice.show(alert); };
}

PresetController::~PresetController()
{
    // The manager is only referenced and may live on, so the hooks that captured this object are
    // cleared before it goes.
    presetManager.onIncompatiblePreset = nullptr;
    presetManager.onUnreadablePreset = nullptr;
    presetManager.removeChangeListener(this);
    presetNameButton.removeMouseListener(this);
    for (auto* button : {&previousButton, &nextButton, &browseButton, &saveButton})
        button->removeListener(this);
    // Closes a dialog that is still open; its callback then does nothing (the
    // alerts close with their owners).
    fileChooser.reset();
    loadCallback = nullptr;
    saveCallback = nullptr;
}

void PresetController::buttonClicked(juce::Button* button)
{
    if (button == &saveButton)
    {
        // The user's own folder, which the dialog proposes, is made when it is missing
        // (as after installing only the bundles).
        presetManager.folders.userFolder().createDirectory();
        // Held as a member because launchAsync returns at once and the dialog must not outlive its
        // chooser. Opening another dialog, to load or to save, closes the previous one.
        fileChooser = std::make_unique<juce::FileChooser>("Save Preset", saveDialogStartFile(), kPresetExtension, true,
                                                          false, nullptr);
        // No overwrite warning is requested from the dialog: saveChosenFile asks itself, once the
        // extension has been added and the final name is known.
        fileChooser->launchAsync(juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                                 saveCallback);
    }
    else if (button == &previousButton)
    {
        stepPreset(-1);
    }
    else if (button == &nextButton)
    {
        stepPreset(+1);
    }
    else if (button == &browseButton)
    {
        openLoadPresetDialog(false);
    }
}

void PresetController::openLoadPresetDialog(bool startAtCurrentPreset)
{
    const juce::File start =
        startAtCurrentPreset ? presetFile(presetManager.presetPath) : presetManager.folders.browseFolder();
    fileChooser = std::make_unique<juce::FileChooser>("Load Preset", start, kPresetExtension, true, false, nullptr);
    fileChooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                             loadCallback);
}

void PresetController::stepPreset(int direction)
{
    const auto presets = presetManager.getPresetList();
    const auto current = presetFile(presetManager.presetPath).getFullPathName();

    int index = -1;
    for (int i = 0; i < presets.size(); ++i)
        if (presets.getReference(i).getFullPathName() == current)
            index = i;

    // Without a current preset in the list there is no place to step from, so either direction
    // loads the default. An empty list also ends here, which keeps count above zero for the modulo
    // below.
    if (index < 0 || current.isEmpty())
    {
        presetManager.loadPreset(presetManager.folders.defaultPreset());
        return;
    }

    // Once round the folder from the current preset (which comes last), past
    // every file that cannot be loaded.
    juce::Array<SkippedPreset> skipped;
    const int count = presets.size();
    for (int offset = 1; offset <= count; ++offset)
    {
        // The remainder of a negative number is negative in C++, hence the added count: from index
        // 0 of 5, one step back gives -1, then 4. At offset 5 the index is 0 again, the current
        // preset itself.
        const auto& file = presets.getReference(((index + direction * offset) % count + count) % count);
        const auto problem = presetManager.applyPreset(file);
        if (problem == PresetProblem::none)
        {
            if (!skipped.isEmpty())
                tellUser(skippedPresetsAlertOptions(skipped, file));
            return;
        }
        skipped.add({file, problem});
    }
    // Reached only when the whole round failed, the current preset included; the empty file tells
    // the alert that nothing was loaded.
    tellUser(skippedPresetsAlertOptions(skipped, {}));
}

void PresetController::mouseDown(const juce::MouseEvent& event)
{
    // Ctrl is tested first, so Ctrl and Alt together show the folder.
    if (event.mods.isCtrlDown())
        folderOpener.showPresetFolder(presetFile(presetManager.presetPath));
    else if (event.mods.isAltDown())
        openLoadPresetDialog(false);
    else
        openLoadPresetDialog(true);
}

void PresetController::loadChosenFile(const juce::File& chosen)
{
    if (chosen.getFullPathName().isEmpty())
        return;
    presetManager.loadPreset(chosen);
}

void PresetController::saveChosenFile(const juce::File& chosen)
{
    if (chosen.getFullPathName().isEmpty())
        return;
    const auto file = presetFileFor(chosen);
    // The check uses the completed name: choosing "Lead" looks for "Lead.ml", the file that would
    // really be overwritten.
    if (!file.existsAsFile())
    {
        presetManager.savePreset(file);
        return;
    }

    // The answer can come long after this method has returned, so the file is captured by value
    // and the controller through a weak reference that turns null when it is destroyed.
    askToReplace(file,
                 [owner = juce::WeakReference<PresetController>(this), file](bool replace)
                 {
                     if (replace && owner != nullptr)
                         owner->presetManager.savePreset(file);
                 });
}

juce::File PresetController::presetFileFor(const juce::File& chosen)
{
    // The constant is the choosers' wildcard, so the suffix is what follows its star. It is
    // appended, not swapped in: "Lead.v2" becomes "Lead.v2.ml".
    const juce::String extension = juce::String(kPresetExtension).fromFirstOccurrenceOf("*", false, false);
    if (chosen.getFileName().endsWith(extension))
        return chosen;
    return chosen.getSiblingFile(chosen.getFileName() + extension);
}

juce::File PresetController::saveDialogStartFile() const
{
    // The factory presets that came with the module are read only: a preset of theirs
    // is saved under its name in the user's own folder.
    const auto& folders = presetManager.folders;
    const auto current = presetFile(presetManager.presetPath);
    if (folders.factoryIsBundled() && current.getParentDirectory() == folders.factoryFolder())
        return folders.userFolder().getChildFile(current.getFileName());
    // For other presets the folder is swapped within the path: "/x/Factory/Lead.ml" proposes
    // "/x/User/Lead.ml". A path without that folder name stays as it is.
    return presetFile(presetManager.presetPath.replace("/Factory/", "/User/", false));
}

void PresetController::changeListenerCallback(juce::ChangeBroadcaster*)
{
    showPresetName();
}

void PresetController::showPresetName()
{
    // Remembers which mark is on show, for showEditedMark to compare with.
    shownEdited = presetManager.isEdited();
    // Only the name is wanted here, so the path goes unchecked: a relative path, which presetFile
    // turns into no file, still shows its name.
    presetNameButton.text =
        juce::File::createFileWithoutCheckingPath(presetManager.presetPath).getFileNameWithoutExtension() +
        (shownEdited ? " *" : "");
    presetNameButton.setTooltip(presetNameTooltip(
        juce::File::createFileWithoutCheckingPath(presetManager.presetPath).getFileNameWithoutExtension(),
        shownEdited));
    presetNameButton.repaint();
}

void PresetController::showEditedMark()
{
    // Compared first, so that timer calls rebuild and repaint the name only when the mark changes.
    if (presetManager.isEdited() != shownEdited)
        showPresetName();
}
} // namespace morlane
