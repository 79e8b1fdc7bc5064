#pragma once

namespace Service::estimation
{

// True when the processor runs AVX2 code (and the baseline paths are not forced); the estimation then
// uses its wider vector paths, which give the same results bit for bit (the same IEEE operations per
// lane, no fused multiply-adds).
bool cpuHasAvx2();

// Makes cpuHasAvx2() answer false, so that tests can run the baseline paths on any machine.
void forceBaselineVectorPaths(bool force);

} // namespace Service::estimation
