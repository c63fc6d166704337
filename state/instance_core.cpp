/*
 * Joins one instance's parameter tree, patterns, preset library and edit history, and passes the
 * host's chunk to and from PluginState, telling the host after a restore that succeeded.
 */
#include "state/instance_core.h"

#include "engine/identity.h"
#include "state/parameter_set.h"
#include "state/plugin_state.h"

namespace morlane
{
InstanceCore::InstanceCore(juce::AudioProcessor& processor)
    : parameters(processor, nullptr), presetManager(parameters, &sequencerData, kNumLanes, kLaneNames),
      preferenceManager(kManufacturer, kProductName), stateChangeAnnouncer(processor)
{
    // Linked here rather than in the initialiser list because editHistory is declared after
    // presetManager and is itself built from it.
    presetManager.editHistory = &editHistory;
    addPluginParameters(parameters);
    // A fresh instance holds what the default preset holds, unedited; loads and
    // saves of presets change the host's project.
    presetManager.edits.markClean();
    presetManager.onStateChanged = [this] { stateChangeAnnouncer.markChanged(); };
}

InstanceCore::~InstanceCore() = default;

void InstanceCore::writeState(juce::MemoryBlock& destination)
{
    PluginState::writeChunk(parameters, presetManager, sequencerData, destination);
}

bool InstanceCore::restoreState(const void* data, int sizeInBytes)
{
    // A refused chunk returns before the announcer is touched.
    if (!PluginState::restoreChunk(data, sizeInBytes, parameters, presetManager, sequencerData))
        return false;
    stateChangeAnnouncer.markChanged();
    stateChangeAnnouncer.flush();
    return true;
}
} // namespace morlane
