#pragma once

#include "engine/sequencer_data.h"

namespace morlane
{
// The value rules of the sequencer data, one function each. Every reader and
// writer of the patterns (the engine, the state and preset reader, the canvas,
// the pattern commands and the pattern selector) goes through these.

// The number of steps a stored pattern length stands for, as the engine plays
// it and the window shows it: its integer part within 1..kMaxSteps; a value that
// is not a number counts as kMaxSteps.
int patternStepCount(float storedLength) noexcept;

// A length as it is stored: the whole number of steps it stands for.
float keptLength(float length) noexcept;

// The pattern index (0..kNumPatterns - 1) for a plain "PatternNumber" value (1..8):
// its integer part minus one, kept in range; a value that is not a number gives 0.
int patternIndexFor(float patternNumber) noexcept;

// The value every step of a lane slot starts with (and that "Reset" writes):
// level 1, polarity 1, divisions 0, type 5; the reserve slots 0.
float laneDefault(int slot) noexcept;

// The highest value of a used lane (level 1, polarity 1, divisions 3, type 5);
// every used lane starts at 0. 0 for the reserve slots, which have no range.
float laneMaximum(int slot) noexcept;

// A used lane's value kept inside its range (a value that is not a number
// becomes the lane's default); the reserve slots pass unchanged.
float keepInLane(int slot, float value) noexcept;

// The whole number a discrete lane value (polarity, divisions, type) stands
// for: its integer part, a value that is not finite read as 0. In float, so a
// value from far outside every range needs no int to fit in.
float wholePart(float value) noexcept;

// True when any used lane of the pattern differs from its default, each step
// read as its whole part (so any level below 1 counts as content). False for
// an index outside 0..kNumPatterns - 1.
bool patternHasContent(const SequencerData& data, int patternIndex) noexcept;
} // namespace morlane
