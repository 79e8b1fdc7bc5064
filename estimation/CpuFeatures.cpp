/*
 * Reports whether the AVX2 vector paths may run: the processor is queried once and cached, and a
 * relaxed atomic flag lets tests force the baseline.
 */
#include "estimation/CpuFeatures.h"

#include <atomic>

namespace Service::estimation
{

namespace
{
std::atomic<bool> baselineForced{false};
}

bool cpuHasAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool kHasAvx2 = __builtin_cpu_supports("avx2");
    return kHasAvx2 && !baselineForced.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

void forceBaselineVectorPaths(bool force)
{
    baselineForced.store(force, std::memory_order_relaxed);
}

} // namespace Service::estimation
