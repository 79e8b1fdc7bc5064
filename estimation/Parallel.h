#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace Service::estimation
{

// Threads an estimation may use: the machine's cores, at least 1, at most 8.
unsigned defaultThreadCount();

// Runs task(part) for every part in 0..parts-1, each on its own thread except part 0, which runs on the
// caller. Returns when all parts have ended; the first exception thrown by a part is rethrown then.
// A thread that cannot be started runs its part on the caller instead, so the work is always done.
void runParts(unsigned parts, const std::function<void(unsigned)>& task);

// Splits the items 0..n-1, whose costs are given, into `parts` contiguous ranges of about equal total
// cost. Returns parts + 1 boundaries, the first 0 and the last n.
std::vector<std::size_t> splitByCost(const std::vector<double>& costs, unsigned parts);

} // namespace Service::estimation
