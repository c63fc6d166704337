#include "state/preset_manager.h"

#include "engine/identity.h"
#include "state/edit_history.h"

namespace morlane
{
namespace
{
const juce::Identifier kProductAttribute{"product"};
const juce::Identifier kVersionAttribute{"version"};

// The current preset of a fresh instance. The per-user default keeps the path
// every release wrote into fresh states; the module's own is named in full.
juce::String initialPresetPath(const PresetFolders& folders)
{
    return folders.factoryIsBundled() ? folders.defaultPreset().getFullPathName() : kDefaultPresetPath;
}
} // namespace

PresetManager::PresetManager(juce::AudioProcessorValueTreeState& parameterTree, SequencerData* sequencer, int lanes,
                             const LaneNames& names, const PresetFolders& presetFolders)
    : parameters(parameterTree), presetPath(initialPresetPath(presetFolders)), sequencerData(sequencer),
      laneCount(juce::jlimit(0, kNumLanes, lanes)), laneNames(names), edits(parameterTree, sequencer),
      folders(presetFolders)
{
}

juce::Array<juce::File> PresetManager::getPresetList() const
{
    return presetsInFolder(juce::File(presetPath).getParentDirectory());
}

juce::Array<juce::File> PresetManager::presetsInFolder(const juce::File& folder)
{
    const juce::FileSearchPath searchPath(folder.getFullPathName());
    auto files = searchPath.findChildFiles(juce::File::findFiles, false, kPresetExtension);

    // The framework's directory search on Linux matches wildcards ignoring
    // case; preset names are matched exactly, so "X.ML" is not a preset.
    files.removeIf([](const juce::File& f) { return !f.getFileName().matchesWildcard(kPresetExtension, false); });
    files.sort();
    return files;
}

PresetProblem PresetManager::loadPreset(juce::File file)
{
    const auto problem = applyPreset(file);
    if (problem == PresetProblem::foreign)
    {
        if (onIncompatiblePreset)
            onIncompatiblePreset(file.getFileNameWithoutExtension());
    }
    else if (problem != PresetProblem::none && onUnreadablePreset)
    {
        onUnreadablePreset(file, problem);
    }
    return problem;
}

PresetProblem PresetManager::applyPreset(const juce::File& file)
{
    const auto reading = PresetReading::read(file);
    if (reading.problem != PresetProblem::none)
        return reading.problem;
    const auto& document = reading.document;

    // Everything is read before anything is stored.
    const auto contents = PluginState::readDocument(*document, parameters, laneCount);
    const bool becomesCurrent = contents.parameterState.isValid();

    if (editHistory != nullptr)
        editHistory->beginStep("Load Preset \"" + file.getFileNameWithoutExtension() + "\"");
    const EditHistory::Recording recording(editHistory, true);

    if (becomesCurrent)
        parameters.replaceState(contents.parameterState);
    if (contents.sequencer.has_value() && sequencerData != nullptr)
        StateDocument::storeSequencerValues(*contents.sequencer, *sequencerData);

    // The file becomes the current preset, unedited, only with its parameters;
    // patterns alone count as an edit of the preset shown.
    if (becomesCurrent)
    {
        edits.markClean();
        setPresetPath(file.getFullPathName());
    }
    if ((becomesCurrent || contents.sequencer.has_value()) && onStateChanged)
        onStateChanged();
    return PresetProblem::none;
}

std::unique_ptr<juce::XmlElement> PresetManager::createPresetDocument() const
{
    auto root = std::make_unique<juce::XmlElement>(kManufacturer);
    if (auto parameterState = PluginState::currentParameterState(parameters).createXml())
        root->addChildElement(parameterState.release());
    root->setAttribute(kProductAttribute, kProductName);
    root->setAttribute(kVersionAttribute, kProductVersion);
    if (sequencerData != nullptr)
        root->addChildElement(StateDocument::createSequencerElement(*sequencerData, laneCount, laneNames).release());
    return root;
}

bool PresetManager::savePreset(const juce::File& file)
{
    if (file == juce::File() || file.isDirectory())
        return false;

    // The framework writes into a temporary file beside the target and renames
    // it over the target only once it is complete, so a failed write leaves an
    // existing preset as it was.
    if (!createPresetDocument()->writeTo(file))
        return false;

    edits.markClean();
    setPresetPath(file.getFullPathName());
    if (onStateChanged)
        onStateChanged();
    return true;
}

void PresetManager::setPresetPath(const juce::String& path)
{
    presetPath = path;
    sendChangeMessage();
}
} // namespace morlane
