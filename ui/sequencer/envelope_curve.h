#pragma once

#include "engine/cycle_gain.h"
#include "engine/sequencer_data.h"

#include <array>
#include <vector>

namespace morlane
{
// The envelope the listener hears, for the canvas: the gain the engine applies
// over one pass of the shown pattern (engine/cycle_gain.h), sampled at points
// close enough for the canvas to draw a smooth line, each point placed by its
// step and its position in that step. It is rendered again only when what it
// depends on changed: the pattern's steps and length, the parameters and the
// tempo. Message thread only.
class EnvelopeCurve
{
public:
    // Points per step pitch of the canvas (two a pixel at the design size).
    static constexpr int kPointsPerPitch = 48;

    struct Inputs
    {
        int pattern = -1;
        float length = 0.0f;
        std::array<std::array<float, kMaxSteps>, kNumLanes> lanes{};
        ParameterValues values{};
        float tempo = 0.0f;
        bool operator==(const Inputs&) const = default;
    };
    static Inputs inputsOf(const SequencerData& data, int pattern, const ParameterValues& values, float tempo);

    struct Point
    {
        int sample;     // in the pass
        float gain;     // what the engine multiplies the input by there
        int step;       // the step it belongs to
        float position; // how far into the step, 0 to 1 (1: the next step's first sample)
    };

    // Renders the gain again when the inputs differ from the last ones; true when it did.
    bool update(const SequencerData& data, const Inputs& inputs);

    const std::vector<Point>& getPoints() const noexcept { return points; }
    const CycleGain& getGain() const noexcept { return gain; }
    const Inputs& getInputs() const noexcept { return last; }

private:
    Inputs last;
    bool rendered = false;
    CycleGain gain;
    std::vector<Point> points;
};
} // namespace morlane
