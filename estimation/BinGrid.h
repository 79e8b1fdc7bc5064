#pragma once

#include "estimation/TransferFunctionCaptureService.h"

namespace Service::estimation
{

constexpr int kBinCount = TransferFunctionCaptureService::kBinCount;

// The input values x(i) = i * 2 / 16383 - 1 of all bins, computed once.
const double* binCentres();

// Bin index searches on the grid; exact comparisons against x(i), NaN finds nothing.
int firstBinAtOrAbove(double value); // smallest i with x(i) >= value, kBinCount if none
int lastBinAtOrBelow(double value);  // largest i with x(i) <= value, -1 if none
int lastBinBelow(double value);      // largest i with x(i) < value, -1 if none

} // namespace Service::estimation
