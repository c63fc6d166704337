/*
 * Counts heap calls and pthread lock or condition-wait calls that a thread makes while it is
 * inside a WatchedRegion. The replaced global functions at the end test a thread-local depth, add
 * to process-wide counters and forward to the C library; a region reports the difference between
 * the counters now and at its start. Each event also lands in one bucket, chosen by whether the
 * thread holds the watched lock and by the caller's return address. watchModule has to set the
 * address range first, because with an empty range no lock is recorded and no watched-lock span
 * opens.
 */
#include "support/engine/realtime_detector.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The address and thread sanitizers bring their own replacements for malloc and the pthread calls,
// so ours are left out and the counters stay at zero.
#define PULSANE_DETECTOR 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PULSANE_DETECTOR 0
#endif
#endif
#ifndef PULSANE_DETECTOR
#define PULSANE_DETECTOR 1
#endif

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#if PULSANE_DETECTOR
#include <dlfcn.h>
#include <link.h>
#include <pthread.h>

#include <climits>
#include <cstring>
#endif

namespace
{
// Thread-local flag set while the thread is inside a watched region. Initial-exec TLS needs
// no allocation, so reading it inside malloc is safe.
__attribute__((tls_model("initial-exec"))) thread_local int watchedDepth = 0;
// How often this thread holds the watched lock, taken inside a region (it may be recursive).
__attribute__((tls_model("initial-exec"))) thread_local int moduleLockDepth = 0;
// The locks the watched module took in the current region, in order, for finding the lock
// to watch.
constexpr int maxRecordedLocks = 16;
__attribute__((tls_model("initial-exec"))) thread_local const void* recordedLocks[maxRecordedLocks];
// Survives the end of a region and is cleared only when the thread enters its next outermost one,
// so the list can still be read in between.
__attribute__((tls_model("initial-exec"))) thread_local int recordedLockCount = 0;
// Shared by all threads, though only threads inside a region add to it. Regions open at the same
// time on two threads therefore see each other's events.
std::atomic<std::int64_t> allocationCount{0};
std::atomic<std::int64_t> lockCount{0};

// The address range of the watched module's loaded segments (empty when none).
std::atomic<std::uintptr_t> moduleLow{0}, moduleHigh{0};
std::atomic<const void*> watchedLock{nullptr};

// Where an event is attributed. The buckets don't overlap, so for a single thread their sum
// matches the totals; bucketCount only sizes the arrays.
enum Bucket
{
    underModuleLock,
    fromModule,
    elsewhere,
    bucketCount
};
std::atomic<std::int64_t> bucketAllocations[bucketCount];
std::atomic<std::int64_t> bucketLocks[bucketCount];

[[maybe_unused]] inline bool isInModule(const void* caller) noexcept
{
    // The range is half open: the high end is the first address past the module. With both ends at
    // zero, no address matches.
    const auto address = reinterpret_cast<std::uintptr_t>(caller);
    return address >= moduleLow.load(std::memory_order_relaxed) && address < moduleHigh.load(std::memory_order_relaxed);
}

[[maybe_unused]] inline Bucket bucketOf(const void* caller) noexcept
{
    // The held lock is tested before the address, so an allocation made by another library while
    // the module holds the lock counts as underModuleLock, not elsewhere.
    if (moduleLockDepth > 0)
        return underModuleLock;
    return isInModule(caller) ? fromModule : elsewhere;
}

[[maybe_unused]] inline void countAllocation(const void* caller) noexcept
{
    if (watchedDepth > 0)
    {
        allocationCount.fetch_add(1, std::memory_order_relaxed);
        bucketAllocations[bucketOf(caller)].fetch_add(1, std::memory_order_relaxed);
    }
}

[[maybe_unused]] inline void countLock(const void* caller) noexcept
{
    if (watchedDepth > 0)
    {
        lockCount.fetch_add(1, std::memory_order_relaxed);
        bucketLocks[bucketOf(caller)].fetch_add(1, std::memory_order_relaxed);
    }
}

// After a lock call returned: the watched lock taken inside a region opens its span.
[[maybe_unused]] inline void noteLocked(const void* caller, const void* mutex, int result) noexcept
{
    // A failed trylock returns non-zero and must not open a span, since no unlock would follow to
    // close it.
    if (watchedDepth == 0 || result != 0 || !isInModule(caller))
        return;
    // Locks after the sixteenth are not recorded, but the comparison below still runs for them, so
    // the span stays right.
    if (recordedLockCount < maxRecordedLocks)
        recordedLocks[recordedLockCount++] = mutex;
    if (mutex == watchedLock.load(std::memory_order_relaxed))
        ++moduleLockDepth;
}

[[maybe_unused]] inline void noteUnlocked(const void* mutex) noexcept
{
    // The depth test keeps the count from going negative when a lock taken before the region is
    // released inside it.
    if (watchedDepth > 0 && moduleLockDepth > 0 && mutex == watchedLock.load(std::memory_order_relaxed))
        --moduleLockDepth;
}

morlane::test::SplitCounts currentSplit() noexcept
{
    const auto of = [](Bucket bucket) -> morlane::test::RealtimeCounts {
        return {bucketAllocations[bucket].load(), bucketLocks[bucket].load()};
    };
    return {of(underModuleLock), of(fromModule), of(elsewhere)};
}

morlane::test::RealtimeCounts minus(morlane::test::RealtimeCounts a, morlane::test::RealtimeCounts b) noexcept
{
    return {a.allocations - b.allocations, a.locks - b.locks};
}
} // namespace

