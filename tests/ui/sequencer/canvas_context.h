#pragma once

#include "support/state/bare_instance.h"
#include "ui/editor_context.h"

// What the window is handed of a bare instance, as the plug-in hands it its own (the tests
// under tests/ui build it the same way in control_fixture.h, which these cannot include).
inline morlane::EditorContext canvasContextOf(testing_support::BareInstance& i)
{
    return {i.parameters,  i.sequencerData, i.currentStep, i.presetManager, i.preferenceManager, i.stateChangeAnnouncer,
            i.editHistory, i.hostTempo,     i.audioPeaks,  i.hostTransport, i.lastTrigger};
}
