#pragma once

namespace morlane
{
// Finds the rising transients of a signal (one or two channels) on the audio thread.
//
// The rule, sample by sample: a sample is loud when its larger magnitude over the
// channels reaches the threshold (10^(dB / 20) of full scale; a value that is not a
// number is quiet). The detector is armed from the start. An armed detector's next loud
// sample is an onset, and the detector disarms. It arms again, before a sample, once
// both hold: the hold-off has passed since the onset (that many samples), and the
// samples before it have been quiet for the quiet time (20 ms). The quiet time is longer
// than half a cycle of any bass note above 25 Hz, so a kick's body, whose magnitude
// falls below the threshold at every zero crossing, gives one onset, however long it
// rings: the sound has to fall silent before it can start again.
//
// The fast path looks at chunks of 128 samples at once, four or eight at a time (their
// peak alone while the signal stays quiet; while the detector cannot arm, only the
// chunk's last sample while the signal stays loud) and finds the same onsets as the
// rule, which every sample where something may happen goes through. The state carries
// on from one call to the next, so the onsets do not depend on how the signal is cut
// into blocks. Its cost over the sync mode, counted by scripts/callgrind_engine.sh
// --modes, is under 2 instructions per frame of a stereo drum loop.
class TransientDetector
{
public:
    static constexpr float kQuietSeconds = 0.02f;

    void setSampleRate(double sampleRate) noexcept;
    // The threshold in dBFS and the hold-off in ms; cheap when they have not changed.
    void configure(float newThresholdDb, float newHoldoffMs) noexcept
    {
        if (!configured || newThresholdDb != thresholdDb || newHoldoffMs != holdoffMs)
            reconfigure(newThresholdDb, newHoldoffMs);
    }
    // As fresh: armed, the next loud sample is an onset.
    void rearm() noexcept;

    // The onsets among n samples, as offsets from the first, in order, into onsets
    // (room for n); returns how many. right may be null or left for one channel.
    int detect(const float* left, const float* right, int n, int* onsets) noexcept;
    // The same, by the rule one sample at a time: what the fast path is held to.
    int detectBySamples(const float* left, const float* right, int n, int* onsets) noexcept;

    float getThreshold() const noexcept { return threshold; }
    int getQuietSamples() const noexcept { return quietSamples; }
    int getHoldoffSamples() const noexcept { return holdoffSamples; }

    // The rule's state, carried between samples.
    struct State
    {
        bool armed = true;
        int quiet = 1 << 30; // quiet samples just before the next one (saturating)
        int since = 1 << 30; // samples since the last onset (saturating)
    };

private:
    void reconfigure(float newThresholdDb, float newHoldoffMs) noexcept;

    double rate = 48000.0;
    float thresholdDb = 0.0f;
    float holdoffMs = 0.0f;
    float threshold = 1.0f;
    int quietSamples = 960;
    int holdoffSamples = 2400;
    bool configured = false;
    State state;
};
} // namespace morlane
