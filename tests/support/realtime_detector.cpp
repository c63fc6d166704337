/*
 * Replaces the allocation and pthread lock functions with versions that count and then forward to
 * the C library. A call counts only while the calling thread's watchedDepth is above zero. The
 * totals are shared by the whole process, and a WatchedRegion reports the difference between now
 * and its start. Its figures therefore describe one thread only as long as no other thread is
 * inside a region too.
 */
#include "support/realtime_detector.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PULSANE_DETECTOR 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Clang reports sanitizers through __has_feature. The query has an #if of its own because a
// preprocessor without that feature could not parse it.
#define PULSANE_DETECTOR 0
#endif
#endif
#ifndef PULSANE_DETECTOR
#define PULSANE_DETECTOR 1
#endif

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#if PULSANE_DETECTOR
#include <dlfcn.h>
#include <pthread.h>
#endif

namespace
{
// Thread-local flag set while the thread is inside a watched region. Initial-exec TLS needs
// no allocation, so reading it inside malloc is safe.
__attribute__((tls_model("initial-exec"))) thread_local int watchedDepth = 0;
std::atomic<std::int64_t> allocationCount{0};
std::atomic<std::int64_t> lockCount{0};

// Has no callers when the detector is compiled out, hence maybe_unused. Relaxed order is enough,
// since the counter guards no other data.
[[maybe_unused]] inline void countAllocation() noexcept
{
    if (watchedDepth > 0)
        allocationCount.fetch_add(1, std::memory_order_relaxed);
}

[[maybe_unused]] inline void countLock() noexcept
{
    if (watchedDepth > 0)
        lockCount.fetch_add(1, std::memory_order_relaxed);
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
    atStart = {allocationCount.load(), lockCount.load()};
    // A depth rather than a flag, so that regions can nest: when an inner one ends, the depth
    // falls from 2 to 1 and the outer one goes on counting.
    ++watchedDepth;
}

WatchedRegion::~WatchedRegion()
{
    --watchedDepth;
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

// Nothing on this path may allocate, or it would call back into this function.
extern "C" void* malloc(std::size_t size)
{
    countAllocation();
    return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size)
{
    countAllocation();
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* pointer, std::size_t size)
{
    countAllocation();
    return __libc_realloc(pointer, size);
}

extern "C" void free(void* pointer)
{
    // Freeing null releases nothing, so it is not counted.
    if (pointer != nullptr)
        countAllocation();
    __libc_free(pointer);
}

namespace
{
// Calls __libc_malloc directly, because going through the malloc above would count each new twice.
// A size of 0 becomes 1, since operator new must return a non-null pointer even for an empty
// request.
void* allocate(std::size_t size)
{
    countAllocation();
    if (void* p = __libc_malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void release(void* pointer) noexcept
{
    if (pointer != nullptr)
        countAllocation();
    __libc_free(pointer);
}

// RTLD_NEXT searches the libraries after this one, so it finds the real function instead of the
// replacement defined here.
template <typename Function> Function next(const char* name, const char* version = nullptr)
{
    void* symbol = version != nullptr ? dlvsym(RTLD_NEXT, name, version) : dlsym(RTLD_NEXT, name);
    return reinterpret_cast<Function>(symbol);
}
} // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
// The nothrow forms return null on failure. They cannot share allocate, because its exception
// would end the program on leaving a noexcept function.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    countAllocation();
    return __libc_malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    countAllocation();
    return __libc_malloc(size == 0 ? 1 : size);
}
void operator delete(void* pointer) noexcept
{
    release(pointer);
}
void operator delete[](void* pointer) noexcept
{
    release(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept
{
    release(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept
{
    release(pointer);
}

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    using Function = int (*)(pthread_mutex_t*);
    // The static makes the lookup happen once, on the first call.
    static const auto real = next<Function>("pthread_mutex_lock");
    countLock();
    return real(mutex);
}

extern "C" int pthread_mutex_trylock(pthread_mutex_t* mutex)
{
    using Function = int (*)(pthread_mutex_t*);
    static const auto real = next<Function>("pthread_mutex_trylock");
    // Counted before the outcome is known, so a failed attempt counts as well.
    countLock();
    return real(mutex);
}

extern "C" int pthread_cond_wait(pthread_cond_t* condition, pthread_mutex_t* mutex)
{
    using Function = int (*)(pthread_cond_t*, pthread_mutex_t*);
    // The version is named because glibc can export this function in several versions, and an
    // older one expects a different condition variable layout.
    static const auto real = next<Function>("pthread_cond_wait", "GLIBC_2.3.2");
    countLock();
    return real(condition, mutex);
}

extern "C" int pthread_cond_timedwait(pthread_cond_t* condition, pthread_mutex_t* mutex, const struct timespec* time)
{
    using Function = int (*)(pthread_cond_t*, pthread_mutex_t*, const struct timespec*);
    static const auto real = next<Function>("pthread_cond_timedwait", "GLIBC_2.3.2");
    countLock();
    return real(condition, mutex, time);
}
#endif