namespace morlane::test
{
bool detectorIsActive() noexcept
{
    return PULSANE_DETECTOR != 0;
}

WatchedRegion::WatchedRegion() noexcept
{
    // The snapshots are taken before the depth is raised, so the region starts from the totals as
    // they stood on entry.
    atStart = {allocationCount.load(), lockCount.load()};
    splitAtStart = currentSplit();
    // Only the outermost region resets the per-thread state. A nested one goes from depth 1 to 2
    // and must keep the lock span and list already in progress.
    if (watchedDepth++ == 0)
    {
        moduleLockDepth = 0;
        recordedLockCount = 0;
    }
}

WatchedRegion::~WatchedRegion()
{
    if (--watchedDepth == 0)
        moduleLockDepth = 0;
}

SplitCounts WatchedRegion::splitCounts() const noexcept
{
    const SplitCounts now = currentSplit();
    return {minus(now.underModuleLock, splitAtStart.underModuleLock), minus(now.module, splitAtStart.module),
            minus(now.elsewhere, splitAtStart.elsewhere)};
}

// The lock is matched by address alone. Its address can come from locksTakenByModule after a first
// region, and then be set here before a second one.
void watchModuleLock(const void* mutex) noexcept
{
    watchedLock.store(mutex);
}

int WatchedRegion::locksTakenByModule(const void** locks, int capacity) const noexcept
{
    // Copies no more than the caller's array holds: with capacity 4 and 6 recorded locks, the
    // first 4 are returned. The list belongs to the calling thread, so ask on the thread that ran
    // the region.
    const int n = std::min(capacity, recordedLockCount);
    for (int i = 0; i < n; ++i)
        locks[i] = recordedLocks[i];
    return n;
}

// Finds the loaded object whose resolved path equals the given one and stores its address span. On
// failure it returns false and leaves the earlier range in place.
bool watchModule(const char* path) noexcept
{
#if PULSANE_DETECTOR
    struct Search
    {
        const char* path;
        // The starting values let the first segment set both ends, and a high of zero afterwards
        // means that nothing was found.
        std::uintptr_t low = UINTPTR_MAX, high = 0;
    } search{path};
    char wanted[PATH_MAX];
    // Both sides are resolved to real paths, so a symbolic link or a relative path still matches
    // the loader's entry.
    if (realpath(path, wanted) == nullptr)
        return false;
    search.path = wanted;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data)
        {
            auto& found = *static_cast<Search*>(data);
            // The main program is listed without a name.
            const char* name =
                info->dlpi_name != nullptr && info->dlpi_name[0] != 0 ? info->dlpi_name : "/proc/self/exe";
            char loaded[PATH_MAX];
            if (realpath(name, loaded) == nullptr || std::strcmp(loaded, found.path) != 0)
                return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i)
            {
                const auto& segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD)
                    continue;
                // Segment addresses are relative to the load base: base 0x7000, p_vaddr 0x1000 and
                // p_memsz 0x500 give 0x8000 to 0x8500. The range spans from the lowest start to
                // the highest end, gaps included.
                const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
                found.low = std::min(found.low, start);
                found.high = std::max(found.high, static_cast<std::uintptr_t>(start + segment.p_memsz));
            }
            // A non-zero result stops the iteration; the zero returned above moves on to the next
            // object.
            return 1;
        },
        &search);
    if (search.high == 0)
        return false;
    moduleLow.store(search.low);
    moduleHigh.store(search.high);
    return true;
#else
    (void)path;
    return false;
#endif
}

RealtimeCounts WatchedRegion::counts() const noexcept
{
    return {allocationCount.load() - atStart.allocations, lockCount.load() - atStart.locks};
}
} // namespace morlane::test

