#pragma once

#include "engine/envelope_engine.h"

#include <vector>

namespace morlane
{
// The gain the engine applies to a steady input over one pass of a pattern
// (its steps once, from the first step of a cycle), once the lag filter has
// settled into the repeating cycle: what the audio is multiplied by, sample by
// sample, while the transport plays at the given tempo. The engine's own block
// callback renders it on a constant input, so the shapes, the shape curve, the
// swing, the lag and the depth mix are the engine's; the sample rate is the
// highest up to kMaxRate that keeps the work within kMaxSamples.
struct CycleGain
{
    static constexpr double kMaxRate = 48000.0;
    static constexpr int kMaxSamples = 600000;

    double sampleRate = 0.0;
    // From the transport's start at its musical zero (quarter note 0, sample 0),
    // the sample at which the pass begins.
    long long startSample = 0;
    // Samples per pair of steps (the clock's pair length at this rate).
    double samplesPerPair = 0.0;
    // One value per sample of the pass.
    std::vector<float> gain;
    // The first sample of each of the pattern's steps within the pass, and the
    // pass's length in samples last (length + 1 entries).
    std::vector<int> stepStarts;
};

// Renders the pass of the pattern that the parameters select (the host
// parameters' values in their own units, as the engine reads them). Empty
// (no samples) when the tempo is not a usable number, or when the pass is too
// long to render within twice kMaxSamples at the engine's lowest rate.
CycleGain renderCycleGain(const SequencerData& data, const ParameterValues& values, double tempo);
} // namespace morlane
