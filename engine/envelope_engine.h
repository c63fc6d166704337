#pragma once

#include "engine/audio_peaks.h"
#include "engine/block_cuts.h"
#include "engine/host_position.h"
#include "engine/lag_filter.h"
#include "engine/parameter_smoother.h"
#include "engine/parameter_table.h"
#include "engine/pattern_selection.h"
#include "engine/sequencer_data.h"
#include "engine/step_clock.h"
#include "engine/transient_detector.h"
#include "engine/trigger_event_list.h"
#include "engine/trigger_settings.h"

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

// The trigger settings the trigger parameters' values give (convertTriggerParameters).
// In the Sync mode the other three change nothing the engine does: they keep their
// defaults, unconverted (the usual case, in every block).
inline TriggerSettings convertTriggerParameters(const ParameterValues& values) noexcept
{
    const float mode = values[kTriggerModeIndex];
    if (triggerModeFor(mode) == TriggerMode::sync)
        return {};
    return convertTriggerParameters(mode, values[kTriggerThresholdIndex], values[kTriggerHoldoffIndex],
                                    values[kOneShotIndex]);
}

// The signal the audio mode listens to instead of the main input: one channel (right
// null) or two, each with room for the block's samples. Without one (left null) the
// audio mode listens to the main input. Its channels may be those of the block's buffer
// from `inputs` on: the engine reads them before it writes any of their samples.
struct SidechainInput
{
    const float* left = nullptr;
    const float* right = nullptr;
};

// What a block did that its caller passes on.
struct BlockReport
{
    int chosenPattern = -1; // the pattern index the block's last pattern note chose, or -1
    int chosenAt = -1;      // that note's sample
    int triggers = 0;       // how often the clock was restarted (notes in the MIDI mode, transients in the audio mode)
    int lastTriggerAt = -1; // the sample of the last restart
};

inline constexpr TriggerEventList kNoTriggerEvents{};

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

    // One host block, in place. inputs/outputs are the processor's channel counts.
    //
    // Notes and transients split the block: the part before the sample where one acts
    // and the part from it are processed as two blocks, the second with the host's
    // position moved on by the first's length (k samples: time + k, quarter notes +
    // k x tempo / (60 x sample rate)). A block longer than prepared is taken the same
    // way in slices of the prepared size. Parameters, tempo and transport are read once
    // per block; the smoothers and the lag filter carry on across the parts.
    //
    // In the MIDI and audio modes the clock runs at every sample as with the transport
    // stopped (free, at the host's tempo), whatever the transport says, and restarts at
    // each trigger. With one shot on, a trigger plays one pass (the pattern's length in
    // steps, counted by the clock from its restart: an odd length ends the pass after
    // the first step of a pair); after its last step the raw envelope keeps the value
    // of the pass's last sample and the clock stands still until the next trigger.
    // Before the first trigger, and whenever one shot or those modes are off, the clock
    // runs as without it.
    //
    // Pattern notes (see BlockCuts) play their pattern from their sample; PatternSelection
    // says how long that holds over the parameter. With the default trigger settings and
    // no events this is the sequencer as it always played, to the bit.
    BlockReport process(juce::AudioBuffer<float>& buffer, int inputs, int outputs, const HostPosition& host,
                        const ParameterValues& values, const TriggerSettings& triggers = {},
                        const TriggerEventList& events = kNoTriggerEvents, SidechainInput sidechain = {}) noexcept;

    const StepClock& getClock() const noexcept { return clock; }

    // Where the audio's peaks at each position of the cycle go while the host plays (none when null).
    void setPeaks(AudioPeaks* audioPeaks) noexcept { peaks = audioPeaks; }
    // Where each block tells whether the host's transport plays (a HostTransport; none when null).
    void setTransportOut(std::atomic<int>* transport) noexcept { transportOut = transport; }

private:
    // What stays the same for every part of one host block.
    struct Block
    {
        juce::AudioBuffer<float>& buffer;
        int inputs, outputs;
        const HostPosition& host;
        EngineSettings settings;
        bool oneShot;
        BlockReport report;
    };

    void beginTriggers(const TriggerSettings& triggers) noexcept;
    // Samples [begin, end) of the block, at most the prepared size, cut where notes and
    // transients act.
    void processSlice(Block& block, const TriggerEventList& events, int& nextEvent, SidechainInput sidechain, int begin,
                      int end) noexcept;
    int detectOnsets(const Block& block, SidechainInput sidechain, int begin, int n) noexcept;
    void applyCut(Block& block, const BlockCut& cut) noexcept;
    // What a part may do beyond following the transport. A plain part (the Sync mode, no
    // notes in the block) does only that, as the sequencer always played; a triggered one
    // may restart the clock, play or hold a one-shot pass, and runs the clock free of the
    // transport outside the Sync mode. The plain kind leaves those checks out.
    enum class Part
    {
        plain,
        triggered
    };
    // One part of the block: n samples from offset, the clock restarted first when restart.
    template <Part part> void processPart(Block& block, int offset, int n, bool restart) noexcept;
    // The host's position as the part from offset sees it (see process).
    HostPosition partPosition(const HostPosition& host, int offset) const noexcept;
    // The raw envelope of a part's n samples while one shot plays a pass (or holds): true
    // when all of them are the same; placed tells whether the clock placed every sample.
    bool renderOneShotEnvelope(int length, bool shapeConstant, int& runCount, bool& placed, int n) noexcept;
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

    // Triggers.
    TriggerMode mode = TriggerMode::sync; // this block's, until the next begins
    TransientDetector detector;
    std::vector<int> onsets;
    PatternSelection patternSelection;
    int pattern = 0;           // the pattern the current part plays
    bool passPlaying = false;  // one shot: a trigger's pass has begun
    bool holding = false;      // one shot: the pass has ended; the raw envelope holds
    float heldValue = 0.0f;    // what it holds
    float lastRawValue = 0.0f; // the raw envelope's latest sample
};
} // namespace morlane
