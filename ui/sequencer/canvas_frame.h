#pragma once

#include "engine/envelope_engine.h"
#include "engine/sequencer_data.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace morlane
{
// What the canvas shows at one moment, read once from the instance for a paint
// or a timer tick: the selected pattern's steps and length, the parameters as
// the engine reads them, the step the engine plays, and the canvas's colours.
struct CanvasFrame
{
    int pattern = 0;
    float storedLength = 0.0f; // as stored (the play marker compares it with the play step)
    int length = 0;            // the steps it stands for, 1 to 32
    float denominator = 0.0f;  // the rate's, which groups the grid
    ParameterValues values{};
    std::array<std::array<float, kMaxSteps>, kNumLanes> lanes{};
    int playStep = 0;
    juce::Colour primary, primaryDim; // the envelope heard, the output's level
    juce::Colour secondary;           // the steps

    // The pattern of a "PatternNumber" value, with the parameters' values and the rate denominator.
    static CanvasFrame read(const SequencerData& data, float patternNumber, float denominator,
                            const ParameterValues& values, int playStep) noexcept;

    EngineSettings settings() const noexcept { return convertParameters(values); }
    // The top of the gain scale the envelope and the audio share: 1 (the dry level), or the depth's
    // gain above 100 %.
    float gainTop() const noexcept;
    // Whether the step's column is lit: the play step lies inside the pattern.
    bool playing() const noexcept;

    // Whether two frames show the same on every layer that does not move while a pattern plays
    // (the play step aside): the pattern, its steps and length, the denominator, and the swing and
    // depth that place the audio and scale the gain.
    bool showsSameAs(const CanvasFrame& other) const noexcept;
};
} // namespace morlane
