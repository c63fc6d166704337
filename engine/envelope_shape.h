#pragma once

namespace morlane
{
// The six step shapes; any other type value plays as a ramp without the shape curve.
enum class StepType : int
{
    ramp = 0,
    steep = 1,
    soft = 2,
    triangle = 3,
    gate = 4,
    flat = 5,
    other = 6
};

// One step's lane values as the envelope uses them. Discrete lanes are taken by their
// integer part; a value that is not finite counts as 0. The level is kept within 0..1,
// so the envelope never exceeds the gain the window can set; the discrete lanes'
// finite values outside the editor's ranges are used as they are.
struct StepLanes
{
    float level = 1.0f;
    bool falling = true;  // polarity's integer part is not 0
    float repeats = 1.0f; // integer part of divisions + 1 (may be 0 or negative)
    StepType type = StepType::flat;
};

StepLanes readStepLanes(float level, float polarity, float divisions, float type) noexcept;

// Exponent of the shape curve: 3 at shape -1, 1 at 0, 1/3 at +1.
float shapeExponent(float shape) noexcept;
// Open share of a gate repetition: 15 % at shape -1, 85 % at +1.
float gateWidth(float shape) noexcept;

// y (0..1) raised to exponent (> 0), within a relative 1e-6 (absolute 1e-8 for results below
// 2^-8) of the library's power function; exact for y of 0 or 1. Written
// without branches so that loops over it vectorise.
float shapePower(float y, float exponent) noexcept;

// The raw envelope for a run of n samples that all play the same step: per sample, the
// step's level times its shape at x, the position inside the current repetition (the
// fractional part of repeats x progress; 0 where that is not positive), with the shape
// control's curve (exponent shapeExponent) applied to the curved shapes. shape holds the
// smoothed shape control (-1..1) per sample, or, when shapeConstant, one value for all n.
// Returns true when all n values are equal.
bool renderStepRun(const StepLanes& lanes, const float* progress, const float* shape, bool shapeConstant, float* raw,
                   int n) noexcept;
} // namespace morlane
