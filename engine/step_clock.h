#pragma once

#include "engine/host_position.h"

namespace morlane
{
// Lengths derived once per block from the sample rate, tempo, rate ratio, swing and
// pattern length. Steps come in pairs; swing lengthens the first step of each pair.
struct ClockConstants
{
    float pairLength = 0.0f;    // T: samples per pair of steps
    float firstLength = 0.0f;   // swing x T
    float secondLength = 0.0f;  // (1 - swing) x T
    float inverseFirst = 0.0f;  // 1 / first length
    float inverseSecond = 0.0f; // 1 / second length
    float cycleLength = 0.0f;   // T x pattern length: one cycle plays the pattern twice
    int patternLength = 16;     // steps, 1..32
};

// Where the clock stands inside its cycle.
struct ClockPosition
{
    float pairPhase = 0.0f; // samples elapsed in the current pair
    int pairCounter = 0;    // even: index of the current pair's first step, below 2 x length
};

// Single-precision arithmetic, except that the swing split of the pair is taken in double
// so that whole-sample shares stay whole (60 % of 12000 samples is 7200, not 7200.0005).
ClockConstants computeClockConstants(float sampleRate, double ratio, float tempo, double swing,
                                     int patternLength) noexcept;

// The step a position plays and how far that step has progressed (0..1).
int stepAt(const ClockPosition& position, const ClockConstants& constants) noexcept;
float progressAt(const ClockPosition& position, const ClockConstants& constants) noexcept;

// One sample forward: the pair phase grows by one; at the pair's end it wraps once and the
// counter moves to the next pair, back to 0 after a whole cycle.
void advanceOneSample(ClockPosition& position, const ClockConstants& constants) noexcept;

// The host's position in samples from its musical zero, brought into one cycle
// (0 <= result < cycle length). Non-finite results count as 0.
double cycleOffsetInSamples(double ppq, double bpm, float sampleRate, float cycleLength) noexcept;

// The clock's state at the host's position, in closed form: the number of whole pairs
// in the whole samples elapsed since the cycle's start, and the remainder.
ClockPosition resynchronisedPosition(double ppq, double bpm, float sampleRate,
                                     const ClockConstants& constants) noexcept;

// The same state reached by advancing from the cycle's start one sample at a time: the
// reference the closed form is held to. Costs up to one cycle of iterations.
ClockPosition resynchronisedPositionBySamples(double ppq, double bpm, float sampleRate,
                                              const ClockConstants& constants) noexcept;

// Samples [start, start + length) of a block that all play one step.
struct StepRun
{
    int step = 0;
    int start = 0;
    int length = 0;
};

// The sequencer's step clock on the audio thread. Once per host block it takes the block's
// constants and follows the transport (free-running while stopped, re-aligned to the host
// when playback starts, jumps, or length or rate change); then it renders any number of
// slices of the block into runs of steps and per-sample progress.
class StepClock
{
public:
    void setSampleRate(float newSampleRate) noexcept { sampleRate = newSampleRate; }
    float getSampleRate() const noexcept { return sampleRate; }

    // Once per host block of hostBlockSamples samples, before its slices are rendered.
    void beginBlock(const HostPosition& host, int hostBlockSamples, double ratio, double swing,
                    int patternLength) noexcept;

    // Starts the cycle again where the next sample plays: pair phase 0 and pair counter
    // 0, so that sample plays step 0 with progress 0.
    void restart() noexcept { position = ClockPosition{}; }

    // The next n samples: progress per sample and the runs of samples that play one
    // step (consecutive runs of the same step joined; at most n runs, covering the
    // samples in order), describing the clock before each sample's advance. Returns
    // the number of runs.
    int render(StepRun* runs, float* progress, int n) noexcept;
    // The same, but the clock stops where the steps counted from its cycle's start (the
    // pair counter, plus one in a pair's second half) reach stepLimit: the runs then
    // cover fewer than n samples, none if it stands there already.
    int render(StepRun* runs, float* progress, int n, int stepLimit) noexcept;

    const ClockConstants& getConstants() const noexcept { return constants; }
    const ClockPosition& getPosition() const noexcept { return position; }

private:
    // Both renders: the limit is looked at only when limited (the clock's usual render,
    // without it, runs once or more in every block); the progress filled by the AVX2
    // loop or the plain one, chosen once per render.
    template <bool limited, bool avx2> int renderRuns(StepRun* runs, float* progress, int n, int stepLimit) noexcept;

    float sampleRate = 0.0f;
    ClockConstants constants;
    ClockPosition position;

    bool wasPlaying = false;
    bool resyncPending = false;
    double lastTimeInSamples = 0.0;
    int lastBlockSamples = 0;
    int lastPatternLength = 0;
    double lastRateRatio = 0.0;
};
} // namespace morlane
