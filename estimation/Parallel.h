#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace Service::estimation
{

// Threads an estimation may use: the machine's cores, at least 1, at most 8.
unsigned defaultThreadCount();

// Runs task(share) for every share in 0..shares-1, each on its own thread except share 0, which runs on
// the caller. Returns when all have ended; the first exception thrown by any is rethrown then. A thread
// that cannot be started has its share run on the caller instead, so the work is always done.
void runInParallel(unsigned shares, const std::function<void(unsigned)>& task);

// Splits the items 0..n-1, whose costs are given, into `shares` contiguous ranges of about equal total
// cost. Returns shares + 1 boundaries, the first 0 and the last n.
std::vector<std::size_t> splitByCost(const std::vector<double>& costs, unsigned shares);

} // namespace Service::estimation
