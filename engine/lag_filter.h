#pragma once

namespace morlane
{
// Two one-pole stages in series that soften the raw envelope. Each stage's coefficient,
// 1 - (1 - 1 / (sampleRate x lag))^5, follows the smoothed lag sample by sample.
class LagFilter
{
public:
    static float coefficientFor(float inverseSampleRate, float lagSeconds) noexcept;

    void setSampleRate(float sampleRate) noexcept { inverseSampleRate = 1.0f / sampleRate; }
    void reset() noexcept { primed = false; }

    // Filters n raw values into env (raw and env may be the same array). lag holds the lag
    // in seconds per sample, or, when lagConstant, one value for all n; rawUniform says all
    // n raw values are equal.
    void process(const float* raw, const float* lag, bool lagConstant, bool rawUniform, float* env, int n) noexcept;

    float getStage1() const noexcept { return stage1; }
    bool isPrimed() const noexcept { return primed; }

private:
    float stage1 = 0.0f;
    float stage2 = 0.0f;
    float inverseSampleRate = 0.0f;
    bool primed = false;
};
} // namespace morlane
