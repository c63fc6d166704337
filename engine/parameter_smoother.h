#pragma once

namespace morlane
{
// Glides a parameter towards the value read for each block with a time constant of
// about 50 ms. The first block after construction or reset starts at its target.
class ParameterSmoother
{
public:
    // 1 - (1 - 4 / sampleRate)^5, in single precision.
    static float coefficientFor(float sampleRate) noexcept;

    void setSampleRate(float sampleRate) noexcept { coefficient = coefficientFor(sampleRate); }
    void reset() noexcept { primed = false; }

    // The n smoothed values for a block whose target is target. Returns true when all n
    // values are the same: then only out[0] is written and stands for the whole block.
    bool process(float target, float* out, int n) noexcept;

    float getCoefficient() const noexcept { return coefficient; }
    float getCurrent() const noexcept { return current; }
    bool isPrimed() const noexcept { return primed; }

private:
    float coefficient = 0.0f;
    float current = 0.0f;
    bool primed = false;
};
} // namespace morlane
