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
    lanes::forEachVector<F>(
        n, [&](int i, int count) __attribute__((always_inline)) {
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

// How many samples from the first the runs cover.
int samplesCovered(const StepRun* runs, int runCount) noexcept
{
    return runCount > 0 ? runs[runCount - 1].start + runs[runCount - 1].length : 0;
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
    std::vector<int>().swap(onsets);
    storage.assign(5 * size, 0.0f);
    runs.assign(size, StepRun{});
    onsets.assign(size, 0);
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
    detector.setSampleRate(sampleRate);
}

void EnvelopeEngine::reset() noexcept
{
    shapeSmoother.reset();
    lagSmoother.reset();
    depthSmoother.reset();
    lagFilter.reset();
}

BlockReport EnvelopeEngine::process(juce::AudioBuffer<float>& buffer, int inputs, int outputs, const HostPosition& host,
                                    const ParameterValues& values, const TriggerSettings& triggers,
                                    const TriggerEventList& events, SidechainInput sidechain) noexcept
{
    const int n = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    inputs = std::min(inputs, channels);
    outputs = std::min(outputs, channels);
    // A mono input's right output is written from its left one below (until then the
    // channel may carry the sidechain); the other outputs without an input are cleared.
    for (int channel = std::max(inputs == 1 ? 2 : inputs, 0); channel < outputs; ++channel)
        buffer.clear(channel, 0, n);
    if (outputs <= 0)
        return {};

    if (!running)
    {
        // Not prepared with a usable sample rate: the audio passes through, mono on both sides.
        if (inputs == 1 && outputs > 1)
            buffer.copyFrom(1, 0, buffer, 0, 0, n);
        return {};
    }

    hostTempo.store(static_cast<float>(host.bpm));
    if (transportOut != nullptr)
        transportOut->store(static_cast<int>(host.playing ? HostTransport::playing : HostTransport::stopped),
                            std::memory_order_relaxed);
    Block block{buffer,
                inputs,
                outputs,
                host,
                convertParameters(values),
                triggers.oneShot && triggers.mode != TriggerMode::sync,
                {}};
    beginTriggers(triggers);
    pattern = patternSelection.beginBlock(block.settings.patternIndex);
    if (peaks != nullptr)
        peaks->beginBlock(host.playing, pattern);

    int nextEvent = 0;
    if (n <= 0)
    {
        // The notes still act, at the sample the next block starts with.
        BlockCuts cuts(events, nextEvent, nullptr, 0, mode, 0, 1, 0);
        bool restart = false;
        for (BlockCut cut; cuts.next(cut);)
        {
            applyCut(block, cut);
            restart = restart || cut.restart;
        }
        processPart<Part::triggered>(block, 0, 0, restart);
        return block.report;
    }

    if (events.empty() && mode == TriggerMode::sync)
        for (int begin = 0; begin < n; begin += capacity)
            processPart<Part::plain>(block, begin, std::min(capacity, n - begin), false);
    else
        for (int begin = 0; begin < n; begin += capacity)
        {
            const int end = std::min(begin + capacity, n);
            if (events.empty() && mode != TriggerMode::audio)
                processPart<Part::triggered>(block, begin, end - begin, false);
            else
                processSlice(block, events, nextEvent, sidechain, begin, end);
        }
    if (peaks != nullptr)
        peaks->endBlock();
    return block.report;
}

void EnvelopeEngine::processSlice(Block& block, const TriggerEventList& events, int& nextEvent,
                                  SidechainInput sidechain, int begin, int end) noexcept
{
    const int onsetCount = mode == TriggerMode::audio ? detectOnsets(block, sidechain, begin, end - begin) : 0;
    if (onsetCount == 0 && events.empty())
    {
        processPart<Part::triggered>(block, begin, end - begin, false);
        return;
    }
    BlockCuts cuts(events, nextEvent, onsets.data(), onsetCount, mode, begin, end, block.buffer.getNumSamples());
    BlockCut cut;
    bool pending = cuts.next(cut);
    for (int at = begin; at < end;)
    {
        bool restart = false;
        if (pending && cut.offset == at)
        {
            applyCut(block, cut);
            restart = cut.restart;
            pending = cuts.next(cut);
        }
        const int partEnd = pending ? cut.offset : end;
        processPart<Part::triggered>(block, at, partEnd - at, restart);
        at = partEnd;
    }
}

void EnvelopeEngine::beginTriggers(const TriggerSettings& triggers) noexcept
{
    if (triggers.mode == TriggerMode::audio)
    {
        if (mode != TriggerMode::audio)
            detector.rearm();
        detector.configure(triggers.thresholdDb, triggers.holdoffMs);
    }
    mode = triggers.mode;
    if (!(triggers.oneShot && triggers.mode != TriggerMode::sync))
        passPlaying = holding = false;
}

int EnvelopeEngine::detectOnsets(const Block& block, SidechainInput sidechain, int begin, int n) noexcept
{
    if (sidechain.left != nullptr)
        return detector.detect(sidechain.left + begin, sidechain.right != nullptr ? sidechain.right + begin : nullptr,
                               n, onsets.data());
    // The main input, before this slice is mixed (a mono input is one channel).
    const float* left = block.buffer.getReadPointer(0, begin);
    const float* right = block.inputs > 1 ? block.buffer.getReadPointer(1, begin) : nullptr;
    return detector.detect(left, right, n, onsets.data());
}

void EnvelopeEngine::applyCut(Block& block, const BlockCut& cut) noexcept
{
    if (cut.pattern >= 0)
    {
        patternSelection.choose(cut.pattern);
        block.report.chosenPattern = cut.pattern;
        block.report.chosenAt = cut.offset;
        if (cut.pattern != pattern && peaks != nullptr)
        {
            // The peaks measured so far belong to the pattern that played them.
            peaks->endBlock();
            peaks->beginBlock(block.host.playing, cut.pattern);
        }
        pattern = cut.pattern;
    }
    if (cut.restart)
    {
        ++block.report.triggers;
        block.report.lastTriggerAt = cut.offset;
    }
}

HostPosition EnvelopeEngine::partPosition(const HostPosition& host, int offset) const noexcept
{
    // A part is a block of its own to the clock, at the host's position moved on to it;
    // in the MIDI and audio modes with the transport stopped.
    HostPosition moved = host;
    if (offset > 0)
    {
        moved.timeInSamples += offset;
        moved.ppq += offset * moved.bpm / (60.0 * static_cast<double>(clock.getSampleRate()));
    }
    moved.playing = moved.playing && mode == TriggerMode::sync;
    return moved;
}

template <EnvelopeEngine::Part part>
void EnvelopeEngine::processPart(Block& block, int offset, int n, bool restart) noexcept
{
    constexpr bool triggered = part == Part::triggered;
    const EngineSettings& settings = block.settings;
    const bool shapeConstant = shapeSmoother.process(settings.shape, smoothedShape, n);
    const bool lagConstant = lagSmoother.process(settings.lag, smoothedLag, n);
    const bool depthConstant = depthSmoother.process(settings.depth, smoothedDepth, n);

    const int length = patternStepCount(sequencerData.patternLength[pattern].load());
    if (offset > 0 || (triggered && mode != TriggerMode::sync))
        clock.beginBlock(partPosition(block.host, offset), n, settings.ratio, settings.swing, length);
    else
        clock.beginBlock(block.host, n, settings.ratio, settings.swing, length);
    if constexpr (triggered)
    {
        if (restart)
        {
            clock.restart();
            passPlaying = block.oneShot;
            holding = false;
        }
        if (n <= 0)
            return;
    }

    int runCount = 0;
    bool uniform = false;
    bool placed = true; // every sample placed on the cycle by the clock
    if (triggered && passPlaying)
        uniform = renderOneShotEnvelope(length, shapeConstant, runCount, placed, n);
    else
    {
        runCount = clock.render(runs.data(), progress, n);
        uniform = renderRawEnvelope(pattern, shapeConstant, runCount);
    }
    if (offset == 0)
        currentStep.store(runCount > 0 ? runs[0].step : stepAt(clock.getPosition(), clock.getConstants()));
    lagFilter.process(envelope, smoothedLag, lagConstant, uniform, envelope, n);

    // The buffer is mixed in place; a mono input gives the same result on both
    // sides, the right one from the left input.
    auto& buffer = block.buffer;
    float* left = buffer.getWritePointer(0, offset);
    float* right = block.outputs > 1 ? buffer.getWritePointer(1, offset) : nullptr;
    // Samples the clock did not place on the cycle (a held one shot) are not measured.
    const bool measured = peaks != nullptr && placed;
    if (measured)
        peaks->measureInput(runs.data(), runCount, progress, left,
                            block.inputs > 1 ? buffer.getReadPointer(1, offset) : left, n);
    mix(left, block.inputs > 1 ? right : left, left, right, depthConstant, n);
    if (measured)
        peaks->measureOutput(runs.data(), runCount, progress, left, right != nullptr ? right : left, n);
}

bool EnvelopeEngine::renderOneShotEnvelope(int length, bool shapeConstant, int& runCount, bool& placed, int n) noexcept
{
    // The pass plays up to its last step, then its last sample's value holds.
    int covered = 0;
    if (!holding)
    {
        runCount = clock.render(runs.data(), progress, n, length);
        covered = samplesCovered(runs.data(), runCount);
    }
    bool uniform = renderRawEnvelope(pattern, shapeConstant, runCount);
    placed = covered == n;
    if (!placed)
    {
        if (!holding)
        {
            holding = true;
            heldValue = covered > 0 ? envelope[covered - 1] : lastRawValue;
        }
        std::fill(envelope + covered, envelope + n, heldValue);
        uniform = covered == 0 || (uniform && envelope[0] == heldValue);
    }
    lastRawValue = envelope[n - 1];
    return uniform;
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
