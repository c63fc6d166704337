#pragma once

#include "engine/sequencer_data.h"
#include "engine/step_clock.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace morlane
{
// The level of the audio at each position of the cycle, for the window: for
// every small slot of every step (8 a step), the peak of the input and of the
// output the last time the playing pattern passed there. The audio thread
// measures while the host's transport plays and a window shows the peaks, and
// publishes once per block one atomic 32-bit store per slot it touched; nothing
// else is shared, nothing is allocated, locked or waited for. The window reads
// the slots at its own pace. With no window watching, the audio thread pays
// one relaxed load per block and measures nothing.
class AudioPeaks
{
public:
    static constexpr int kSlotsPerStep = 8;
    static constexpr int kSlots = kMaxSteps * kSlotsPerStep;
    // Peaks are kept up to this level (twice full scale, what depth 200 % can reach).
    static constexpr float kMaxLevel = 2.0f;

    struct Reading
    {
        float input = 0.0f;
        float output = 0.0f;
        int pattern = -1;    // the pattern that played there
        unsigned writes = 0; // counts the slot's publications (wrapping); a change means new peaks
    };

    // Any thread: a window begins (true) or stops (false) showing the peaks; each
    // call with true is matched by one with false. Measured only while one does.
    void watch(bool watching) noexcept { watchers.fetch_add(watching ? 1 : -1, std::memory_order_relaxed); }
    bool isWatched() const noexcept { return watchers.load(std::memory_order_relaxed) > 0; }

    // Audio thread, once per host block: whether this block's peaks are taken (the host plays
    // and a window watches) and for which pattern.
    void beginBlock(bool playing, int patternIndex) noexcept;
    // Audio thread, for each slice of the block: its n samples before the mix, then the same
    // samples after it, placed on the cycle by the clock's runs and progress (a right channel
    // may be the left one). The output takes the slots the input found: the two come in
    // pairs, with the same runs and progress.
    void measureInput(const StepRun* runs, int runCount, const float* progress, const float* left, const float* right,
                      int n) noexcept;
    void measureOutput(const StepRun* runs, int runCount, const float* progress, const float* left, const float* right,
                       int n) noexcept;
    // Audio thread, after the block's samples: publishes the slots measured.
    void endBlock() noexcept;

    // Any thread: the latest publication of a slot (step x kSlotsPerStep + its slot in the step).
    Reading read(int slot) const noexcept;
    // Any thread: counts the blocks measured (wrapping); it stands still while the host does not play.
    std::uint32_t getMeasuredBlocks() const noexcept { return measuredBlocks.load(std::memory_order_relaxed); }

private:
    void touch(int slot) noexcept;
    static void keep(float& kept, int& lastSlot, int slot, float peak) noexcept;

    std::array<std::atomic<std::uint32_t>, kSlots> published{};
    std::atomic<std::uint32_t> measuredBlocks{0};
    std::atomic<int> watchers{0};

    // The audio thread's own.
    bool measuring = false;
    int pattern = 0;
    // The slot each pass measured last (its pass goes on while the slot does).
    int inputSlot = -1;
    int outputSlot = -1;
    std::array<float, kSlots> inputPeak{};
    std::array<float, kSlots> outputPeak{};
    std::array<std::uint8_t, kSlots> writes{};
    std::array<std::int16_t, kSlots> touchedSlots{};
    int touchedCount = 0;
    std::array<bool, kSlots> touched{};
    // The stretches of samples in one slot each that the slice's input was measured in (-1:
    // none kept).
    struct Stretch
    {
        int slot, begin, end;
    };
    static constexpr int kMaxStretches = 64;
    std::array<Stretch, kMaxStretches> stretches{};
    int stretchCount = -1;
};
} // namespace morlane
