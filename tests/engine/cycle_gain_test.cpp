#include "engine/cycle_gain.h"
#include "engine/parameter_table.h"

#include <gtest/gtest.h>

using namespace morlane;

namespace
{
// The work stays bounded whatever the pass's length: a pattern of 32 steps of 16
// whole notes each at the slowest tempo is not rendered at all (it would take
// hundreds of millions of samples), an ordinary one within the budget, and a slow
// one still fits at a lower rate.
TEST(CycleGain, RendersWithinItsBudgetOrNotAtAll)
{
    SequencerData data;
    data.setDefaults();
    const struct
    {
        const char* name;
        float numerator, denominator;
        double tempo;
        bool rendered;
    } cases[] = {
        {"1/16 at 120 bpm", 1.0f, 16.0f, 120.0, true},
        {"1/1 at 20 bpm", 1.0f, 1.0f, 20.0, true},
        {"16/1 at 120 bpm", 16.0f, 1.0f, 120.0, false},
        {"16/1 at 1 bpm", 16.0f, 1.0f, 1.0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto values = defaultParameterValues();
        values[kRateNumeratorIndex] = c.numerator;
        values[kRateDenominatorIndex] = c.denominator;
        const auto gain = renderCycleGain(data, values, c.tempo);
        EXPECT_EQ(!gain.gain.empty(), c.rendered);
        EXPECT_LE(gain.gain.size(), static_cast<size_t>(2 * CycleGain::kMaxSamples));
        if (c.rendered)
        {
            EXPECT_EQ(gain.stepStarts.size(), 33u);
        }
    }
}
} // namespace
