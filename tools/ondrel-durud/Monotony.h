// Whether a curve runs one way, judged with a tolerance: steps back smaller than it (rounding, smoothing ripple)
// do not count as reversals.
#pragma once

#include <vector>

namespace ondrel_cli
{
struct Monotony
{
    int direction = 1;                   // +1 rising, -1 falling, 0 neither; a curve flat within the tolerance is +1
    int firstReversal = -1;              // when direction is 0: the point after the extreme the curve turned back from
    double largestIgnoredReversal = 0.0; // when monotonic: the largest step back, relative to the peak

    // tolerance: relative to the curve's largest magnitude.
    static Monotony of(const std::vector<double>& curve, double tolerance);
};
} // namespace ondrel_cli
