/*
 * Wires parameters, sequencer data and presets together and passes all three to PluginState to
 * save or restore them as one chunk.
 */
#include "support/state/bare_instance.h"

#include "engine/identity.h"
#include "engine/state_document.h"
#include "state/parameter_set.h"
#include "state/plugin_state.h"

namespace testing_support
{
BareInstance::BareInstance()
    : parameters(*this, nullptr), presetManager(parameters, &sequencerData, morlane::kNumLanes, morlane::kLaneNames),
      preferenceManager(morlane::kManufacturer, morlane::kProductName)
{
    // Linked in the body because editHistory is declared after presetManager and is constructed
    // from it.
    presetManager.editHistory = &editHistory;
    morlane::addPluginParameters(parameters);
    // Follows the adding of parameters, so the finished instance starts out clean.
    presetManager.edits.markClean();
    presetManager.onStateChanged = [this] { stateChangeAnnouncer.markChanged(); };
}

BareInstance::~BareInstance() = default;

void BareInstance::getStateInformation(juce::MemoryBlock& destData)
{
    morlane::PluginState::writeChunk(parameters, presetManager, sequencerData, destData);
}

void BareInstance::setStateInformation(const void* data, int sizeInBytes)
{
    // A chunk that is refused announces no change.
    if (morlane::PluginState::restoreChunk(data, sizeInBytes, parameters, presetManager, sequencerData))
    {
        stateChangeAnnouncer.markChanged();
        stateChangeAnnouncer.flush();
    }
}
} // namespace testing_support
