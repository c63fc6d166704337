#include "engine/float_lanes.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The part of a vector at the end of a run: loading takes the first n samples
// (from exactly n, so that ASan sees any read past them) and zeros the other
// lanes; storing writes the first n lanes and leaves the samples after them.
template <typename F> void checkParts()
{
    constexpr int lanes = morlane::lanes::count<F>;
    for (int n = 0; n <= lanes; ++n)
    {
        SCOPED_TRACE(n);
        std::vector<float> source(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            source[static_cast<size_t>(i)] = static_cast<float>(i + 1);
        const F loaded = morlane::lanes::loadPart<F>(source.data(), n);
        for (int i = 0; i < lanes; ++i)
            EXPECT_EQ(loaded[i], i < n ? static_cast<float>(i + 1) : 0.0f) << i;

        std::vector<float> target(static_cast<size_t>(lanes + 1), -1.0f);
        morlane::lanes::storePart(target.data(), loaded + 10.0f, n);
        for (int i = 0; i <= lanes; ++i)
            EXPECT_EQ(target[static_cast<size_t>(i)], i < n ? static_cast<float>(i + 11) : -1.0f) << i;
    }
}

// Four lanes: eight are the same code, and a function of this file that took or gave
// them outside an AVX2 function would be compiled to another calling convention.
TEST(FloatLanes, APartVectorLoadsAndStoresOnlyItsFirstLanes)
{
    checkParts<morlane::lanes::Float4>();
}
} // namespace
