#pragma once

#include "engine/audio_peaks.h"
#include "engine/host_position.h"
#include "engine/lag_filter.h"
#include "engine/parameter_smoother.h"
#include "engine/parameter_table.h"
#include "engine/sequencer_data.h"
#include "engine/step_clock.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <vector>

namespace morlane
{
// The host parameters as read for one block, in host index order, each in its own
// unit (percent, milliseconds, whole numbers as floats).
using ParameterValues = std::array<float, kNumParameters>;

// Every parameter at its default.
ParameterValues defaultParameterValues() noexcept;

// What the engine takes from the parameters for one block.
struct EngineSettings
{
    int patternIndex = 0;
    double ratio = 1.0 / 16.0;
    double swing = 0.5; // share of the pair's first step, taken in double (see the step clock)
    float shape = 0.0f;
    float lag = 0.005f;
    float depth = 1.0f;
};

// Converts the parameter values; anything not finite takes the parameter's default and
// every value is kept inside its parameter's range.
EngineSettings convertParameters(const ParameterValues& values) noexcept;

// The sample rates the engine runs at; outside this range audio passes through unchanged.
inline constexpr double kMinSampleRate = 1000.0;
inline constexpr double kMaxSampleRate = 10000000.0;

// The envelope sequencer on the audio thread: per host block it follows the transport,
// builds the envelope of the playing pattern, smooths it and applies it to the audio.
class EnvelopeEngine
{
public:
    EnvelopeEngine(const SequencerData& data, std::atomic<float>& hostTempo, std::atomic<int>& currentStep);

    // Message thread, never while a block runs. Sizes every scratch array for blocks of up
    // to samplesPerBlock samples and sets the rate-dependent coefficients.
    void prepare(double sampleRate, int samplesPerBlock);
    // The next block starts without glides and primes the lag filter afresh.
    void reset() noexcept;

    // One host block, in place. inputs/outputs are the processor's channel counts. Longer
    // blocks than prepared are processed in slices of the prepared size.
    void process(juce::AudioBuffer<float>& buffer, int inputs, int outputs, const HostPosition& host,
                 const ParameterValues& values) noexcept;

    const StepClock& getClock() const noexcept { return clock; }

    // Where the audio's peaks at each position of the cycle go while the host plays (none when null).
    void setPeaks(AudioPeaks* audioPeaks) noexcept { peaks = audioPeaks; }
    // Where each block tells whether the host's transport plays (a HostTransport; none when null).
    void setTransportOut(std::atomic<int>* transport) noexcept { transportOut = transport; }

private:
    void processSlice(juce::AudioBuffer<float>& buffer, int offset, int n, int inputs, int outputs,
                      const EngineSettings& settings, bool first) noexcept;
    bool renderRawEnvelope(int patternIndex, bool shapeConstant, int runCount) noexcept;
    // The left channel and, when outRight is not null, the right one from
    // dryRight; dry and out may be the same samples.
    void mix(const float* dryLeft, const float* dryRight, float* outLeft, float* outRight, bool depthConstant,
             int n) const noexcept;

    const SequencerData& sequencerData;
    std::atomic<float>& hostTempo;
    std::atomic<int>& currentStep;

    int capacity = 0;
    bool running = false; // prepared with a usable sample rate
    std::vector<float> storage;
    std::vector<StepRun> runs;
    float* smoothedShape = nullptr;
    float* smoothedLag = nullptr;
    float* smoothedDepth = nullptr;
    float* progress = nullptr;
    float* envelope = nullptr;

    ParameterSmoother shapeSmoother, lagSmoother, depthSmoother;
    StepClock clock;
    LagFilter lagFilter;
    AudioPeaks* peaks = nullptr;
    std::atomic<int>* transportOut = nullptr;
};
} // namespace morlane
