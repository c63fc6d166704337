// setStateInformation with any bytes: a rejected chunk changes nothing, an
// accepted one leaves a sound state, and whatever state results is written as
// a chunk that restores into another instance unchanged.
#include "engine/state_document.h"
#include "fuzz_checks.h"
#include "plugin/shell/processor.h"

#include <juce_events/juce_events.h>

namespace
{
struct Instances
{
    juce::ScopedJuceInitialiser_GUI framework;
    MorlaneTemplateAudioProcessor target, copy;
};

Instances& instances()
{
    static Instances* shared = new Instances; // lives for the whole run
    return *shared;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using fuzz_checks::require;
    auto& [framework, target, copy] = instances();
    juce::ignoreUnused(framework);

    const int sizeInBytes = static_cast<int>(std::min<size_t>(size, INT_MAX));
    const auto before = fuzz_checks::patternsOf(target);
    const auto pathBefore = target.presetManager.presetPath;
    const bool accepted = morlane::StateDocument::parseChunk(data, sizeInBytes) != nullptr;

    target.setStateInformation(data, sizeInBytes);
    if (!accepted)
    {
        require(fuzz_checks::sameBits(before, fuzz_checks::patternsOf(target)), "a rejected chunk changes nothing");
        require(pathBefore == target.presetManager.presetPath, "a rejected chunk keeps the preset path");
        return 0;
    }
    fuzz_checks::requireSoundState(target);

    juce::MemoryBlock chunk;
    target.getStateInformation(chunk);
    require(morlane::StateDocument::parseChunk(chunk.getData(), static_cast<int>(chunk.getSize())) != nullptr,
            "a written chunk is accepted");
    copy.setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
    require(fuzz_checks::sameBits(fuzz_checks::patternsOf(target), fuzz_checks::patternsOf(copy)),
            "a written chunk restores the same state");
    require(target.presetManager.presetPath == copy.presetManager.presetPath, "the preset path survives");
    return 0;
}
