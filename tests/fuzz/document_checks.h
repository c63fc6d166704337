#pragma once

#include "engine/sequencer_rules.h"
#include "engine/state_document.h"
#include "fuzz_checks.h"
#include "state/plugin_state.h"
#include "support/state/bare_instance.h"

#include <juce_events/juce_events.h>

// Checks of what the state layer reads from a document, for the targets that
// give the parsers their input directly: nothing is applied to an instance, so
// an input costs the parsing and reading alone.
namespace fuzz_checks
{
// The parameter tree documents are read against, made once for the whole run.
struct DocumentReader
{
    juce::ScopedJuceInitialiser_GUI framework;
    testing_support::BareInstance instance;
};

inline DocumentReader& documentReader()
{
    static auto* shared = new DocumentReader; // lives for the whole run
    return *shared;
}

// Reads a document as states and presets are read, and checks what comes out:
// the parameter part names every parameter of the tree once with a finite value,
// lengths are whole numbers 1..32 and step values inside their lanes' ranges. (Writing what was read
// and reading it back is the whole-processor targets' round trip: the writer
// always writes all 1024 steps, which would cost more than the reading.)
inline void requireSoundReading(const juce::XmlElement& root)
{
    using morlane::StateDocument;
    auto& parameters = documentReader().instance.parameters;
    const auto contents = morlane::PluginState::readDocument(root, parameters, morlane::kNumLanes);

    if (contents.parameterState.isValid())
    {
        require(contents.parameterState.hasType(parameters.state.getType()), "the parameter state has the tree's type");
        require(contents.parameterState.getNumChildren() == parameters.processor.getParameters().size(),
                "the parameter state names every parameter once");
        for (const auto& entry : contents.parameterState)
        {
            require(parameters.getParameter(entry[StateDocument::kIdAttribute].toString()) != nullptr,
                    "the parameter state names only the tree's parameters");
            require(std::isfinite(static_cast<double>(entry[StateDocument::kValueAttribute])),
                    "parameter values are finite");
        }
    }

    if (!contents.sequencer.has_value())
        return;
    const auto& values = *contents.sequencer;
    for (const auto& length : values.patternLength)
        if (length.has_value())
            require(*length >= 1.0f && *length <= 32.0f && *length == std::floor(*length),
                    "pattern length is a whole number 1..32");
    for (const auto& pattern : values.stepValues)
        for (int lane = 0; lane < morlane::kNumLanes; ++lane)
            for (const auto& step : pattern[static_cast<size_t>(lane)])
                if (step.has_value())
                    require(*step >= 0.0f && *step <= morlane::laneMaximum(lane),
                            "lane values are inside their ranges");
}
} // namespace fuzz_checks
