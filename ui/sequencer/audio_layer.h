#pragma once

#include "engine/audio_peaks.h"

#include <array>
#include <vector>

namespace morlane
{
// The audio behind the steps, for the canvas: the input's and the output's
// peak at each slot of the cycle as the window shows them. What was measured
// last shows as it is and stays until the slot is measured again; when the
// transport stops, the audio falls silent or another pattern plays, the shown
// levels fall away over about half a second. Message thread only.
class AudioLayer
{
public:
    // Share of the shown level kept from one timer tick to the next while it falls.
    static constexpr float kRelease = 0.85f;
    // Levels below this show nothing.
    static constexpr float kFloor = 0.002f;
    // Timer ticks without a measured block after which the transport counts as stopped, and
    // without any sound measured after which the audio counts as silent.
    static constexpr int kStoppedTicks = 6;
    static constexpr int kSilentTicks = 20;

    struct Change
    {
        int slot;
        float low; // the lower and the higher of the shown levels (input or output) before and after
        float high;
    };

    // Takes the latest peaks of the pattern shown, of its first `length` steps; the slots whose
    // shown levels changed are in getChanges().
    void update(const AudioPeaks& peaks, int pattern, int length);

    float input(int slot) const noexcept { return shownInput[static_cast<size_t>(slot)]; }
    float output(int slot) const noexcept { return shownOutput[static_cast<size_t>(slot)]; }
    const std::vector<Change>& getChanges() const noexcept { return changes; }

private:
    std::array<float, AudioPeaks::kSlots> shownInput{}, shownOutput{}, targetInput{}, targetOutput{};
    std::array<unsigned, AudioPeaks::kSlots> seenWrites{};
    std::array<bool, AudioPeaks::kSlots> measured{}; // the targets hold what plays there now
    std::uint32_t seenBlocks = 0;
    int ticksWithoutBlocks = 0;
    int ticksWithoutSound = 0;
    std::vector<Change> changes;
};
} // namespace morlane
