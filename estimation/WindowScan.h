#pragma once

#include <cstddef>

namespace Service::estimation
{

// Two closed windows [from, to] over a set of values.
struct ScanWindows
{
    double lowerFrom;
    double lowerTo;
    double upperFrom;
    double upperTo;
};

struct ScanCounts
{
    std::size_t belowLower = 0; // values < lowerFrom
    std::size_t belowUpper = 0; // values < upperFrom
    std::size_t lowerKept = 0;  // values in the lower window, copied to lowerKept in their order
    std::size_t upperKept = 0;
};

// One pass over the values: counts those below each window and copies those inside it. NaN compares
// false everywhere, so it is never below and never kept. Both destinations must hold `length` values.
// Uses the widest vector unit the processor has; the result does not depend on which.
ScanCounts scanWindows(const double* values, std::size_t length, const ScanWindows& windows, double* lowerKept,
                       double* upperKept);

// The individual implementations, for tests that compare them.
enum class ScanMethod
{
    Scalar,
    Sse2,
    Avx2
};
bool scanMethodAvailable(ScanMethod method);
ScanCounts scanWindowsWith(ScanMethod method, const double* values, std::size_t length, const ScanWindows& windows,
                           double* lowerKept, double* upperKept);

} // namespace Service::estimation
