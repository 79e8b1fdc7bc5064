#pragma once

#include <cstddef>

// Counts the bytes held through operator new in this program, so that a benchmark can report the peak
// extra memory of the code it times.
namespace AllocationCounter
{
std::size_t currentBytes();
// Starts a new peak measurement at the current level.
void resetPeak();
std::size_t peakBytes();
} // namespace AllocationCounter
