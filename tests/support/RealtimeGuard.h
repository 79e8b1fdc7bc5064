// Counts heap allocations and lock acquisitions made by the current thread while a guard is active.
// Linked only into test programs built without sanitizers (those replace the allocator themselves).
#pragma once

namespace realtime
{
struct Counts
{
    long allocations = 0;
    long locks = 0;
};

// Heap allocations made by every thread of the program so far (for work handed to other threads).
long processAllocations();

class ScopedGuard
{
public:
    ScopedGuard();
    ~ScopedGuard();
    Counts counts() const;

    ScopedGuard(const ScopedGuard&) = delete;
    ScopedGuard& operator=(const ScopedGuard&) = delete;
};
} // namespace realtime
