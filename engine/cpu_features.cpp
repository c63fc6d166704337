#include "engine/cpu_features.h"

#include <atomic>
#include <cstdlib>

namespace morlane
{
namespace
{
bool detectAvx2() noexcept
{
#if PULSANE_AVX2_LOOPS
    // Asked while the module loads, so the processor's features must be read first.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

// Set when the module loads, not on the audio thread's first block.
const bool hasAvx2 = detectAvx2();
std::atomic<bool> avx2Chosen{hasAvx2 && std::getenv("PULSANE_PLAIN_LOOPS") == nullptr};
} // namespace

bool cpuHasAvx2() noexcept
{
    return hasAvx2;
}

bool engineRunsAvx2() noexcept
{
    return avx2Chosen.load(std::memory_order_relaxed);
}

void chooseAvx2Loops(bool use) noexcept
{
    avx2Chosen.store(use && hasAvx2);
}
} // namespace morlane
