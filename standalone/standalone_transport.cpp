/*
 * Keeps the musical position in quarter notes, computed as a straight line from an anchor sample
 * rather than summed block by block. A block opens with beginBlock or beginFollowedBlock, which
 * settle tempo, metre and anchors and finish in publishBlock; endBlock then moves the sample
 * position on. The setters only leave requests in atomics, so a change waits for the next block.
 */
#include "standalone/standalone_transport.h"

#include <cmath>

namespace morlane
{
double StandaloneTransport::limitTempo(double bpm) noexcept
{
    // Infinities also give the default, not the nearest limit.
    if (!std::isfinite(bpm))
        return kDefaultTempo;
    return std::round(juce::jlimit(kMinTempo, kMaxTempo, bpm) * 100.0) / 100.0;
}

void StandaloneTransport::setTempo(double bpm) noexcept
{
    tempo.store(limitTempo(bpm));
}

void StandaloneTransport::setTimeSignature(morlane::TimeSignature signature) noexcept
{
    // A metre that fromString does not accept leaves the earlier request standing. 7/8 packs to 7
    // * 64 + 8 = 456, and unpack gets 7 and 8 back.
    if (morlane::TimeSignature::fromString(signature.toString()).has_value())
        signatureRequested.store(pack(signature));
}

morlane::TimeSignature StandaloneTransport::getTimeSignature() const noexcept
{
    return unpack(signatureRequested.load());
}

StandaloneTransport::BarAndBeat StandaloneTransport::getBarAndBeat() const noexcept
{
    const auto packed = barAndBeat.load();
    return {static_cast<int>(packed >> 32), static_cast<int>(packed & 0xFFFFFFFFu)};
}

void StandaloneTransport::prepare(double sampleRate) noexcept
{
    if (!(sampleRate > 0.0) || sampleRate == rate)
        return;
    // The musical position stays; samples count at the new rate from here.
    anchorPpq = ppqAt(samplePosition);
    anchorSample = samplePosition;
    // Set last, because ppqAt above must still convert with the old rate.
    rate = sampleRate;
}

double StandaloneTransport::ppqAt(std::int64_t sample) const noexcept
{
    return anchorPpq + static_cast<double>(sample - anchorSample) * blockTempo / (60.0 * rate);
}

std::int64_t StandaloneTransport::barAtPpq(double ppq) const noexcept
{
    // A position a rounding error short of a bar line counts as on it.
    const double bars = (ppq - barAnchorPpq) / blockSignature.quarterNotesPerBar();
    return barAnchor + static_cast<std::int64_t>(std::floor(bars + 1.0e-9));
}

std::int64_t StandaloneTransport::barAtSample(std::int64_t sample) const noexcept
{
    return barAtPpq(ppqAt(sample));
}

double StandaloneTransport::barStartPpq(std::int64_t bar) const noexcept
{
    return barAnchorPpq + static_cast<double>(bar - barAnchor) * blockSignature.quarterNotesPerBar();
}

double StandaloneTransport::samplesPerBar() const noexcept
{
    return blockSignature.quarterNotesPerBar() * 60.0 * rate / blockTempo;
}

std::int64_t StandaloneTransport::firstSampleAtOrAfter(double ppq) const noexcept
{
    const double offset = (ppq - anchorPpq) * 60.0 * rate / blockTempo;
    // The tolerance keeps a rounding error from costing a sample: an offset of 22050.0000001 gives
    // 22050, not 22051.
    return anchorSample + static_cast<std::int64_t>(std::ceil(offset - 1.0e-6));
}

void StandaloneTransport::beginBlock() noexcept
{
    const bool wantsToPlay = playRequested.load();
    if (wantsToPlay && !playing)
    {
        samplePosition = 0;
        anchorSample = 0;
        anchorPpq = 0.0;
        barAnchor = 0;
        barAnchorPpq = 0.0;
    }
    playing = wantsToPlay;

    const double bpm = tempo.load();
    if (bpm != blockTempo)
    {
        // ppqAt needs the old anchor and the old tempo, so both are replaced only afterwards. At
        // 44100 Hz and 120 bpm, sample 88200 is quarter 4; after a change to 60 bpm there, sample
        // 132300 is quarter 5.
        anchorPpq = ppqAt(samplePosition);
        anchorSample = samplePosition;
        blockTempo = bpm;
    }

    const double ppq = ppqAt(samplePosition);
    const auto signature = unpack(signatureRequested.load());
    if (signature != blockSignature)
    {
        // Both calls still count in the old metre and from the old anchor. At quarter 9 in 4/4 the
        // bar is 2, starting at 8; after a change to 3/4, bar 3 starts at 11.
        const auto bar = barAtPpq(ppq);
        barAnchorPpq = barStartPpq(bar);
        barAnchor = bar;
        blockSignature = signature;
    }

    publishBlock(ppq);
}

void StandaloneTransport::beginFollowedBlock(const Followed& followed) noexcept
{
    playing = followed.rolling;
    samplePosition = followed.frame;
    double ppq = 0.0;
    if (followed.hasBarAndBeat)
    {
        const morlane::TimeSignature signature{juce::roundToInt(followed.beatsPerBar),
                                               juce::roundToInt(followed.beatType)};
        if (signature.isCountable())
            blockSignature = signature;
        // In 6/8 a beat is half a quarter, so 120 beats per minute become 60 bpm. Bar 3, beat 4,
        // halfway through it, gives a bar start of 6 and a position of 7.75.
        const double quartersPerBeat = 4.0 / followed.beatType;
        blockTempo = limitTempo(followed.beatsPerMinute * quartersPerBeat);
        barAnchor = followed.bar - 1;
        barAnchorPpq = static_cast<double>(barAnchor) * followed.beatsPerBar * quartersPerBeat;
        ppq = barAnchorPpq + (followed.beat - 1 + followed.beatFraction) * quartersPerBeat;
    }
    else
    {
        // Counted from frame 0 at the present tempo, so here a tempo change does move the musical
        // position.
        blockTempo = tempo.load();
        blockSignature = unpack(signatureRequested.load());
        barAnchor = 0;
        barAnchorPpq = 0.0;
        ppq = static_cast<double>(samplePosition) * blockTempo / (60.0 * rate);
    }
    anchorSample = samplePosition;
    anchorPpq = ppq;
    publishBlock(ppq);
}

void StandaloneTransport::publishBlock(double ppq) noexcept
{
    const auto bar = barAtPpq(ppq);
    const double barStart = barStartPpq(bar);
    // The same tolerance as in barAtPpq: a position just short of a bar line gives beat 0 of the
    // new bar.
    const int beat =
        juce::jlimit(0, blockSignature.numerator - 1,
                     static_cast<int>(std::floor((ppq - barStart) / blockSignature.quarterNotesPerBeat() + 1.0e-9)));
    // Bar and beat share one atomic, so a reader never pairs a new bar with an old beat.
    barAndBeat.store((static_cast<std::uint64_t>(bar + 1) << 32) | static_cast<std::uint64_t>(beat + 1));
    heardTempo.store(blockTempo);
    heardPlaying.store(playing);

    position.setIsPlaying(playing);
    position.setIsRecording(false);
    position.setIsLooping(false);
    position.setBpm(blockTempo);
    position.setTimeSignature(juce::AudioPlayHead::TimeSignature{blockSignature.numerator, blockSignature.denominator});
    position.setTimeInSamples(samplePosition);
    position.setTimeInSeconds(static_cast<double>(samplePosition) / rate);
    position.setPpqPosition(ppq);
    position.setPpqPositionOfLastBarStart(barStart);
    position.setBarCount(bar);
}

void StandaloneTransport::endBlock(int numSamples) noexcept
{
    if (playing && numSamples > 0)
        samplePosition += numSamples;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> StandaloneTransport::getPosition() const
{
    return position;
}
} // namespace morlane
