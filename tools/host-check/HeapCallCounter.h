// Counts the heap calls a thread makes while it is armed: every allocation (malloc, calloc, realloc, the aligned
// allocators and so C++'s operator new, which libstdc++ builds on them) and every free (so operator delete too).
// The program that links this defines those C functions itself and exports them, so a plug-in it loads calls them
// as well. Not for sanitizer builds, which replace the allocator themselves.
#pragma once

namespace heap_calls
{
struct Counts
{
    long allocations = 0;
    long frees = 0;
};

// Counts the current thread's heap calls into `into` for its lifetime.
class ScopedArm
{
public:
    explicit ScopedArm(Counts& into);
    ~ScopedArm();

    ScopedArm(const ScopedArm&) = delete;
    ScopedArm& operator=(const ScopedArm&) = delete;
};
} // namespace heap_calls
