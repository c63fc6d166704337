// The engine's loops exist twice, for AVX2 and for the plain build target; a
// processor with AVX2 runs the first, one without it the second. They must
// sound the same, to the bit.

#include "engine/cpu_features.h"
#include "engine_test_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using morlane::test::EngineRig;

// Chooses the loops for one scope, then the usual ones again.
struct ChosenLoops
{
    explicit ChosenLoops(bool avx2) { morlane::chooseAvx2Loops(avx2); }
    ~ChosenLoops() { morlane::chooseAvx2Loops(true); }
};

// Every step type (and one beyond them), every repeat count from none to four,
// both polarities, uneven levels; the smoothed parameters gliding between
// extremes (a depth below and above 1, shapes of both signs, short and long
// lags); blocks of awkward sizes; mono in and stereo out as well.
std::vector<std::vector<float>> render(bool avx2, bool monoInput)
{
    const ChosenLoops loops(avx2);
    EngineRig rig;
    if (monoInput)
        rig.inputs = 1;
    for (int s = 0; s < morlane::kMaxSteps; ++s)
        rig.setStep(0, s, 0.15f + 0.85f * static_cast<float>(s % 5) / 4.0f, static_cast<float>(s % 2),
                    static_cast<float>(s % 5) - 1.0f, static_cast<float>(s % 7));
    rig.set(morlane::kParameter_SequencerRateD, 32.0f);
    rig.set(morlane::kParameter_SequencerSwing, 61.0f);
    rig.bpm = 133.0;
    const int sizes[] = {512, 1, 7, 333, 64, 1000, 511};
    std::vector<std::vector<float>> out;
    std::int64_t time = 0;
    for (int b = 0; b < 140; ++b)
    {
        if (b % 20 == 0)
        {
            const int k = b / 20;
            rig.set(morlane::kParameter_EnvelopeShape, k % 2 ? 73.0f : -100.0f + 15.0f * static_cast<float>(k));
            rig.set(morlane::kParameter_EnvelopeDepth, k % 3 == 0 ? 60.0f : 170.0f);
            rig.set(morlane::kParameter_EnvelopeLag, k % 2 ? 1.0f : 90.0f);
        }
        const int n = sizes[b % 7];
        rig.block(
            n, time,
            [](int channel, std::int64_t t) -> float
            { return std::sin(0.0123f * static_cast<float>(t) + static_cast<float>(channel)) * 0.8f; },
            out);
        time += n;
    }
    return out;
}

TEST(EngineLoops, Avx2AndPlainLoopsGiveTheSameOutput)
{
    if (!morlane::cpuHasAvx2())
        GTEST_SKIP() << "this processor has no AVX2: only the plain loops run here";
    for (const bool mono : {false, true})
    {
        SCOPED_TRACE(mono ? "mono in" : "stereo");
        const auto avx2 = render(true, mono);
        const auto plain = render(false, mono);
        ASSERT_EQ(avx2.size(), plain.size());
        for (size_t c = 0; c < avx2.size(); ++c)
        {
            ASSERT_EQ(avx2[c].size(), plain[c].size());
            size_t differences = 0;
            for (size_t i = 0; i < avx2[c].size(); ++i)
                differences += avx2[c][i] == plain[c][i] ? 0u : 1u;
            EXPECT_EQ(differences, 0u) << "channel " << c;
        }
    }
}
} // namespace
