// Interposes the C allocator and the pthread locking and waiting calls for the whole test program. Each call made on a
// thread with an active guard is counted, then forwarded to the C library.
#include "RealtimeGuard.h"

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <cstddef>

extern "C"
{
// glibc's own allocator entry points, called directly so each replacement below forwards without a
// symbol lookup.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
}

namespace
{
// Per thread, so a guard counts only its own thread's calls; allAllocations counts every thread,
// guard or not.
thread_local bool guardActive = false;
thread_local realtime::Counts threadCounts;
std::atomic<long> allAllocations { 0 };

void countAllocation()
{
    // Relaxed is enough: only the running total is read, never used to order other memory.
    allAllocations.fetch_add(1, std::memory_order_relaxed);
    if (guardActive)
        ++threadCounts.allocations;
}

void countLock()
{
    if (guardActive)
        ++threadCounts.locks;
}

template <typename Function>
Function next(const char* name)
{
    // RTLD_NEXT yields the next definition after this object in lookup order, the C library's, for
    // the locking calls that have no __libc_ counterpart declared here.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
} // namespace

namespace realtime
{
ScopedGuard::ScopedGuard()
{
    // Counts restart at zero for each guard; a second guard on the same thread resets them, and
    // either destructor ends counting.
    threadCounts = {};
    guardActive = true;
}

ScopedGuard::~ScopedGuard() { guardActive = false; }

Counts ScopedGuard::counts() const { return threadCounts; }

long processAllocations() { return allAllocations.load(std::memory_order_relaxed); }
} // namespace realtime

extern "C"
{
void* malloc(size_t size)
{
    countAllocation();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size)
{
    countAllocation();
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size)
{
    countAllocation();
    return __libc_realloc(pointer, size);
}

void* aligned_alloc(size_t alignment, size_t size)
{
    countAllocation();
    // memalign takes alignment then size, the same order as aligned_alloc.
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, size_t alignment, size_t size)
{
    countAllocation();
    *result = __libc_memalign(alignment, size);
    return *result != nullptr ? 0 : 12;
}

int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    countLock();
    // Looked up once, on the first call, then reused.
    static const auto real = next<int (*)(pthread_mutex_t*)>("pthread_mutex_lock");
    return real(mutex);
}

int pthread_mutex_trylock(pthread_mutex_t* mutex)
{
    countLock();
    static const auto real = next<int (*)(pthread_mutex_t*)>("pthread_mutex_trylock");
    return real(mutex);
}

int pthread_rwlock_rdlock(pthread_rwlock_t* lock)
{
    countLock();
    static const auto real = next<int (*)(pthread_rwlock_t*)>("pthread_rwlock_rdlock");
    return real(lock);
}

int pthread_rwlock_wrlock(pthread_rwlock_t* lock)
{
    countLock();
    static const auto real = next<int (*)(pthread_rwlock_t*)>("pthread_rwlock_wrlock");
    return real(lock);
}

int pthread_cond_wait(pthread_cond_t* condition, pthread_mutex_t* mutex)
{
    // Waiting on a condition or semaphore counts as a lock, since the thread can block there.
    countLock();
    static const auto real = next<int (*)(pthread_cond_t*, pthread_mutex_t*)>("pthread_cond_wait");
    return real(condition, mutex);
}

int sem_wait(sem_t* semaphore)
{
    countLock();
    static const auto real = next<int (*)(sem_t*)>("sem_wait");
    return real(semaphore);
}
}
