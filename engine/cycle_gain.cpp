#include "engine/cycle_gain.h"

#include "engine/sequencer_rules.h"
#include "engine/step_clock.h"

#include <algorithm>
#include <cmath>

namespace morlane
{
namespace
{
constexpr int kBlock = 1024;
// Each lag stage settles with a time constant of about a fifth of the lag: after three lags
// what is left of the start is far below the resolution asked of the gain.
constexpr double kSettleLags = 3.0;
} // namespace

CycleGain renderCycleGain(const SequencerData& data, const ParameterValues& values, double tempo)
{
    CycleGain result;
    if (!std::isfinite(tempo) || tempo <= 0.0)
        return result;
    const double bpm = std::clamp(tempo, kMinTempo, kMaxTempo);
    const EngineSettings settings = convertParameters(values);
    const int length = patternStepCount(data.patternLength[settings.patternIndex].load());

    // The settling, up to a whole cycle (two passes) until one begins, then the pass itself.
    const double passSeconds = static_cast<double>(length) * 240.0 * settings.ratio / bpm;
    const double settleSeconds = kSettleLags * static_cast<double>(settings.lag);
    const double rate = std::clamp(static_cast<double>(CycleGain::kMaxSamples) / (settleSeconds + 3.0 * passSeconds),
                                   kMinSampleRate, CycleGain::kMaxRate);
    // A pass so long that even the engine's lowest rate needs far more samples (minutes of
    // slow steps, a very slow tempo) is not rendered: the window's thread would stall on it.
    if ((settleSeconds + 3.0 * passSeconds) * rate > 2.0 * CycleGain::kMaxSamples)
        return result;
    const auto constants = computeClockConstants(static_cast<float>(rate), settings.ratio, static_cast<float>(bpm),
                                                 settings.swing, length);
    const long long settle = static_cast<long long>(std::ceil(settleSeconds * rate));
    const long long limit = settle + static_cast<long long>(std::ceil(4.0 * passSeconds * rate)) + 4 * kBlock;

    std::atomic<float> publishedTempo{static_cast<float>(kDefaultTempo)};
    std::atomic<int> publishedStep{0};
    EnvelopeEngine engine(data, publishedTempo, publishedStep);
    engine.prepare(rate, kBlock);
    // The engine's clock once more, beside it, to tell where its steps begin.
    StepClock clock;
    clock.setSampleRate(static_cast<float>(rate));

    juce::AudioBuffer<float> buffer(1, kBlock);
    std::vector<StepRun> runs(kBlock);
    std::vector<int> steps(kBlock);
    std::vector<float> progress(kBlock);
    int previousStep = -1;
    float previousProgress = 0.0f;
    long long passStart = -1;

    for (long long time = 0; time < limit; time += kBlock)
    {
        HostPosition host;
        host.playing = true;
        host.bpm = bpm;
        host.timeInSamples = static_cast<double>(time);
        host.ppq = static_cast<double>(time) * bpm / (60.0 * rate);
        for (int i = 0; i < kBlock; ++i)
            buffer.setSample(0, i, 1.0f);
        engine.process(buffer, 1, 1, host, values);
        clock.beginBlock(host, kBlock, settings.ratio, settings.swing, length);
        const int runCount = clock.render(runs.data(), progress.data(), kBlock);
        for (int r = 0; r < runCount; ++r)
            std::fill_n(steps.begin() + runs[static_cast<size_t>(r)].start, runs[static_cast<size_t>(r)].length,
                        runs[static_cast<size_t>(r)].step);

        for (int i = 0; i < kBlock; ++i)
        {
            const long long sample = time + i;
            const int step = steps[static_cast<size_t>(i)];
            const float at = progress[static_cast<size_t>(i)];
            const bool stepBegins = step != previousStep || at < previousProgress;
            previousStep = step;
            previousProgress = at;

            if (stepBegins && passStart >= 0)
            {
                const int into = static_cast<int>(sample - passStart);
                if (result.stepStarts.size() == 1)
                {
                    // A cycle begins with the first half of a pair: with an odd length the
                    // pattern's second pass begins with a second half, and is passed over.
                    const auto run = static_cast<float>(into);
                    if (std::abs(run - constants.firstLength) > std::abs(run - constants.secondLength))
                    {
                        passStart = -1;
                        result.gain.clear();
                        result.stepStarts.clear();
                    }
                }
                if (passStart >= 0)
                {
                    if (step == 0)
                    {
                        result.stepStarts.push_back(into);
                        result.sampleRate = rate;
                        result.startSample = passStart;
                        result.samplesPerPair = static_cast<double>(constants.pairLength);
                        return result;
                    }
                    result.stepStarts.push_back(into);
                }
            }
            if (passStart < 0 && stepBegins && step == 0 && sample >= settle)
            {
                passStart = sample;
                result.stepStarts.push_back(0);
            }
            if (passStart >= 0)
                result.gain.push_back(buffer.getSample(0, i));
        }
    }
    return {};
}
} // namespace morlane
