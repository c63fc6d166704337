#include "ui/sequencer/envelope_curve.h"

#include <algorithm>
#include <cmath>

namespace morlane
{
EnvelopeCurve::Inputs EnvelopeCurve::inputsOf(const SequencerData& data, int pattern, const ParameterValues& values,
                                              float tempo)
{
    Inputs inputs;
    inputs.pattern = pattern;
    inputs.length = data.patternLength[pattern].load();
    for (int lane = 0; lane < kNumLanes; ++lane)
        for (int s = 0; s < kMaxSteps; ++s)
            inputs.lanes[static_cast<size_t>(lane)][static_cast<size_t>(s)] = data.stepValues[pattern][lane][s].load();
    inputs.values = values;
    // The shown pattern is the one the values select.
    inputs.values[kPatternNumberIndex] = static_cast<float>(pattern + 1);
    inputs.tempo = tempo;
    return inputs;
}

bool EnvelopeCurve::update(const SequencerData& data, const Inputs& inputs)
{
    if (rendered && inputs == last)
        return false;
    last = inputs;
    rendered = true;
    gain = renderCycleGain(data, inputs.values, static_cast<double>(inputs.tempo));
    points.clear();

    const auto& starts = gain.stepStarts;
    if (starts.size() < 2 || gain.samplesPerPair <= 0.0)
        return true;
    // Sample points evenly along the pass (by time), and each step's first sample and the
    // last before the next step, so that the edges between steps stay where they are.
    const double spacing = std::max(1.0, gain.samplesPerPair / (2.0 * kPointsPerPitch));
    const int total = static_cast<int>(gain.gain.size());
    for (size_t s = 0; s + 1 < starts.size(); ++s)
    {
        const int first = starts[s];
        const int end = starts[s + 1];
        const double span = std::max(1, end - first);
        auto add = [&](int sample)
        {
            const int at = std::clamp(sample, 0, total - 1);
            points.push_back({at, gain.gain[static_cast<size_t>(at)], static_cast<int>(s),
                              static_cast<float>((sample - first) / span)});
        };
        add(first);
        for (double t = std::ceil(static_cast<double>(first) / spacing) * spacing; t < end - 1; t += spacing)
            if (static_cast<int>(t) > first)
                add(static_cast<int>(t));
        if (end - 1 > first)
            add(end - 1);
    }
    return true;
}
} // namespace morlane
