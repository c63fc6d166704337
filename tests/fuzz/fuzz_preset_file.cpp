// loadPreset with any file contents: an alert or an unreadable file changes
// nothing, a loaded preset leaves a sound state, and saving it again writes a
// file that loads back unchanged.
#include "engine/state_document.h"
#include "fuzz_checks.h"
#include "plugin/shell/processor.h"

#include <juce_events/juce_events.h>

namespace
{
// Both processors live in one process: target takes the fuzz input, while copy only loads what
// target has saved. The framework member comes first because members are built in order and the
// processors need JUCE initialised.
struct Instances
{
    juce::ScopedJuceInitialiser_GUI framework;
    MorlaneTemplateAudioProcessor target, copy;
    juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getChildFile("pulsane_fuzz_preset_" + juce::Uuid().toString());
    // Shared by both processors' callbacks, which capture this, so the object must stay at one
    // address.
    int alerts = 0;

    Instances()
    {
        folder.createDirectory();
        target.presetManager.onIncompatiblePreset = [this](const juce::String&) { ++alerts; };
        copy.presetManager.onIncompatiblePreset = [this](const juce::String&) { ++alerts; };
    }
};

Instances& instances()
{
    // Never deleted, so target enters each input with the state the previous one left.
    static Instances* shared = new Instances;
    return *shared;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using fuzz_checks::require;
    auto& run = instances();

    const auto input = run.folder.getChildFile("Input.ml");
    // JUCE deletes the file when given zero bytes, so an empty input exercises loading a missing
    // file.
    input.replaceWithData(data, size);

    const auto before = fuzz_checks::patternsOf(run.target);
    const auto pathBefore = run.target.presetManager.presetPath;
    run.alerts = 0;
    run.target.presetManager.loadPreset(input);
    if (run.alerts > 0)
    {
        require(fuzz_checks::sameBits(before, fuzz_checks::patternsOf(run.target)), "an alert changes nothing");
        require(pathBefore == run.target.presetManager.presetPath, "an alert keeps the preset path");
        return 0;
    }
    // A load that raised no alert gets here even if the file was unreadable, so the checks below
    // cover the unchanged state too.
    fuzz_checks::requireSoundState(run.target);

    const auto saved = run.folder.getChildFile("Saved.ml");
    require(run.target.presetManager.savePreset(saved), "a preset can be saved");
    run.copy.presetManager.loadPreset(saved);
    // The count was still zero after target's load, so an alert here can only come from copy.
    require(run.alerts == 0, "a saved preset is compatible");
    require(fuzz_checks::sameBits(fuzz_checks::patternsOf(run.target), fuzz_checks::patternsOf(run.copy)),
            "a saved preset loads back unchanged");
    return 0;
}
