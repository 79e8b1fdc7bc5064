// Interposes the C allocator for the whole program: each call made on an armed thread is counted, then forwarded to the
// C library's own entry points (which never come back here, so nothing counts twice).
#include "HeapCallCounter.h"

#include <cerrno>
#include <cstddef>

extern "C"
{
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace
{
// Initial-exec thread-local storage in the executable: reading it never allocates.
thread_local heap_calls::Counts* armed = nullptr;

void countAllocation()
{
    if (armed != nullptr)
        ++armed->allocations;
}
} // namespace

namespace heap_calls
{
ScopedArm::ScopedArm(Counts& into) { armed = &into; }

ScopedArm::~ScopedArm() { armed = nullptr; }
} // namespace heap_calls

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

void* memalign(size_t alignment, size_t size)
{
    countAllocation();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size)
{
    countAllocation();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, size_t alignment, size_t size)
{
    countAllocation();
    *result = __libc_memalign(alignment, size);
    return *result != nullptr ? 0 : ENOMEM;
}

void free(void* pointer)
{
    if (pointer != nullptr && armed != nullptr)
        ++armed->frees;
    __libc_free(pointer);
}
}
