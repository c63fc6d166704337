#include "engine/envelope_engine.h"

#include "engine/envelope_shape.h"
#include "engine/sequencer_rules.h"

#include <algorithm>
#include <cmath>

namespace morlane
{
namespace
{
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
    std::vector<int>().swap(stepIndex);
    storage.assign(11 * size, 0.0f);
    stepIndex.assign(size, 0);
    float* next = storage.data();
    for (float** array : {&dryLeft, &dryRight, &envelopedLeft, &envelopedRight, &outputLeft, &outputRight,
                          &smoothedShape, &smoothedLag, &smoothedDepth, &progress, &envelope})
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
    const EngineSettings settings = convertParameters(values);
    const int length = patternStepCount(sequencerData.patternLength[settings.patternIndex].load());

    // Transport bookkeeping once for the host's block, however many slices it takes.
    clock.beginBlock(host, n, settings.ratio, settings.swing, length);

    if (n <= 0)
    {
        shapeSmoother.process(settings.shape, smoothedShape, 0);
        lagSmoother.process(settings.lag, smoothedLag, 0);
        depthSmoother.process(settings.depth, smoothedDepth, 0);
        return;
    }

    for (int offset = 0; offset < n; offset += capacity)
        processSlice(buffer, offset, std::min(capacity, n - offset), inputs, outputs, settings, offset == 0);
}

void EnvelopeEngine::processSlice(juce::AudioBuffer<float>& buffer, int offset, int n, int inputs, int outputs,
                                  const EngineSettings& settings, bool first) noexcept
{
    const bool stereoInput = inputs > 1;
    const bool stereoOutput = outputs > 1;
    juce::FloatVectorOperations::copy(dryLeft, buffer.getReadPointer(0, offset), n);
    if (stereoInput)
        juce::FloatVectorOperations::copy(dryRight, buffer.getReadPointer(1, offset), n);
    else if (stereoOutput)
        juce::FloatVectorOperations::copy(dryRight, dryLeft, n);

    const bool shapeConstant = shapeSmoother.process(settings.shape, smoothedShape, n);
    const bool lagConstant = lagSmoother.process(settings.lag, smoothedLag, n);
    const bool depthConstant = depthSmoother.process(settings.depth, smoothedDepth, n);

    clock.render(stepIndex.data(), progress, n);
    if (first)
        currentStep.store(stepIndex[0]);

    const bool uniform = renderRawEnvelope(settings.patternIndex, shapeConstant, n);
    lagFilter.process(envelope, smoothedLag, lagConstant, uniform, envelope, n);

    mix(dryLeft, envelopedLeft, outputLeft, depthConstant, n);
    juce::FloatVectorOperations::copy(buffer.getWritePointer(0, offset), outputLeft, n);
    if (stereoOutput)
    {
        // A mono input gives the same result on both sides.
        if (stereoInput)
            mix(dryRight, envelopedRight, outputRight, depthConstant, n);
        else
            juce::FloatVectorOperations::copy(outputRight, outputLeft, n);
        juce::FloatVectorOperations::copy(buffer.getWritePointer(1, offset), outputRight, n);
    }
}

bool EnvelopeEngine::renderRawEnvelope(int patternIndex, bool shapeConstant, int n) noexcept
{
    const auto& lanes = sequencerData.stepValues[patternIndex];
    const int* steps = stepIndex.data();
    bool uniform = true;
    int i = 0;
    while (i < n)
    {
        // The samples that play the same step share one reading of its lanes.
        const int step = steps[i];
        int end = i + 1;
        // Runs are long: test eight samples at a time first.
        while (end + 8 <= n)
        {
            int differ = 0;
            for (int k = 0; k < 8; ++k)
                differ |= steps[end + k] ^ step;
            if (differ != 0)
                break;
            end += 8;
        }
        while (end < n && steps[end] == step)
            ++end;
        const StepLanes stepLanes = readStepLanes(lanes[kLaneLevel][step].load(), lanes[kLanePolarity][step].load(),
                                                  lanes[kLaneDivisions][step].load(), lanes[kLaneType][step].load());
        const float* shape = shapeConstant ? smoothedShape : smoothedShape + i;
        const bool runUniform = renderStepRun(stepLanes, progress + i, shape, shapeConstant, envelope + i, end - i);
        uniform = uniform && runUniform && envelope[i] == envelope[0];
        i = end;
    }
    return uniform;
}

void EnvelopeEngine::mix(const float* dry, float* enveloped, float* out, bool depthConstant, int n) noexcept
{
    const float* env = envelope;
    if (depthConstant)
    {
        const float depth = smoothedDepth[0];
        const float m = std::min(depth, 1.0f);
        const float g = std::max(depth, 1.0f);
        const float dryShare = 1.0f - m;
        for (int i = 0; i < n; ++i)
        {
            enveloped[i] = dry[i] * env[i];
            out[i] = (dry[i] * dryShare + enveloped[i] * m) * g;
        }
        return;
    }
    const float* depth = smoothedDepth;
    for (int i = 0; i < n; ++i)
    {
        const float m = std::min(depth[i], 1.0f);
        const float g = std::max(depth[i], 1.0f);
        enveloped[i] = dry[i] * env[i];
        out[i] = (dry[i] * (1.0f - m) + enveloped[i] * m) * g;
    }
}
} // namespace morlane
