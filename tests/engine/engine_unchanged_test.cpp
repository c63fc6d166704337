// With the default trigger settings and no notes the engine plays exactly what
// release 3.0.1 played: these fingerprints are of that release's engine (commit
// f0ed5a3) on the same runs, to the bit, with its AVX2 loops and its plain ones.

#include "engine/cpu_features.h"
#include "output_fingerprint.h"

#include <gtest/gtest.h>

namespace
{
TEST(EngineUnchanged, DefaultTriggersWithoutNotesPlayAsRelease301)
{
    const std::uint64_t recorded[] = {0x9f1bf99b8aa89965ull, 0x3fa8987deecc41f4ull, 0xea2808208035a63cull};
    for (const bool avx2 : {true, false})
    {
        morlane::chooseAvx2Loops(avx2);
        for (int which = 0; which < 3; ++which)
            EXPECT_EQ(morlane::test::fingerprintOfVariedRun(which), recorded[which])
                << "run " << which << (avx2 ? ", AVX2 loops" : ", plain loops");
    }
    morlane::chooseAvx2Loops(true);
}
} // namespace
