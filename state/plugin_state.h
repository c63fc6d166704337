#pragma once

#include "engine/state_document.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace morlane
{
class PresetManager;

// What a state document or preset holds, read completely before anything is
// applied. An invalid tree, an empty path or an empty sequencer part stands for
// an element or attribute the document does not have: that part stays as it is.
// presetEdited is what a state says of its preset (false when it says nothing).
struct DocumentContents
{
    juce::ValueTree parameterState;
    juce::String presetPath;
    bool presetEdited = false;
    std::optional<SequencerValues> sequencer;
};

// The plug-in's state against its parameter tree: the chunk the host stores,
// and the reading of a document's parameter part that states and presets share.
class PluginState
{
public:
    // The chunk of the current state: parameters, preset path (and whether the
    // preset was edited) and all eight patterns.
    static void writeChunk(juce::AudioProcessorValueTreeState& parameters, const PresetManager& presets,
                           const SequencerData& sequencer, juce::MemoryBlock& destination);

    // A copy of the parameter tree's state with every parameter's current value.
    // The tree takes a value only through the parameter's listeners, which the
    // formats call for a host's automation only after the audio thread took it,
    // so the values are taken from the parameters as the engine reads them.
    static juce::ValueTree currentParameterState(juce::AudioProcessorValueTreeState& parameters);

    // What a chunk holds, or nothing when it is damaged (see StateDocument::parseChunk).
    static std::optional<DocumentContents>
    readChunk(const void* data, int sizeInBytes, const juce::AudioProcessorValueTreeState& parameters, int laneCount);

    // Restores a chunk the host stored. A damaged chunk changes nothing; a sound
    // one is read completely before any of it is applied: its parameter state,
    // its preset path (made current and announced) and its patterns, each only
    // where the chunk has it, and the restored state becomes the preset
    // library's starting point, edited or not as the chunk says; the library's
    // edit history, made to another state, is emptied. True when the chunk was
    // applied.
    static bool restoreChunk(const void* data, int sizeInBytes, juce::AudioProcessorValueTreeState& parameters,
                             PresetManager& presets, SequencerData& sequencer);

    // Reads a document's parameter state (the root's first child of the
    // parameter tree's type), its "presetPath" and "presetEdited" and its
    // "Sequencer" element. Checks nothing about the root: the carriers do that.
    static DocumentContents readDocument(const juce::XmlElement& root,
                                         const juce::AudioProcessorValueTreeState& parameters, int laneCount);

    // The parameter state a document's parameter element stands for: one
    // "PARAM" per parameter of the tree that the element names (the first
    // child with that "id"), its "value" read as any other number. Parameters
    // it does not name keep their current values (written into the tree), but
    // for those added after the first release (version hint above 0), which take
    // their defaults; anything else in it is not kept.
    static juce::ValueTree readParameterState(const juce::XmlElement& element,
                                              const juce::AudioProcessorValueTreeState& parameters);
};
} // namespace morlane
