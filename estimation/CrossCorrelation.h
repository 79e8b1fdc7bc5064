// Cross-correlation of a weighted window of one signal against another at every whole lag of a range: the inner
// loop of the latency search, vectorised.
#pragma once

#include <cstddef>

namespace Service::estimation
{

// out[lag + maxLag] = sum over j < windowLength of weightedY[j] * x[windowStart + j - lag], for lag -maxLag..maxLag.
// The window and every lag must stay inside x: windowStart >= maxLag and windowStart + windowLength + maxLag <=
// xLength. Uses the widest vector unit the processor has; the result does not depend on which.
void correlateAllLags(const double* x, std::size_t xLength, const double* weightedY, std::size_t windowStart,
                      std::size_t windowLength, int maxLag, double* out);

// The baseline implementation, for tests that compare it with the one correlateAllLags chooses.
void correlateAllLagsBaseline(const double* x, std::size_t xLength, const double* weightedY, std::size_t windowStart,
                              std::size_t windowLength, int maxLag, double* out);

} // namespace Service::estimation
