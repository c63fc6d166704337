#include "standalone/file_looper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
using morlane::FileLooper;
using morlane::LoopAudio;
using morlane::StandaloneTransport;
using morlane::TimeSignature;

// A file whose every sample tells its own position: sample m holds m + 1.
LoopAudio numberedFile(int length, double rate)
{
    LoopAudio audio;
    audio.sampleRate = rate;
    audio.samples.setSize(2, length);
    for (int m = 0; m < length; ++m)
    {
        audio.samples.setSample(0, m, static_cast<float>(m + 1));
        audio.samples.setSample(1, m, -static_cast<float>(m + 1));
    }
    return audio;
}

// Plays the transport in the given block sizes (repeated) and returns the left channel.
std::vector<float> play(StandaloneTransport& transport, FileLooper& looper, const LoopAudio& audio, int total,
                        const std::vector<int>& blockSizes, const std::function<void(juce::int64)>& beforeBlock = {})
{
    std::vector<float> left(static_cast<size_t>(total)), right(static_cast<size_t>(total));
    int done = 0;
    for (size_t b = 0; done < total; ++b)
    {
        const int n = std::min(blockSizes[b % blockSizes.size()], total - done);
        if (beforeBlock)
            beforeBlock(done);
        transport.beginBlock();
        looper.render(&audio, transport, left.data() + done, right.data() + done, n);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(right[static_cast<size_t>(done + i)], -left[static_cast<size_t>(done + i)]);
        transport.endBlock(n);
        done += n;
    }
    return left;
}

struct LoopCase
{
    double bpm;
    double rate;
    TimeSignature metre;
    double fileBars;  // the file's length in bars at this tempo
    juce::int64 bars; // the loop's length in bars
};

// Every pass starts on the first sample of its bar (the first sample at or
// after the bar line's exact, often fractional, position), plays the file from
// its first sample, and is cut at the next pass or padded with silence to it.
TEST(FileLooper, PassesStartOnTheFirstSampleOfTheirBar)
{
    const LoopCase cases[] = {
        {120.0, 48000.0, {4, 4}, 2.0, 2}, // 96000 samples a bar, exactly
        {133.0, 44100.0, {4, 4}, 1.3, 1}, // 79593.98 samples a bar: cut
        {133.0, 44100.0, {4, 4}, 1.7, 2}, // padded with silence
        {97.3, 48000.0, {7, 8}, 3.45, 3}, // odd metre, fractional bars
        {999.0, 96000.0, {3, 4}, 0.2, 1}, // shorter than a bar: at least one
    };
    const std::vector<int> blockSizes{512, 37, 1, 1000, 480};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.bpm << " bpm " << c.rate << " Hz " << c.metre.toString());
        StandaloneTransport transport;
        transport.prepare(c.rate);
        transport.setTempo(c.bpm);
        transport.setTimeSignature(c.metre);
        transport.setPlaying(true);

        const double samplesPerBar = c.metre.quarterNotesPerBar() * 60.0 * c.rate / c.bpm;
        const int length = static_cast<int>(c.fileBars * samplesPerBar);
        const auto audio = numberedFile(length, c.rate);
        ASSERT_EQ(FileLooper::barsForLength(length, samplesPerBar), c.bars);

        FileLooper looper;
        const int total = static_cast<int>(4.5 * static_cast<double>(c.bars) * samplesPerBar);
        const auto out = play(transport, looper, audio, total, blockSizes);

        for (int n = 0; n < total; ++n)
        {
            // Independently: the pass holding sample n began at the first sample at or after k bar lengths.
            const auto k = static_cast<juce::int64>(std::floor(n / (samplesPerBar * static_cast<double>(c.bars))));
            auto start = static_cast<juce::int64>(std::ceil(static_cast<double>(k * c.bars) * samplesPerBar - 1.0e-6));
            if (start > n)
                start =
                    static_cast<juce::int64>(std::ceil(static_cast<double>((k - 1) * c.bars) * samplesPerBar - 1.0e-6));
            const auto offset = n - start;
            const float expected = offset < length ? static_cast<float>(offset + 1) : 0.0f;
            ASSERT_EQ(out[static_cast<size_t>(n)], expected) << "sample " << n;
        }
    }
}

TEST(FileLooper, ATempoChangeMovesTheNextBarLineNotTheFile)
{
    StandaloneTransport transport;
    transport.prepare(48000.0);
    transport.setTempo(120.0);
    transport.setPlaying(true);
    // One bar at 120 bpm (96000 samples); at 90 bpm from sample 48000 on, the bar
    // line at 4 quarter notes comes 2 quarters later at 90: 48000 + 64000.
    const auto audio = numberedFile(96000, 48000.0);
    FileLooper looper;
    const auto out = play(transport, looper, audio, 250000, {480},
                          [&](juce::int64 at)
                          {
                              if (at == 48000)
                                  transport.setTempo(90.0);
                          });
    // The first pass: the whole file, then silence up to the moved bar line.
    EXPECT_EQ(out[95999], 96000.0f);
    EXPECT_EQ(out[96000], 0.0f);
    EXPECT_EQ(out[111999], 0.0f);
    EXPECT_EQ(out[112000], 1.0f);
    // At 90 bpm the file (96000 samples) is nearest one bar (128000 samples): padded.
    EXPECT_EQ(out[112000 + 95999], 96000.0f);
    EXPECT_EQ(out[112000 + 96000], 0.0f);
    EXPECT_EQ(out[112000 + 128000], 1.0f);
}

TEST(FileLooper, SilentWhenStoppedAndFromTheStartOnEveryPlay)
{
    StandaloneTransport transport;
    transport.prepare(48000.0);
    const auto audio = numberedFile(100000, 48000.0);
    FileLooper looper;
    auto out = play(transport, looper, audio, 2000, {480});
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);

    transport.setPlaying(true);
    out = play(transport, looper, audio, 30000, {480});
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[29999], 30000.0f);
    transport.setPlaying(false);
    out = play(transport, looper, audio, 960, {480});
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
    transport.setPlaying(true);
    out = play(transport, looper, audio, 960, {480});
    EXPECT_EQ(out[0], 1.0f);

    // Audio at another rate than the device's is not played.
    const auto other = numberedFile(1000, 44100.0);
    out = play(transport, looper, other, 960, {480});
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
}

TEST(FileLooper, LoopLengthIsTheNearestWholeNumberOfBars)
{
    const std::pair<double, juce::int64> cases[] = {{0.0, 1},  {0.2, 1}, {1.0, 1}, {1.49, 1},
                                                    {1.51, 2}, {2.5, 3}, {7.9, 8}, {64.2, 64}};
    for (const auto& [bars, expected] : cases)
        EXPECT_EQ(FileLooper::barsForLength(bars * 96000.0, 96000.0), expected) << bars;
}
} // namespace
