#include "estimation/BinGrid.h"
#include "estimation/CaptureInternals.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Service::estimation
{

// The plain binned mean: each sample goes to the bin at or below its x (bins left-aligned, x = +1 in the
// last one), each bin's estimate is the mean of its samples in sample order.
Capture::CaptureResult captureLegacy(const std::vector<double>& x, const std::vector<double>& y, int smoothing)
{
    Capture::CaptureResult result;
    const std::size_t n = std::min(x.size(), y.size());
    result.points.resize(n);
    for (std::size_t k = 0; k < n; ++k)
        result.points[k] = {x[k], y[k]};

    std::vector<double> sums(kBinCount, 0.0);
    std::vector<std::int32_t> counts(kBinCount, 0);
    for (std::size_t k = 0; k < n; ++k)
    {
        const double value = x[k];
        if (std::isnan(value))
            continue; // no input value, no bin
        int bucket = 0;
        if (value < -1.0)
            bucket = 0;
        else if (value > 1.0)
            bucket = kBinCount - 1;
        else
            bucket = std::clamp(static_cast<int>((value + 1.0) * 0.5 * kCurveGridLastIndex), 0, kBinCount - 1);
        sums[static_cast<std::size_t>(bucket)] += y[k];
        ++counts[static_cast<std::size_t>(bucket)];
    }

    std::vector<double> estimate(kBinCount, std::numeric_limits<double>::quiet_NaN());
    for (std::size_t m = 0; m < estimate.size(); ++m)
        if (counts[m] > 0)
            estimate[m] = sums[m] / static_cast<double>(counts[m]);

    finishCurve(estimate, smoothing, result);
    result.spread.assign(kBinCount, 0.0);
    result.segmentCount = 0;
    return result;
}

} // namespace Service::estimation
