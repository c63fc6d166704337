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

// The counts of a region split by where the calls come from, for a host that
// runs a plug-in module: while the watched module holds the watched lock (a
// plug-in framework holds its callback lock around the processor's block
// callback), every counted call is "underModuleLock"; other calls made
// directly from the module's code are "module"; the rest (the host's own code,
// shared libraries) is "elsewhere".
struct SplitCounts
{
    RealtimeCounts underModuleLock, module, elsewhere;
};

// Watches the loaded shared object whose file is at the path (false if no such
// object is loaded). Call once, before any region that needs the split.
bool watchModule(const char* path) noexcept;
// The lock (a pthread mutex's address) whose spans are told apart. A host finds
// it with locksTakenByModule: the lock the module takes in every block.
void watchModuleLock(const void* mutex) noexcept;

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
    SplitCounts splitCounts() const noexcept;
    // The locks the watched module took so far in this region, in order (at most capacity;
    // the first 16 are kept).
    int locksTakenByModule(const void** locks, int capacity) const noexcept;

private:
    RealtimeCounts atStart;
    SplitCounts splitAtStart;
};
} // namespace morlane::test
