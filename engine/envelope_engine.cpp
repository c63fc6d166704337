#include "engine/envelope_engine.h"

#include "engine/cpu_features.h"
#include "engine/envelope_shape.h"
#include "engine/float_lanes.h"
#include "engine/sequencer_rules.h"

#include <algorithm>
#include <cmath>

// The vector helpers are always inlined (see float_lanes.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace morlane
{
namespace
{
// The mix, eight samples at a time, of one or two channels: enveloped = dry x
// env, out = (dry x (1 - m) + enveloped x m) x g with m = min(depth, 1) and g =
// max(depth, 1); depth holds one value for all samples when depthConstant. The
// second channel (when outB is not null) reads dryB, which may be dryA. Every
// input may be the same samples as an output: each eight are read before any
// of them is written.
//
// A constant depth of 1 or more has no dry share: dry x 0 is a zero of dry's
// sign, and adding it to enveloped x 1 leaves enveloped, so out = enveloped x g,
// bit for bit, for every finite sample and envelope of 0 or more. (A sample
// that is not finite gives what dry x env x g gives, where the whole formula
// would give a NaN.)
enum class Mix
{
    constantDepth, // below 1
    noDryShare,    // constant, 1 or more
    glidingDepth
};

template <typename F, Mix mode>
[[gnu::always_inline]] inline void mixLoop(const float* dryA, const float* dryB, const float* env, const float* depth,
                                           float* outA, float* outB, int n) noexcept
{
    const F one = lanes::broadcast<F>(1.0f);
    const float m0 = std::min(depth[0], 1.0f);
    const F constantShare = lanes::broadcast<F>(1.0f - m0);
    const F constantM = lanes::broadcast<F>(m0);
    const F constantG = lanes::broadcast<F>(std::max(depth[0], 1.0f));
    lanes::forEachVector<F>(n,
                            [&](int i, int count)
                            {
                                const F e = lanes::loadSome<F>(env + i, count);
                                const F a = lanes::loadSome<F>(dryA + i, count);
                                const F b = outB != nullptr ? lanes::loadSome<F>(dryB + i, count) : a;
                                if constexpr (mode == Mix::noDryShare)
                                {
                                    lanes::storeSome(outA + i, (a * e) * constantG, count);
                                    if (outB != nullptr)
                                        lanes::storeSome(outB + i, (b * e) * constantG, count);
                                }
                                else
                                {
                                    F share = constantShare, m = constantM, g = constantG;
                                    if constexpr (mode == Mix::glidingDepth)
                                    {
                                        const F depths = lanes::loadSome<F>(depth + i, count);
                                        m = lanes::smaller(depths, one);
                                        g = lanes::larger(depths, one);
                                        share = 1.0f - m;
                                    }
                                    lanes::storeSome(outA + i, (a * share + (a * e) * m) * g, count);
                                    if (outB != nullptr)
                                        lanes::storeSome(outB + i, (b * share + (b * e) * m) * g, count);
                                }
                            });
}

template <typename F>
[[gnu::always_inline]] inline void mixWith(const float* dryA, const float* dryB, const float* env, const float* depth,
                                           bool depthConstant, float* outA, float* outB, int n) noexcept
{
    if (!depthConstant)
        mixLoop<F, Mix::glidingDepth>(dryA, dryB, env, depth, outA, outB, n);
    else if (depth[0] >= 1.0f)
        mixLoop<F, Mix::noDryShare>(dryA, dryB, env, depth, outA, outB, n);
    else
        mixLoop<F, Mix::constantDepth>(dryA, dryB, env, depth, outA, outB, n);
}

void mixPlain(const float* dryA, const float* dryB, const float* env, const float* depth, bool depthConstant,
              float* outA, float* outB, int n) noexcept
{
    mixWith<lanes::Float4>(dryA, dryB, env, depth, depthConstant, outA, outB, n);
}

PULSANE_TARGET_AVX2 void mixAvx2(const float* dryA, const float* dryB, const float* env, const float* depth,
                                 bool depthConstant, float* outA, float* outB, int n) noexcept
{
    mixWith<lanes::Float8>(dryA, dryB, env, depth, depthConstant, outA, outB, n);
}

// A parameter's value inside its range; anything not finite takes its default.
float plainValue(const ParameterValues& values, ParameterIndex index) noexcept
{
    const auto& definition = parameterDefinition(index);
    const float value = values[static_cast<size_t>(index)];
    return std::isfinite(value) ? std::clamp(value, definition.minimum, definition.maximum) : definition.defaultValue;
}
} // namespace

ParameterValues defaultParameterValues() noexcept
{
    ParameterValues values{};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = kParameterTable[i].defaultValue;
    return values;
}

EngineSettings convertParameters(const ParameterValues& values) noexcept
{
    EngineSettings s;
    s.patternIndex = patternIndexFor(plainValue(values, kPatternNumberIndex));
    const int numerator = static_cast<int>(plainValue(values, kRateNumeratorIndex));
    const int denominator = static_cast<int>(plainValue(values, kRateDenominatorIndex));
    s.ratio = static_cast<double>(numerator) / static_cast<double>(denominator);
    s.swing = static_cast<double>(plainValue(values, kSwingIndex)) * 0.01;
    s.shape = plainValue(values, kShapeIndex) * 0.01f;
    s.lag = plainValue(values, kLagIndex) * 0.001f;
    s.depth = plainValue(values, kDepthIndex) * 0.01f;
    return s;
}

EnvelopeEngine::EnvelopeEngine(const SequencerData& data, std::atomic<float>& tempo, std::atomic<int>& step)
    : sequencerData(data), hostTempo(tempo), currentStep(step)
{
}

void EnvelopeEngine::prepare(double sampleRate, int samplesPerBlock)
{
    capacity = std::max(samplesPerBlock, 1);
    const auto size = static_cast<size_t>(capacity);
    std::vector<float>().swap(storage);
    std::vector<StepRun>().swap(runs);
    storage.assign(5 * size, 0.0f);
    runs.assign(size, StepRun{});
    float* next = storage.data();
    for (float** array : {&smoothedShape, &smoothedLag, &smoothedDepth, &progress, &envelope})
    {
        *array = next;
        next += size;
    }

    running = std::isfinite(sampleRate) && sampleRate >= kMinSampleRate && sampleRate <= kMaxSampleRate;
    if (!running)
        return;
    const auto rate = static_cast<float>(sampleRate);
    clock.setSampleRate(rate);
    shapeSmoother.setSampleRate(rate);
    lagSmoother.setSampleRate(rate);
    depthSmoother.setSampleRate(rate);
    lagFilter.setSampleRate(rate);
}

void EnvelopeEngine::reset() noexcept
{
    shapeSmoother.reset();
    lagSmoother.reset();
    depthSmoother.reset();
    lagFilter.reset();
}

void EnvelopeEngine::process(juce::AudioBuffer<float>& buffer, int inputs, int outputs, const HostPosition& host,
                             const ParameterValues& values) noexcept
{
    const int n = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    inputs = std::min(inputs, channels);
    outputs = std::min(outputs, channels);
    for (int channel = std::max(inputs, 0); channel < outputs; ++channel)
        buffer.clear(channel, 0, n);
    if (outputs <= 0)
        return;

    if (!running)
    {
        // Not prepared with a usable sample rate: the audio passes through, mono on both sides.
        if (inputs == 1 && outputs > 1)
            buffer.copyFrom(1, 0, buffer, 0, 0, n);
        return;
    }

    hostTempo.store(static_cast<float>(host.bpm));
    if (transportOut != nullptr)
        transportOut->store(static_cast<int>(host.playing ? HostTransport::playing : HostTransport::stopped),
                            std::memory_order_relaxed);
    const EngineSettings settings = convertParameters(values);
    const int length = patternStepCount(sequencerData.patternLength[settings.patternIndex].load());

    // Transport bookkeeping once for the host's block, however many slices it takes.
    clock.beginBlock(host, n, settings.ratio, settings.swing, length);
    if (peaks != nullptr)
        peaks->beginBlock(host.playing, settings.patternIndex);

    if (n <= 0)
    {
        shapeSmoother.process(settings.shape, smoothedShape, 0);
        lagSmoother.process(settings.lag, smoothedLag, 0);
        depthSmoother.process(settings.depth, smoothedDepth, 0);
        return;
    }

    for (int offset = 0; offset < n; offset += capacity)
        processSlice(buffer, offset, std::min(capacity, n - offset), inputs, outputs, settings, offset == 0);
    if (peaks != nullptr)
        peaks->endBlock();
}

void EnvelopeEngine::processSlice(juce::AudioBuffer<float>& buffer, int offset, int n, int inputs, int outputs,
                                  const EngineSettings& settings, bool first) noexcept
{
    const bool shapeConstant = shapeSmoother.process(settings.shape, smoothedShape, n);
    const bool lagConstant = lagSmoother.process(settings.lag, smoothedLag, n);
    const bool depthConstant = depthSmoother.process(settings.depth, smoothedDepth, n);

    const int runCount = clock.render(runs.data(), progress, n);
    if (first)
        currentStep.store(runs[0].step);

    const bool uniform = renderRawEnvelope(settings.patternIndex, shapeConstant, runCount);
    lagFilter.process(envelope, smoothedLag, lagConstant, uniform, envelope, n);

    // The buffer is mixed in place; a mono input gives the same result on both
    // sides, the right one from the left input.
    float* left = buffer.getWritePointer(0, offset);
    float* right = outputs > 1 ? buffer.getWritePointer(1, offset) : nullptr;
    if (peaks != nullptr)
        peaks->measureInput(runs.data(), runCount, progress, left, inputs > 1 ? buffer.getReadPointer(1, offset) : left,
                            n);
    mix(left, inputs > 1 ? right : left, left, right, depthConstant, n);
    if (peaks != nullptr)
        peaks->measureOutput(runs.data(), runCount, progress, left, right != nullptr ? right : left, n);
}

bool EnvelopeEngine::renderRawEnvelope(int patternIndex, bool shapeConstant, int runCount) noexcept
{
    const auto& lanes = sequencerData.stepValues[patternIndex];
    bool uniform = true;
    for (int r = 0; r < runCount; ++r)
    {
        // The samples that play the same step share one reading of its lanes.
        const auto [step, start, length] = runs[static_cast<size_t>(r)];
        const StepLanes stepLanes = readStepLanes(lanes[kLaneLevel][step].load(), lanes[kLanePolarity][step].load(),
                                                  lanes[kLaneDivisions][step].load(), lanes[kLaneType][step].load());
        const float* shape = shapeConstant ? smoothedShape : smoothedShape + start;
        const bool runUniform =
            renderStepRun(stepLanes, progress + start, shape, shapeConstant, envelope + start, length);
        uniform = uniform && runUniform && envelope[start] == envelope[0];
    }
    return uniform;
}

void EnvelopeEngine::mix(const float* dryLeft, const float* dryRight, float* outLeft, float* outRight,
                         bool depthConstant, int n) const noexcept
{
    if (engineRunsAvx2())
        mixAvx2(dryLeft, dryRight, envelope, smoothedDepth, depthConstant, outLeft, outRight, n);
    else
        mixPlain(dryLeft, dryRight, envelope, smoothedDepth, depthConstant, outLeft, outRight, n);
}
} // namespace morlane
