#pragma once

#include <cstdint>

namespace morlane::test
{
// Counts allocations (operator new/delete, malloc, calloc, realloc, free) and lock or wait
// calls (pthread mutex lock and trylock, condition variable waits) made by one thread while
// it is inside a watched region. The counting works by interposing those functions in the
// test executable; sanitizer builds bring their own interceptors, so there the detector is
// compiled out and isActive() is false.
struct RealtimeCounts
{
    std::int64_t allocations = 0;
    std::int64_t locks = 0;
};

bool detectorIsActive() noexcept;

// While an instance exists, calls from the constructing thread are counted.
class WatchedRegion
{
public:
    WatchedRegion() noexcept;
    ~WatchedRegion();
    WatchedRegion(const WatchedRegion&) = delete;
    WatchedRegion& operator=(const WatchedRegion&) = delete;

    // What this region has seen so far.
    RealtimeCounts counts() const noexcept;

private:
    RealtimeCounts atStart;
};
} // namespace morlane::test
