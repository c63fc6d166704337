#pragma once

#include "state/edit_history.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace morlane
{
// The canvas's right-click menu: undo and redo of the edit history, named
// after the step they apply ("Undo Draw Level"), greyed when there is none;
// then the two layers over the Level lane, ticked while they show.
enum CanvasMenuItem
{
    undoMenuItem = 1,
    redoMenuItem = 2,
    showEnvelopeMenuItem = 3,
    showAudioMenuItem = 4
};

juce::PopupMenu createCanvasMenu(const EditHistory* history, bool showEnvelope, bool showAudio);

// What choosing undo or redo does (any other item, and 0 for a dismissed menu, nothing).
void runCanvasMenuItem(int item, EditHistory* history);
} // namespace morlane