#if PULSANE_DETECTOR
// glibc's own entry points, so the forwarding needs no symbol lookup.
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void __libc_free(void*);

// Must be expanded directly in a replaced function. Inside a helper it would give an address in
// this file, which is why allocate and release take the caller as a parameter.
#define PULSANE_CALLER __builtin_return_address(0)

extern "C" void* malloc(std::size_t size)
{
    countAllocation(PULSANE_CALLER);
    return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size)
{
    countAllocation(PULSANE_CALLER);
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* pointer, std::size_t size)
{
    countAllocation(PULSANE_CALLER);
    return __libc_realloc(pointer, size);
}

extern "C" void free(void* pointer)
{
    // Freeing null does no work, so it isn't counted. Any other free adds to the allocation count,
    // as releasing memory is a heap call too.
    if (pointer != nullptr)
        countAllocation(PULSANE_CALLER);
    __libc_free(pointer);
}

namespace
{
void* allocate(std::size_t size, const void* caller)
{
    countAllocation(caller);
    // Calls the C library directly rather than malloc, so one new counts once. A size of zero
    // becomes 1 because new must return a non-null pointer.
    if (void* p = __libc_malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void release(void* pointer, const void* caller) noexcept
{
    if (pointer != nullptr)
        countAllocation(caller);
    __libc_free(pointer);
}

// Finds the definition that follows this one in the lookup order, which is the real function
// behind the replacement. Without a version, the default lookup is used.
template <typename Function> Function next(const char* name, const char* version = nullptr)
{
    void* symbol = version != nullptr ? dlvsym(RTLD_NEXT, name, version) : dlsym(RTLD_NEXT, name);
    return reinterpret_cast<Function>(symbol);
}
} // namespace

void* operator new(std::size_t size)
{
    return allocate(size, PULSANE_CALLER);
}
void* operator new[](std::size_t size)
{
    return allocate(size, PULSANE_CALLER);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    countAllocation(PULSANE_CALLER);
    return __libc_malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    countAllocation(PULSANE_CALLER);
    return __libc_malloc(size == 0 ? 1 : size);
}
void operator delete(void* pointer) noexcept
{
    release(pointer, PULSANE_CALLER);
}
void operator delete[](void* pointer) noexcept
{
    release(pointer, PULSANE_CALLER);
}
void operator delete(void* pointer, std::size_t) noexcept
{
    release(pointer, PULSANE_CALLER);
}
void operator delete[](void* pointer, std::size_t) noexcept
{
    release(pointer, PULSANE_CALLER);
}

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    using Function = int (*)(pthread_mutex_t*);
    static const auto real = next<Function>("pthread_mutex_lock");
    countLock(PULSANE_CALLER);
    const int result = real(mutex);
    // Noted only after the real call returns, since the thread holds the lock from then on. The
    // lock call itself is therefore attributed by the state before it.
    noteLocked(PULSANE_CALLER, mutex, result);
    return result;
}

extern "C" int pthread_mutex_trylock(pthread_mutex_t* mutex)
{
    using Function = int (*)(pthread_mutex_t*);
    static const auto real = next<Function>("pthread_mutex_trylock");
    countLock(PULSANE_CALLER);
    const int result = real(mutex);
    noteLocked(PULSANE_CALLER, mutex, result);
    return result;
}

// Not counted (releasing never blocks); it only closes the span of the watched lock.
extern "C" int pthread_mutex_unlock(pthread_mutex_t* mutex)
{
    using Function = int (*)(pthread_mutex_t*);
    static const auto real = next<Function>("pthread_mutex_unlock");
    noteUnlocked(mutex);
    return real(mutex);
}

extern "C" int pthread_cond_wait(pthread_cond_t* condition, pthread_mutex_t* mutex)
{
    using Function = int (*)(pthread_cond_t*, pthread_mutex_t*);
    // glibc exports more than one version of the condition functions, with different ideas of the
    // condition's layout, so the version is named to get the one that fits.
    static const auto real = next<Function>("pthread_cond_wait", "GLIBC_2.3.2");
    // A wait can block, so it counts as a lock event. The span of the watched lock is left
    // unchanged across the wait.
    countLock(PULSANE_CALLER);
    return real(condition, mutex);
}

extern "C" int pthread_cond_timedwait(pthread_cond_t* condition, pthread_mutex_t* mutex, const struct timespec* time)
{
    using Function = int (*)(pthread_cond_t*, pthread_mutex_t*, const struct timespec*);
    static const auto real = next<Function>("pthread_cond_timedwait", "GLIBC_2.3.2");
    countLock(PULSANE_CALLER);
    return real(condition, mutex, time);
}
#endif
