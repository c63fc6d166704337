#include "state/preset_manager.h"

#include "engine/identity.h"
#include "state/edit_history.h"

namespace morlane
{
namespace
{
const juce::Identifier kProductAttribute{"product"};
const juce::Identifier kVersionAttribute{"version"};

// The document in a preset file, or nothing when the file cannot be read, is
// too large to be a preset, or is not well-formed XML. The text is parsed on
// its own, so a document cannot make the parser open other files.
std::unique_ptr<juce::XmlElement> readPresetDocument(const juce::File& file)
{
    if (!file.existsAsFile())
        return {};

    juce::FileInputStream in(file);
    if (!in.openedOk())
        return {};

    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock(bytes, PresetManager::kMaxPresetFileSize + 1);
    if (static_cast<juce::int64>(bytes.getSize()) > PresetManager::kMaxPresetFileSize)
        return {};

    return StateDocument::parseDocumentText(bytes.getData(), static_cast<int>(bytes.getSize()));
}
} // namespace

PresetManager::PresetManager(juce::AudioProcessorValueTreeState& parameterTree, SequencerData* sequencer, int lanes,
                             const LaneNames& names)
    : parameters(parameterTree), presetPath(kDefaultPresetPath), sequencerData(sequencer),
      laneCount(juce::jlimit(0, kNumLanes, lanes)), laneNames(names), edits(parameterTree, sequencer)
{
}

juce::Array<juce::File> PresetManager::getPresetList() const
{
    const auto folder = juce::File(presetPath).getParentDirectory();
    const juce::FileSearchPath searchPath(folder.getFullPathName());
    auto files = searchPath.findChildFiles(juce::File::findFiles, false, kPresetExtension);

    // The framework's directory search on Linux matches wildcards ignoring
    // case; preset names are matched exactly, so "X.ML" is not a preset.
    files.removeIf([](const juce::File& f) { return !f.getFileName().matchesWildcard(kPresetExtension, false); });
    return files;
}

void PresetManager::loadPreset(juce::File file)
{
    const auto document = readPresetDocument(file);
    if (document == nullptr)
        return;

    if (document->getTagName() != kManufacturer || document->getStringAttribute(kProductAttribute) != kProductName)
    {
        if (onIncompatiblePreset)
            onIncompatiblePreset(file.getFileNameWithoutExtension());
        return;
    }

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
