#pragma once

#include "state/folder_opener.h"
#include "state/preset_manager.h"
#include "ui/shape_button.h"
#include "ui/text_button.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace morlane
{
// The preset strip at the top of the window: the current preset's name and
// buttons for the previous and next preset, browsing and saving. It places its
// five buttons in the parent component, follows the preset manager's change
// messages and opens the load and save dialogs (the desktop's own dialog when
// there is one, else the framework's). Message thread only.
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

    // What the dialogs do with the file the user chose; an empty file means cancelled.
    void loadChosenFile(const juce::File& chosen);
    void saveChosenFile(const juce::File& chosen);

    // Where the save dialog starts: the current preset, moved from the factory
    // folder to the user folder.
    juce::File saveDialogStartFile() const;

    // Steps through the presets of the current folder (-1 previous, +1 next).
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

private:
    void showPresetName();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetController)
};
} // namespace morlane
