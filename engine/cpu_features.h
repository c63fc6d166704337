#pragma once

// The engine's hottest loops are compiled twice: for the processor the build
// targets and, where the compiler can, for processors with AVX2, which take
// eight samples at a time in one register. Both compute the same operations in
// the same order (no fused multiply-add), so they give the same results bit for
// bit; the AVX2 ones run where the processor has AVX2, unless the environment
// variable PULSANE_PLAIN_LOOPS is set (to measure the others).
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define PULSANE_AVX2_LOOPS 1
#define PULSANE_TARGET_AVX2 __attribute__((target("avx2")))
#else
#define PULSANE_AVX2_LOOPS 0
#define PULSANE_TARGET_AVX2
#endif

namespace morlane
{
// Whether this processor has AVX2.
bool cpuHasAvx2() noexcept;
// Whether the engine runs its AVX2 loops.
bool engineRunsAvx2() noexcept;
// The AVX2 loops (where the processor has AVX2) or the plain ones, to compare
// both; not while a block is processed.
void chooseAvx2Loops(bool use) noexcept;
} // namespace morlane
