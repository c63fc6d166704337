#pragma once

#include "support/engine/fake_play_head.h"
#include "support/engine/realtime_detector.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace morlane::test
{
// The audio thread of a rough host, one block per call: sizes from 0 to 4096, a
// transport that starts, stops, jumps (backwards too) and now and then reports tempo 0,
// and a tone in both channels. The block callback runs inside a watched region whose
// counts are added up in total. The transport is `head`: whatever runs the blocks reads
// its position from it (a processor is given it as its play head).
class VariedBlocks
{
public:
    // Runs block number b through process(buffer), the block callback; false when the
    // output had a value that is not finite.
    template <typename Process> bool run(int b, Process&& process)
    {
        const int sizes[] = {1, 7, 64, 256, 512, 512, 480, 1000, 2048, 4096, 0, 33};
        const int n = sizes[random() % 12];
        if (b % 97 == 0)
            playing = !playing;
        if (b % 61 == 0)
        {
            time += static_cast<std::int64_t>(random() % 200000) - 50000; // jumps, backwards too
            ppq = static_cast<double>(time) / 24000.0;
        }
        head.info.setIsPlaying(playing);
        head.info.setBpm(b % 211 == 0 ? 0.0 : 60.0 + static_cast<double>(b % 7) * 30.0);
        head.info.setTimeInSamples(time);
        head.info.setPpqPosition(ppq);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                storage.setSample(c, i, std::sin(0.01f * static_cast<float>(i + b)));
        juce::AudioBuffer<float> buffer(storage.getArrayOfWritePointers(), 2, n);
        {
            WatchedRegion region;
            process(buffer);
            const auto counts = region.counts();
            total.allocations += counts.allocations;
            total.locks += counts.locks;
        }
        bool finite = true;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                finite = finite && std::isfinite(buffer.getSample(c, i));
        time += n;
        ppq += static_cast<double>(n) / 24000.0;
        return finite;
    }

    FakePlayHead head;
    RealtimeCounts total;

private:
    juce::AudioBuffer<float> storage{2, 4096};
    std::mt19937 random{5};
    std::int64_t time = 0;
    double ppq = -2.0;
    bool playing = true;
};
} // namespace morlane::test
