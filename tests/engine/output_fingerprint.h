#pragma once

// Runs of the engine whose whole output is summed up in one number: the bits of
// every output sample and the play step published after every block, hashed in
// order. A run that changes by one bit anywhere changes its fingerprint. The
// runs only use the test rig's blocks, parameters and transport.

#include "engine_test_rig.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace morlane::test
{
// 64-bit FNV-1a.
class Fingerprint
{
public:
    void add(std::uint32_t word) noexcept
    {
        for (int b = 0; b < 4; ++b)
        {
            hash ^= (word >> (8 * b)) & 0xffu;
            hash *= 0x100000001b3ull;
        }
    }

    void add(float value) noexcept
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        add(bits);
    }

    std::uint64_t value() const noexcept { return hash; }

private:
    std::uint64_t hash = 0xcbf29ce484222325ull;
};

// A pattern in every slot with every lane busy, of lengths 16, 5, 32, 3, 8, 1, 12, 32.
inline void fillBusyPatterns(EngineRig& rig)
{
    const float lengths[] = {16.0f, 5.0f, 32.0f, 3.0f, 8.0f, 1.0f, 12.0f, 32.0f};
    for (int p = 0; p < kNumPatterns; ++p)
    {
        rig.sequencerData.patternLength[p].store(lengths[p]);
        for (int s = 0; s < kMaxSteps; ++s)
            rig.setStep(p, s, 0.1f + 0.9f * static_cast<float>((s * 7 + p) % 9) / 8.0f, static_cast<float>((s + p) % 2),
                        static_cast<float>((s * 3 + p) % 4), static_cast<float>((s + 2 * p) % 6));
    }
}

// Blocks of many sizes (none, one sample, longer than prepared) under a transport that
// plays, stops and jumps, with every parameter moved now and then, patterns of other
// lengths among them. `which` picks one of three set-ups: 0 stereo at 48 kHz, 1 mono
// into stereo at 44.1 kHz and 97 bpm, 2 no play head at all (the clock free-runs).
inline std::uint64_t fingerprintOfVariedRun(int which)
{
    EngineRig rig(which == 1 ? 44100.0 : 48000.0, 512);
    if (which == 1)
    {
        rig.inputs = 1;
        rig.bpm = 97.0;
    }
    if (which == 2)
        rig.playHead = nullptr;
    fillBusyPatterns(rig);

    std::mt19937 random(static_cast<std::mt19937::result_type>(17 + which));
    const int sizes[] = {512, 1, 7, 333, 0, 64, 1000, 511, 2048, 480, 256, 3};
    Fingerprint fingerprint;
    std::vector<std::vector<float>> out;
    std::int64_t time = 0;
    for (int b = 0; b < 400; ++b)
    {
        if (b % 37 == 36)
            rig.playing = !rig.playing;
        if (b % 23 == 22)
            time += static_cast<std::int64_t>(random() % 90000) - 30000;
        if (b % 11 == 0)
        {
            rig.set(kParameter_PatternNumber, static_cast<float>(1 + random() % 8));
            rig.set(kParameter_SequencerRateN, static_cast<float>(1 + random() % 3));
            rig.set(kParameter_SequencerRateD, static_cast<float>(8 << (random() % 3)));
            rig.set(kParameter_SequencerSwing, 20.0f + static_cast<float>(random() % 61));
            rig.set(kParameter_EnvelopeShape, -100.0f + static_cast<float>(random() % 201));
            rig.set(kParameter_EnvelopeLag, 1.0f + static_cast<float>(random() % 120));
            rig.set(kParameter_EnvelopeDepth, static_cast<float>(random() % 201));
        }
        const int n = sizes[static_cast<size_t>(b) % std::size(sizes)];
        out.clear();
        rig.block(
            n, time,
            [](int channel, std::int64_t t) -> float
            { return 0.7f * std::sin(0.0171f * static_cast<float>(t) + 0.5f * static_cast<float>(channel)); },
            out);
        for (const auto& channel : out)
            for (const float sample : channel)
                fingerprint.add(sample);
        fingerprint.add(static_cast<std::uint32_t>(rig.currentStep.load()));
        time += n;
    }
    return fingerprint.value();
}
} // namespace morlane::test
