#pragma once

#include "engine/sequencer_rules.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// The entry point libFuzzer calls for every input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Checks shared by the fuzz targets. A broken rule aborts, which libFuzzer
// reports as a crash with the input that caused it.
namespace fuzz_checks
{
inline void require(bool condition, const char* what)
{
    if (!condition)
    {
        fprintf(stderr, "broken rule: %s\n", what);
        std::abort();
    }
}

// What a reader may leave behind in an instance (the plug-in's processor): whole
// lengths 1..32, step values inside their lanes' ranges (finite in the reserve
// slots) and parameter values inside their ranges.
template <typename Instance> void requireSoundState(Instance& processor)
{
    auto& data = processor.sequencerData;
    for (auto& length : data.patternLength)
    {
        const float l = length.load();
        require(l >= 1.0f && l <= 32.0f && l == std::floor(l), "pattern length is a whole number 1..32");
    }
    for (auto& pattern : data.stepValues)
        for (int slot = 0; slot < morlane::kNumLaneSlots; ++slot)
            for (auto& step : pattern[slot])
            {
                const float v = step.load();
                require(std::isfinite(v), "step values are finite");
                if (slot < morlane::kNumLanes)
                    require(v >= 0.0f && v <= morlane::laneMaximum(slot), "lane values are inside their ranges");
            }
    for (auto* parameter : processor.getParameters())
    {
        const float v = parameter->getValue();
        require(std::isfinite(v) && v >= 0.0f && v <= 1.0f, "parameter values are finite and in range");
    }
}

template <typename Instance> std::vector<float> patternsOf(Instance& processor)
{
    std::vector<float> values;
    for (auto& length : processor.sequencerData.patternLength)
        values.push_back(length.load());
    for (auto& pattern : processor.sequencerData.stepValues)
        for (auto& slot : pattern)
            for (auto& step : slot)
                values.push_back(step.load());
    for (auto* parameter : processor.getParameters())
        values.push_back(parameter->getValue());
    return values;
}

inline bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}
} // namespace fuzz_checks
