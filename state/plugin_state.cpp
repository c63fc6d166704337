#include "state/plugin_state.h"

#include "engine/parameter_table.h"
#include "state/edit_history.h"
#include "state/preset_manager.h"

#include <algorithm>

namespace morlane
{
void PluginState::writeChunk(juce::AudioProcessorValueTreeState& parameters, const PresetManager& presets,
                             const SequencerData& sequencer, juce::MemoryBlock& destination)
{
    const auto parameterState = currentParameterState(parameters).createXml();
    const auto document = StateDocument::createStateElement(*parameterState, presets.presetPath, presets.isEdited(),
                                                            sequencer, presets.laneCount, presets.laneNames);
    StateDocument::writeChunk(*document, destination);
}

juce::ValueTree PluginState::currentParameterState(juce::AudioProcessorValueTreeState& parameters)
{
    auto state = parameters.copyState();
    for (auto child : state)
    {
        const auto id = child.getProperty(StateDocument::kIdAttribute).toString();
        if (const auto* value = parameters.getRawParameterValue(id))
            child.setProperty(StateDocument::kValueAttribute, static_cast<double>(value->load()), nullptr);
    }
    return state;
}

std::optional<DocumentContents> PluginState::readChunk(const void* data, int sizeInBytes,
                                                       const juce::AudioProcessorValueTreeState& parameters,
                                                       int laneCount)
{
    const auto document = StateDocument::parseChunk(data, sizeInBytes);
    if (document == nullptr)
        return std::nullopt;
    return readDocument(*document, parameters, laneCount);
}

bool PluginState::restoreChunk(const void* data, int sizeInBytes, juce::AudioProcessorValueTreeState& parameters,
                               PresetManager& presets, SequencerData& sequencer)
{
    const auto contents = readChunk(data, sizeInBytes, parameters, presets.laneCount);
    if (!contents.has_value())
        return false;
    if (contents->parameterState.isValid())
        parameters.replaceState(contents->parameterState);
    if (contents->presetPath.isNotEmpty())
        presets.setPresetPath(contents->presetPath);
    if (contents->sequencer.has_value())
        StateDocument::storeSequencerValues(*contents->sequencer, sequencer);
    presets.edits.markRestored(contents->presetEdited);
    if (presets.editHistory != nullptr)
        presets.editHistory->clear();
    return true;
}

DocumentContents PluginState::readDocument(const juce::XmlElement& root,
                                           const juce::AudioProcessorValueTreeState& parameters, int laneCount)
{
    DocumentContents contents;
    if (const auto* parameterState = StateDocument::findChild(root, parameters.state.getType().toString()))
        contents.parameterState = readParameterState(*parameterState, parameters);
    contents.presetPath = root.getStringAttribute(StateDocument::kPresetPathAttribute);
    contents.presetEdited = root.getBoolAttribute(StateDocument::kPresetEditedAttribute);
    if (const auto* sequencer = StateDocument::findChild(root, StateDocument::kSequencerTag.toString()))
        contents.sequencer = StateDocument::readSequencerElement(*sequencer, laneCount);
    return contents;
}

juce::ValueTree PluginState::readParameterState(const juce::XmlElement& element,
                                                const juce::AudioProcessorValueTreeState& parameters)
{
    // The tree is rebuilt rather than taken as it is: the parameter tree links
    // each parameter to the child that carries its "id", whatever else the
    // element holds, and a damaged element (duplicates, children without a
    // value, foreign elements) would leave parameters whose values are then
    // no longer written back.
    juce::StringArray ids;
    for (auto* parameter : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            ids.add(ranged->paramID);

    // In document order, so that a state read and written again is the same text.
    juce::ValueTree state(parameters.state.getType());
    for (auto* child = StateDocument::firstElement(element); child != nullptr;
         child = StateDocument::nextElement(*child))
    {
        const auto id = child->getStringAttribute(StateDocument::kIdAttribute);
        if (!ids.contains(id) || state.getChildWithProperty(StateDocument::kIdAttribute, id).isValid())
            continue;
        juce::ValueTree entry(StateDocument::kParamTag);
        entry.setProperty(StateDocument::kIdAttribute, id, nullptr);
        entry.setProperty(StateDocument::kValueAttribute,
                          static_cast<double>(StateDocument::readValue(*child, StateDocument::kValueAttribute)),
                          nullptr);
        state.appendChild(entry, nullptr);
    }

    // The parameters the element does not name keep their values, written into
    // the tree: the parameter tree does not write a value into an entry it adds
    // itself until that parameter next changes, so the next saved state would
    // otherwise lose it. A parameter added after the first release that the
    // element does not name takes its default instead: the document was written
    // before the parameter existed, by a release that played as its default does.
    for (auto* parameter : parameters.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
        if (ranged == nullptr || state.getChildWithProperty(StateDocument::kIdAttribute, ranged->paramID).isValid())
            continue;
        const auto* definition = std::find_if(kParameterTable.begin(), kParameterTable.end(),
                                              [ranged](const auto& p) { return ranged->paramID == p.id; });
        const bool later = definition != kParameterTable.end() && definition->versionHint > 0;
        juce::ValueTree entry(StateDocument::kParamTag);
        entry.setProperty(StateDocument::kIdAttribute, ranged->paramID, nullptr);
        entry.setProperty(
            StateDocument::kValueAttribute,
            static_cast<double>(later ? definition->defaultValue : ranged->convertFrom0to1(ranged->getValue())),
            nullptr);
        state.appendChild(entry, nullptr);
    }
    return state;
}
} // namespace morlane
