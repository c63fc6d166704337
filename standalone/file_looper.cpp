/*
 * Copies a loaded file into each block so that its passes line up with the transport's bars. The
 * pass's first bar, first sample and length in bars carry over from block to block. Each render
 * checks whether they still hold, calls startPass if not, then fills the block in segments that
 * end at the next pass or at the block's end.
 */
#include "standalone/file_looper.h"

#include <algorithm>
#include <cmath>

namespace morlane
{
std::int64_t FileLooper::barsForLength(double lengthInSamples, double samplesPerBar) noexcept
{
    // Written as negated comparisons so that NaN also ends here, as one bar.
    if (!(samplesPerBar > 0.0) || !(lengthInSamples > 0.0))
        return 1;
    // With 96000 samples to a bar, a file of 250000 gives 2.6 and so 3 bars, and one of 230000
    // gives 2.4 and so 2.
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::llround(lengthInSamples / samplesPerBar)));
}

void FileLooper::startPass(const LoopAudio& audio, const StandaloneTransport& transport, std::int64_t atSample) noexcept
{
    passBars = barsForLength(audio.samples.getNumSamples(), transport.samplesPerBar());
    const auto bar = transport.barAtSample(atSample);
    // Rounds down to a multiple of passBars, below zero too: with 4 bars to a pass, bar 6 gives 4
    // and bar -1 gives -4. A plain remainder would give 0 for -1.
    passBar = bar - ((bar % passBars) + passBars) % passBars;
    // Never later than atSample, so the offset into the file cannot start out negative.
    passStart = std::min(atSample, transport.firstSampleAtOrAfter(transport.barStartPpq(passBar)));
}

void FileLooper::render(const LoopAudio* audio, const StandaloneTransport& transport, float* left, float* right,
                        int numSamples) noexcept
{
    const bool playable = audio != nullptr && transport.blockIsPlaying() && audio->samples.getNumSamples() > 0 &&
                          audio->samples.getNumChannels() >= 2 && audio->sampleRate == transport.sampleRate();
    if (!playable)
    {
        juce::FloatVectorOperations::clear(left, numSamples);
        juce::FloatVectorOperations::clear(right, numSamples);
        wasPlaying = transport.blockIsPlaying();
        // Forgetting the audio makes the next playable block start a fresh pass.
        current = nullptr;
        return;
    }

    const auto first = transport.blockStartSample();
    // A transport that jumped (a followed one was moved) starts the pass afresh.
    if (!wasPlaying || audio != current || first < passStart || first != nextFirst)
        startPass(*audio, transport, first);
    wasPlaying = true;
    current = audio;
    nextFirst = first + numSamples;

    const auto length = static_cast<std::int64_t>(audio->samples.getNumSamples());
    const float* sourceLeft = audio->samples.getReadPointer(0);
    const float* sourceRight = audio->samples.getReadPointer(1);
    int done = 0;
    while (done < numSamples)
    {
        const auto now = first + done;
        const auto nextPass = transport.firstSampleAtOrAfter(transport.barStartPpq(passBar + passBars));
        if (now >= nextPass)
        {
            // Moves on by the old pass's length before the new one is worked out at the current
            // tempo.
            passBar += passBars;
            passStart = nextPass;
            passBars = barsForLength(static_cast<double>(length), transport.samplesPerBar());
            continue;
        }

        const int segment = static_cast<int>(std::min<std::int64_t>(numSamples - done, nextPass - now));
        const auto offset = now - passStart;
        // Past the file's end length - offset is negative and the clamp gives 0, so the whole
        // segment is silence.
        const int audible =
            static_cast<int>(std::clamp<std::int64_t>(length - offset, std::int64_t{0}, std::int64_t{segment}));
        if (audible > 0)
        {
            juce::FloatVectorOperations::copy(left + done, sourceLeft + offset, audible);
            juce::FloatVectorOperations::copy(right + done, sourceRight + offset, audible);
        }
        juce::FloatVectorOperations::clear(left + done + audible, segment - audible);
        juce::FloatVectorOperations::clear(right + done + audible, segment - audible);
        done += segment;
    }
}
} // namespace morlane
