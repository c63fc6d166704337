#pragma once

#include "standalone/loop_audio.h"
#include "standalone/standalone_transport.h"

#include <cstdint>

namespace morlane
{
// Plays a loaded file in time with the transport (audio thread). The loop
// lasts the whole number of bars nearest the file's length at the current
// tempo (at least one); each pass starts exactly on the first sample of its
// bar, plays the file from its first sample, and is cut at the next pass or
// padded with silence up to it. Passes fall on multiples of the loop's length
// in bars from bar 1, so a file loaded while playing joins in time. The tempo
// and metre of the moment decide each pass's length; the file itself is never
// stretched. Silent while the transport is stopped or the audio is not at the
// device's rate.
class FileLooper
{
public:
    // Whole bars nearest the length, at least one.
    static std::int64_t barsForLength(double lengthInSamples, double samplesPerBar) noexcept;

    // Writes the transport's current block (numSamples from its first sample)
    // into the two channels.
    void render(const LoopAudio* audio, const StandaloneTransport& transport, float* left, float* right,
                int numSamples) noexcept;
    // The transport's block went elsewhere: the next render starts afresh.
    void idle() noexcept
    {
        wasPlaying = false;
        current = nullptr;
    }

private:
    void startPass(const LoopAudio& audio, const StandaloneTransport& transport, std::int64_t atSample) noexcept;

    const LoopAudio* current = nullptr;
    bool wasPlaying = false;
    std::int64_t passBar = 0;
    std::int64_t passStart = 0;
    std::int64_t passBars = 1;
    // Where the next block starts when the transport plays on without a jump.
    std::int64_t nextFirst = 0;
};
} // namespace morlane
