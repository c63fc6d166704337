#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace morlane
{
// The host's transport as the engine uses it: read once per host block.
struct HostPosition
{
    bool playing = false;
    double ppq = 0.0;           // position in quarter notes from the host's musical zero
    double bpm = 120.0;         // tempo in beats per minute
    double timeInSamples = 0.0; // position in samples
};

// Whether the host's transport plays, as the engine tells it once per block (an int in an atomic).
enum class HostTransport : int
{
    unknown = 0, // no block processed yet
    stopped = 1,
    playing = 2
};

inline constexpr double kDefaultTempo = 120.0;
// Finite tempos are kept inside a range that keeps every clock length finite and non-zero.
inline constexpr double kMinTempo = 1.0;
inline constexpr double kMaxTempo = 10000.0;

// Values that would poison the clock are replaced: a tempo that is not a finite positive
// number becomes 120 bpm (a finite one is kept within kMinTempo..kMaxTempo), a non-finite
// quarter-note position or time becomes 0.
HostPosition sanitiseHostPosition(const HostPosition& raw) noexcept;

// Asks the play head for the current position: nothing without a play head or when it has
// no position for this block (the transport follower then carries the last one on).
// Missing fields take the fallbacks: not playing, quarter note 0, 120 bpm, sample 0.
std::optional<HostPosition> readHostPosition(juce::AudioPlayHead* playHead);
} // namespace morlane
