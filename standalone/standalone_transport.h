#pragma once

#include "standalone/time_signature.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

namespace morlane
{
// The Standalone's own transport, the play head its processor reads. The
// window sets tempo, metre and play/stop (message thread); the audio callback
// takes them at the start of each block and advances the position with the
// samples it plays (audio thread), as a host's transport does:
// - play always starts at bar 1, beat 1 (quarter note 0, sample 0), so every
//   start re-aligns the sequencer to its first step;
// - stop freezes the position where it is;
// - a tempo change keeps the musical position and continues at the new rate;
// - a metre change keeps the current bar's start and counts bars of the new
//   length from there.
// Instead of its own, a block may follow a transport outside (JACK's): its play
// state and position, and its tempo and metre when it has bar and beat.
// Every value the two threads share is one atomic; the audio side never
// allocates, locks or waits.
class StandaloneTransport final : public juce::AudioPlayHead
{
public:
    static constexpr double kMinTempo = 20.0;
    static constexpr double kMaxTempo = 999.0;
    static constexpr double kDefaultTempo = 120.0;

    // Kept within kMinTempo..kMaxTempo, to a hundredth of a beat per minute;
    // anything that is not a number gives the default.
    static double limitTempo(double bpm) noexcept;

    // Message thread (any thread, in fact: each is one atomic).
    void setTempo(double bpm) noexcept;
    double getTempo() const noexcept { return tempo.load(); }
    void setPlaying(bool shouldPlay) noexcept { playRequested.store(shouldPlay); }
    bool isPlaying() const noexcept { return playRequested.load(); }
    void setTimeSignature(morlane::TimeSignature signature) noexcept;
    morlane::TimeSignature getTimeSignature() const noexcept;

    // Where the last block began, for the bar and beat counter (both from 1).
    struct BarAndBeat
    {
        int bar = 1;
        int beat = 1;
    };
    BarAndBeat getBarAndBeat() const noexcept;
    // What the last block played at and whether it played: the requests above,
    // or what a followed transport said.
    double getHeardTempo() const noexcept { return heardTempo.load(); }
    bool wasHeardPlaying() const noexcept { return heardPlaying.load(); }

    // A transport outside, as one block starts: its play state and its frame (a
    // sample count from its start) and, when it has them, its tempo (beats of
    // beatType per minute), metre and bar, beat (both from 1) and how far into
    // the beat it is. Without bar and beat, the position counts at this
    // transport's own tempo and metre from the frame.
    struct Followed
    {
        bool rolling = false;
        std::int64_t frame = 0;
        bool hasBarAndBeat = false;
        double beatsPerMinute = 120.0;
        double beatsPerBar = 4.0;
        double beatType = 4.0;
        std::int32_t bar = 1;
        std::int32_t beat = 1;
        double beatFraction = 0.0;
    };

    // Audio thread, or while no audio runs.
    void prepare(double sampleRate) noexcept;
    // Takes the requested tempo, metre and play state for the block that starts now.
    void beginBlock() noexcept;
    // Takes the followed transport's position instead.
    void beginFollowedBlock(const Followed& followed) noexcept;
    // The block has played this many samples.
    void endBlock(int numSamples) noexcept;
    juce::Optional<PositionInfo> getPosition() const override;

    // The current block's timeline, for sources that play in time with it.
    bool blockIsPlaying() const noexcept { return playing; }
    double sampleRate() const noexcept { return rate; }
    std::int64_t blockStartSample() const noexcept { return samplePosition; }
    double samplesPerBar() const noexcept;
    // Bars counted from 0 at quarter note 0 with the current metre.
    std::int64_t barAtSample(std::int64_t sample) const noexcept;
    double barStartPpq(std::int64_t bar) const noexcept;
    // The first sample whose position is at or after the quarter note, at the current tempo.
    std::int64_t firstSampleAtOrAfter(double ppq) const noexcept;

private:
    static int pack(morlane::TimeSignature signature) noexcept
    {
        return signature.numerator * 64 + signature.denominator;
    }
    static morlane::TimeSignature unpack(int packed) noexcept { return {packed / 64, packed % 64}; }
    double ppqAt(std::int64_t sample) const noexcept;
    std::int64_t barAtPpq(double ppq) const noexcept;
    // The block's position, counter and published values from the fields above.
    void publishBlock(double ppq) noexcept;

    // Requests from the window.
    std::atomic<double> tempo{kDefaultTempo};
    std::atomic<bool> playRequested{false};
    std::atomic<int> signatureRequested{pack({})};
    // Published for the counter: bar in the upper half, beat in the lower.
    std::atomic<std::uint64_t> barAndBeat{(std::uint64_t{1} << 32) | 1u};
    std::atomic<double> heardTempo{kDefaultTempo};
    std::atomic<bool> heardPlaying{false};

    // Audio thread.
    double rate = 44100.0;
    bool playing = false;
    double blockTempo = kDefaultTempo;
    morlane::TimeSignature blockSignature;
    std::int64_t samplePosition = 0;
    // The tempo applies from this sample and quarter note on.
    std::int64_t anchorSample = 0;
    double anchorPpq = 0.0;
    // The current metre's bars are counted from this bar and quarter note on.
    std::int64_t barAnchor = 0;
    double barAnchorPpq = 0.0;
    PositionInfo position;

    static_assert(std::atomic<double>::is_always_lock_free);
    static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
};
} // namespace morlane
