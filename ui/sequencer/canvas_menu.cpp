/*
 * Builds the canvas's popup menu from the edit history and the two layer flags, and carries out
 * the undo or redo chosen from it.
 */
#include "ui/sequencer/canvas_menu.h"

namespace morlane
{
juce::PopupMenu createCanvasMenu(const EditHistory* history, bool showEnvelope, bool showAudio)
{
    const bool canUndo = history != nullptr && history->canUndo();
    const bool canRedo = history != nullptr && history->canRedo();

    juce::PopupMenu menu;
    // canUndo is true only with a non-null history, so the name is fetched only then; otherwise
    // the item reads plain "Undo".
    juce::PopupMenu::Item undo(canUndo ? "Undo " + history->getUndoName() : juce::String("Undo"));
    undo.itemID = undoMenuItem;
    undo.isEnabled = canUndo;
    // Display text only: it binds no key.
    undo.shortcutKeyDescription = "Ctrl+Z";
    menu.addItem(std::move(undo));

    juce::PopupMenu::Item redo(canRedo ? "Redo " + history->getRedoName() : juce::String("Redo"));
    redo.itemID = redoMenuItem;
    redo.isEnabled = canRedo;
    redo.shortcutKeyDescription = "Ctrl+Shift+Z";
    menu.addItem(std::move(redo));

    menu.addSeparator();
    // The flag sets the tick; the item stays enabled either way.
    menu.addItem(showEnvelopeMenuItem, "Show envelope", true, showEnvelope);
    menu.addItem(showAudioMenuItem, "Show audio", true, showAudio);
    return menu;
}

void runCanvasMenuItem(int item, EditHistory* history)
{
    if (history == nullptr)
        return;
    // Other ids, the layer toggles included, fall through with no effect here.
    if (item == undoMenuItem)
        history->undo();
    else if (item == redoMenuItem)
        history->redo();
}
} // namespace morlane
