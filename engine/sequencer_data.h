#pragma once

#include <atomic>

namespace morlane
{
inline constexpr int kNumPatterns = 8;
inline constexpr int kNumLaneSlots = 8;
inline constexpr int kNumLanes = 4;
inline constexpr int kMaxSteps = 32;

// Lane slots in use; slots 4..7 are reserve that only whole-pattern moves touch.
enum Lane : int
{
    kLaneLevel = 0,
    kLanePolarity = 1,
    kLaneDivisions = 2,
    kLaneType = 3
};

// The eight patterns shared between the audio thread and the editor. Every
// element is its own lock-free atomic: writers store one value at a time, so a
// reader may see a multi-step edit half applied but never a torn value.
struct SequencerData
{
    static_assert(std::atomic<float>::is_always_lock_free);

    std::atomic<float> patternLength[kNumPatterns];
    std::atomic<float> stepValues[kNumPatterns][kNumLaneSlots][kMaxSteps];

    SequencerData() noexcept;

    // Every pattern 32 steps long and flat at level 1: the audio passes unchanged.
    void setDefaults() noexcept;
};
} // namespace morlane
