#include "engine/lag_filter.h"

#include <algorithm>

// The two stages depend on each other sample by sample; packing them into one vector
// register costs more shuffles than it saves.
#if defined(__GNUC__) && !defined(__clang__)
#define PULSANE_SERIAL_LOOP __attribute__((optimize("no-tree-slp-vectorize")))
#else
#define PULSANE_SERIAL_LOOP
#endif

namespace morlane
{
float LagFilter::coefficientFor(float inverseSampleRate, float lagSeconds) noexcept
{
    const float r = 1.0f - inverseSampleRate / lagSeconds;
    return 1.0f - r * r * r * r * r;
}

PULSANE_SERIAL_LOOP void LagFilter::process(const float* raw, const float* lag, bool lagConstant, bool rawUniform,
                                            float* env, int n) noexcept
{
    if (n <= 0)
        return;
    if (!primed)
    {
        stage1 = raw[0];
        stage2 = raw[0];
        primed = true;
    }

    float s1 = stage1;
    float s2 = stage2;
    if (lagConstant)
    {
        // Settled on a constant input: both stages stay exactly where they are.
        if (rawUniform && s1 == raw[0] && s2 == raw[0])
        {
            std::fill(env, env + n, s2);
            return;
        }
        const float c = coefficientFor(inverseSampleRate, lag[0]);
        for (int i = 0; i < n; ++i)
        {
            s1 = s1 + (raw[i] - s1) * c;
            s2 = s2 + (s1 - s2) * c;
            env[i] = s2;
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            const float c = coefficientFor(inverseSampleRate, lag[i]);
            s1 = s1 + (raw[i] - s1) * c;
            s2 = s2 + (s1 - s2) * c;
            env[i] = s2;
        }
    }
    stage1 = s1;
    stage2 = s2;
}
} // namespace morlane
