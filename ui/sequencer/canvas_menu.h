#pragma once

#include "state/edit_history.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace morlane
{
// The canvas's right-click menu: undo and redo of the edit history, named
// after the step they apply ("Undo Draw Level"), greyed when there is none.
enum CanvasMenuItem
{
    undoMenuItem = 1,
    redoMenuItem = 2
};

juce::PopupMenu createCanvasMenu(const EditHistory* history);

// What choosing an item does (0, a dismissed menu, does nothing).
void runCanvasMenuItem(int item, EditHistory* history);
} // namespace morlane
