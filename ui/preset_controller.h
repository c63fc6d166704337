#pragma once

#include "state/folder_opener.h"
#include "state/preset_manager.h"
#include "ui/owned_alert.h"
#include "ui/shape_button.h"
#include "ui/text_button.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace morlane
{
// The preset strip at the top of the window: the current preset's name (with
// " *" after it while the state is edited since the preset was loaded or
// saved) and buttons for the previous and next preset, browsing and saving. It
// places its five buttons in the parent component, follows the preset
// manager's change messages and opens the load and save dialogs (the desktop's
// own dialog when there is one, else the framework's). Saving onto an existing
// preset asks first. A preset that cannot be loaded is named in an alert with
// what is wrong with it; previous and next pass over such files to the next
// one that loads, and say which they passed over. Message thread only.
class PresetController : public juce::Button::Listener, public juce::ChangeListener, public juce::MouseListener
{
public:
    PresetController(juce::Component& parentComponent, PresetManager& presetManager, int width);
    ~PresetController() override;

    // Opens the load dialog at the current preset, or at the product's preset folder.
    void openLoadPresetDialog(bool startAtCurrentPreset);

    void buttonClicked(juce::Button* button) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    // From the name button: Ctrl shows the preset's folder in the file manager,
    // Alt opens the load dialog at the preset folder, a plain press at the preset.
    void mouseDown(const juce::MouseEvent& event) override;

    // What the dialogs do with the file the user chose; an empty file means
    // cancelled. A name saved without ".ml" gets it; a file that exists is
    // replaced only once the user says so in the replace question.
    void loadChosenFile(const juce::File& chosen);
    void saveChosenFile(const juce::File& chosen);

    // The file a chosen name is saved as: with ".ml" added when it does not end so.
    static juce::File presetFileFor(const juce::File& chosen);

    // Shows or clears the edited mark when the state's edits changed it (the
    // window's timer calls this).
    void showEditedMark();

    // Where the save dialog starts: the current preset, moved from the factory
    // folder to the user folder.
    juce::File saveDialogStartFile() const;

    // Steps through the presets of the current folder (-1 previous, +1 next),
    // past files that cannot be loaded.
    void stepPreset(int direction);

    juce::Component& parentComponent;
    PresetManager& presetManager;
    Morlane_TextButton presetNameButton;
    Morlane_ShapeButton previousButton;
    Morlane_ShapeButton nextButton;
    Morlane_ShapeButton saveButton;
    Morlane_ShapeButton browseButton;
    std::function<void(const juce::FileChooser&)> loadCallback;
    std::function<void(const juce::FileChooser&)> saveCallback;
    std::unique_ptr<juce::FileChooser> fileChooser;
    // Shows folders without a shell; its launcher can be replaced.
    FolderOpener folderOpener;
    // Asks whether a preset file may be replaced and calls back with the
    // answer, never after the controller is gone. By default the replace
    // question in the framework's alert window, which closes with the window;
    // tests put their own in.
    std::function<void(const juce::File& preset, std::function<void(bool replace)> answer)> askToReplace;
    // Tells the user something that went wrong (a preset that cannot be used).
    // By default an alert in the framework's alert window, one at a time,
    // closed with the controller; tests put their own in.
    std::function<void(const juce::MessageBoxOptions& alert)> tellUser;
    // The replace question and the last alert, while they are open.
    OwnedAlert replaceQuestion;
    OwnedAlert notice;

private:
    void showPresetName();

    bool shownEdited = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE(PresetController)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetController)
};
} // namespace morlane
