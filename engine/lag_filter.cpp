#include "engine/lag_filter.h"

#include "engine/cpu_features.h"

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

namespace
{
// One sample of both stages: s1 + (raw - s1) x c and s2 + (s1 - s2) x c, written
// as s1 - (s1 - raw) x c, the same value (a negated difference is exact), so
// that the sample is read where it is subtracted.
[[gnu::always_inline]] inline void step(float raw, float c, float& s1, float& s2) noexcept
{
    s1 = s1 - (s1 - raw) * c;
    s2 = s2 + (s1 - s2) * c;
}

// The two stages over n samples, eight at a time (raw and env may be the same
// samples). The stages are copied in and out: through the references the
// compiler would keep them in memory, as raw or env might be them.
[[gnu::always_inline]] inline void filterWith(const float* raw, const float* lag, bool lagConstant,
                                              float inverseSampleRate, float* env, int n, float& stage1,
                                              float& stage2) noexcept
{
    float s1 = stage1;
    float s2 = stage2;
    if (lagConstant)
    {
        const float c = LagFilter::coefficientFor(inverseSampleRate, lag[0]);
        int i = 0;
        for (; i + 8 <= n; i += 8)
            for (int k = 0; k < 8; ++k)
            {
                step(raw[i + k], c, s1, s2);
                env[i + k] = s2;
            }
        for (; i < n; ++i)
        {
            step(raw[i], c, s1, s2);
            env[i] = s2;
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            step(raw[i], LagFilter::coefficientFor(inverseSampleRate, lag[i]), s1, s2);
            env[i] = s2;
        }
    }
    stage1 = s1;
    stage2 = s2;
}

PULSANE_SERIAL_LOOP void filterPlain(const float* raw, const float* lag, bool lagConstant, float inverseSampleRate,
                                     float* env, int n, float& s1, float& s2) noexcept
{
    filterWith(raw, lag, lagConstant, inverseSampleRate, env, n, s1, s2);
}

PULSANE_SERIAL_LOOP PULSANE_TARGET_AVX2 void filterAvx2(const float* raw, const float* lag, bool lagConstant,
                                                        float inverseSampleRate, float* env, int n, float& s1,
                                                        float& s2) noexcept
{
    filterWith(raw, lag, lagConstant, inverseSampleRate, env, n, s1, s2);
}
} // namespace

void LagFilter::process(const float* raw, const float* lag, bool lagConstant, bool rawUniform, float* env,
                        int n) noexcept
{
    if (n <= 0)
        return;
    if (!primed)
    {
        stage1 = raw[0];
        stage2 = raw[0];
        primed = true;
    }

    // Settled on a constant input: both stages stay exactly where they are.
    if (lagConstant && rawUniform && stage1 == raw[0] && stage2 == raw[0])
    {
        std::fill(env, env + n, stage2);
        return;
    }
    if (engineRunsAvx2())
        filterAvx2(raw, lag, lagConstant, inverseSampleRate, env, n, stage1, stage2);
    else
        filterPlain(raw, lag, lagConstant, inverseSampleRate, env, n, stage1, stage2);
}
} // namespace morlane
