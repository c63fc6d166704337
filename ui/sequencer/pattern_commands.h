#pragma once

#include "engine/sequencer_data.h"
#include "engine/sequencer_rules.h"

// The whole-pattern edit commands of the sequence menu, and the stores and
// random draws that the canvas shares with them. Each works on one pattern of the sequencer data,
// storing every value with its own atomic store, and reports whether anything
// changed. Lane values written here always stay finite and inside their lane's
// range, and nothing outside the pattern's 32 steps is ever read or written.
namespace morlane
{
// All eight lane slots of one pattern's 32 steps (the clipboard's shape).
using PatternValues = float[kNumLaneSlots][kMaxSteps];

// The random draws of the randomise gestures and commands, from the C library's rand().
float randomUnit() noexcept;                 // rand() * 2^-31
bool randomChance(float threshold) noexcept; // one draw, passes when below the threshold
float randomLevel() noexcept;                // u
float randomPolarity() noexcept;             // u rounded: 0 or 1
float randomDivisions() noexcept;            // a one-in-four chance of floor(3.99 u), else 0
float randomType() noexcept;                 // floor(5.99 u)
float randomLaneValue(int slot) noexcept;

// One store each; true when the stored value changed.
bool storeStepValue(SequencerData& data, int pattern, int slot, int step, float value) noexcept;
bool storeLength(SequencerData& data, int pattern, float length) noexcept;

void copyPattern(const SequencerData& data, int pattern, PatternValues& clipboard, float& clipboardLength) noexcept;
bool pastePattern(SequencerData& data, int pattern, const PatternValues& clipboard, float clipboardLength) noexcept;
bool resetPattern(SequencerData& data, int pattern) noexcept;
bool trimPattern(SequencerData& data, int pattern) noexcept;
bool invertPattern(SequencerData& data, int pattern) noexcept;
bool reversePattern(SequencerData& data, int pattern) noexcept;
bool evolvePattern(SequencerData& data, int pattern) noexcept;
bool randomizePattern(SequencerData& data, int pattern) noexcept;
bool rotatePatternLeft(SequencerData& data, int pattern) noexcept;
bool rotatePatternRight(SequencerData& data, int pattern) noexcept;
bool loopPattern(SequencerData& data, int pattern) noexcept;
} // namespace morlane
