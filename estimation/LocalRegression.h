#pragma once

#include "estimation/CaptureInternals.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The weighted local line at each bin that both regression passes of the ODR capture run.
namespace Service::estimation
{

constexpr double kBandwidth = 0.05;
constexpr std::size_t kBinsPerBlock = 4;

// The samples of each bin's window [centre - 0.05, centre + 0.05] as a range of the sorted points.
struct BinWindows
{
    std::vector<double> centres;
    std::vector<std::size_t> begin; // first sample with x >= centre - 0.05 (a lower-bound search)
    std::vector<std::size_t> end;   // one past the last sample from begin on with x <= centre + 0.05
};
BinWindows findWindows(const std::vector<double>& sortedX, const double* centres);

struct BinEstimate
{
    double value = 0.0;
    std::int32_t count = 0; // samples with weight above the floor
    bool valid = false;     // false: no estimate (fewer than two samples, or no weight at all)
};

// Estimates of the bins firstBin .. firstBin + kBinsPerBlock - 1 with weight tricube(u) * factor, where
// factor is slopeFactors[sample] or 1 when slopeFactors is null.
void regressBlock(const SortedPoints& sorted, const double* slopeFactors, const BinWindows& windows,
                  std::size_t firstBin, BinEstimate* estimates);

// The local line (or weighted mean) from the window sums, evaluated at the centre.
BinEstimate estimateFromSums(std::int32_t count, double sw, double swx, double swxx, double swy, double swxy,
                             double centre);

} // namespace Service::estimation
