#pragma once

#include <cstdint>
#include <cstring>
#include <utility>

// Floats four or eight at a time, in the compiler's vector extension: Float4
// fills one SSE register, Float8 one AVX register (in functions compiled for
// AVX2, see cpu_features.h). Every operation is the scalar one lane by lane,
// so a loop over either gives exactly what the same loop over floats gives.
// Comparisons give a vector of 32-bit integers, all bits set where true.

// Functions that take and give these vectors are always inlined, so their
// calling convention (which the compiler warns differs with and without AVX)
// never matters. GCC's note about it ignores the pragma below: the engine's
// library is compiled with -Wno-psabi (CMakeLists.txt).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace morlane::lanes
{
using Float4 = float __attribute__((vector_size(16)));
using Float8 = float __attribute__((vector_size(32)));

#define PULSANE_LANES_INLINE [[gnu::always_inline]] inline

// The vector of 32-bit integers as wide as F (what its comparisons give).
template <typename F> using IntsOf = decltype(F{} < F{});

template <typename F> constexpr int count = static_cast<int>(sizeof(F) / sizeof(float));

template <typename F> PULSANE_LANES_INLINE F load(const float* p) noexcept
{
    F v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

template <typename F> PULSANE_LANES_INLINE void store(float* p, F v) noexcept
{
    std::memcpy(p, &v, sizeof(v));
}

// The first n values, the other lanes 0; and storing the first n lanes. Lane by lane at
// indices the compiler knows, so the vector stays in a register: a copy through an
// array on the stack would cost a call and give every loop with a part the stack
// protector's check.
template <typename F, int... lane>
PULSANE_LANES_INLINE F loadLanes(const float* p, int n, std::integer_sequence<int, lane...>) noexcept
{
    F v{};
    ((lane < n ? (void)(v[lane] = p[lane]) : (void)0), ...);
    return v;
}

template <typename F, int... lane>
PULSANE_LANES_INLINE void storeLanes(float* p, F v, int n, std::integer_sequence<int, lane...>) noexcept
{
    ((lane < n ? (void)(p[lane] = v[lane]) : (void)0), ...);
}

template <typename F> PULSANE_LANES_INLINE F loadPart(const float* p, int n) noexcept
{
    return loadLanes<F>(p, n, std::make_integer_sequence<int, count<F>>());
}

template <typename F> PULSANE_LANES_INLINE void storePart(float* p, F v, int n) noexcept
{
    storeLanes(p, v, n, std::make_integer_sequence<int, count<F>>());
}

// n values when n is a whole vector, fewer at the end of a run.
template <typename F> PULSANE_LANES_INLINE F loadSome(const float* p, int n) noexcept
{
    return n == count<F> ? load<F>(p) : loadPart<F>(p, n);
}

template <typename F> PULSANE_LANES_INLINE void storeSome(float* p, F v, int n) noexcept
{
    if (n == count<F>)
        store(p, v);
    else
        storePart(p, v, n);
}

template <typename F> PULSANE_LANES_INLINE F broadcast(float x) noexcept
{
    return F{} + x;
}

// 0, 1, 2, ... lane by lane.
template <typename F> PULSANE_LANES_INLINE F ramp() noexcept
{
    F v{};
    for (int i = 0; i < count<F>; ++i)
        v[i] = static_cast<float>(i);
    return v;
}

// mask ? a : b, lane by lane.
template <typename F> PULSANE_LANES_INLINE F select(IntsOf<F> mask, F a, F b) noexcept
{
    using I = IntsOf<F>;
    return reinterpret_cast<F>((mask & reinterpret_cast<I>(a)) | (~mask & reinterpret_cast<I>(b)));
}

template <typename F> PULSANE_LANES_INLINE IntsOf<F> bits(F v) noexcept
{
    return reinterpret_cast<IntsOf<F>>(v);
}

template <typename F> PULSANE_LANES_INLINE F fromBits(IntsOf<F> v) noexcept
{
    return reinterpret_cast<F>(v);
}

// static_cast<std::int32_t> and static_cast<float>, lane by lane.
template <typename F> PULSANE_LANES_INLINE IntsOf<F> truncateToInt(F v) noexcept
{
    return __builtin_convertvector(v, IntsOf<F>);
}

template <typename F> PULSANE_LANES_INLINE F toFloat(IntsOf<F> v) noexcept
{
    return __builtin_convertvector(v, F);
}

// std::max(a, b) and std::min(a, b), lane by lane (NaNs as they treat them).
template <typename F> PULSANE_LANES_INLINE F larger(F a, F b) noexcept
{
    return select<F>(a < b, b, a);
}

template <typename F> PULSANE_LANES_INLINE F smaller(F a, F b) noexcept
{
    return select<F>(b < a, b, a);
}

// std::max(a, b) lane by lane, written as the processor's own maximum takes it (one
// instruction, a `b` that is not a number passed over), which the blend of larger
// does not become.
template <typename F> PULSANE_LANES_INLINE F largest(F a, F b) noexcept
{
    return a < b ? b : a;
}

// The magnitudes of a vector of samples: each with its sign bit cleared.
template <typename F> PULSANE_LANES_INLINE F magnitudeAt(const float* p) noexcept
{
    return fromBits<F>(bits(load<F>(p)) & (IntsOf<F>{} + 0x7fffffff));
}

// The largest lane (as largest takes them), by halves.
template <typename F> PULSANE_LANES_INLINE float largestLane(F a) noexcept
{
    if constexpr (count<F> == 8)
    {
        a = largest(a, __builtin_shufflevector(a, a, 4, 5, 6, 7, 0, 1, 2, 3));
        a = largest(a, __builtin_shufflevector(a, a, 2, 3, 0, 1, 6, 7, 4, 5));
        a = largest(a, __builtin_shufflevector(a, a, 1, 0, 3, 2, 5, 4, 7, 6));
    }
    else
    {
        a = largest(a, __builtin_shufflevector(a, a, 2, 3, 0, 1));
        a = largest(a, __builtin_shufflevector(a, a, 1, 0, 3, 2));
    }
    return a[0];
}

// body(i, n) for each stretch of n (a whole vector, fewer at the end) from sample i.
// Bodies are lambdas marked __attribute__((always_inline)): left out of line, the
// last stretch's body would cost a call, and the loop the stack protector's check,
// in every run.
template <typename F, typename Body> PULSANE_LANES_INLINE void forEachVector(int n, Body&& body) noexcept
{
    int i = 0;
    for (; i + count<F> <= n; i += count<F>)
        body(i, count<F>);
    if (i < n)
        body(i, n - i);
}

#undef PULSANE_LANES_INLINE
} // namespace morlane::lanes

#pragma GCC diagnostic pop
