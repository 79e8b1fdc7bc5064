#include "estimation/ResidualSplit.h"

#include <algorithm>
#include <cmath>

namespace Service
{
namespace
{
constexpr double kMaxDb = 200.0;
constexpr double kTrimmed = 0.005;

// Each sample against the line through its neighbours in x (within the range given), scaled so that white noise
// gives unit variance; their absolute values are appended. The curve's own shape hardly enters (neighbours lie a
// fraction of a grid step apart).
void neighbourResiduals(const std::vector<double>& xN, const std::vector<double>& yN, std::size_t first,
                        std::size_t last, std::vector<std::size_t>& order, std::vector<double>& out)
{
    order.clear();
    for (std::size_t k = first; k < last; ++k)
        if (std::isfinite(xN[k]) && std::isfinite(yN[k])) // NaN would break the sort's ordering
            order.push_back(k);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return xN[a] < xN[b]; });
    for (std::size_t k = 1; k + 1 < order.size(); ++k)
    {
        const std::size_t a = order[k - 1], m = order[k], b = order[k + 1];
        const double span = xN[b] - xN[a];
        const double right = span > 0.0 ? (xN[m] - xN[a]) / span : 0.5;
        const double left = 1.0 - right;
        const double r = yN[m] - (left * yN[a] + right * yN[b]);
        if (std::isfinite(r))
            out.push_back(std::fabs(r) / std::sqrt(1.0 + left * left + right * right));
    }
}

// The mean square of the residuals but the largest kTrimmed of them: those are the pairs that straddle a jump. A
// median would do that too, but would understate a spread that is not Gaussian (a gain change scatters the loud
// inputs' samples far more than the quiet ones').
double meanSquareOf(std::vector<double>& absolute)
{
    if (absolute.empty())
        return 0.0;
    const auto kept = absolute.size() - static_cast<std::size_t>(kTrimmed * static_cast<double>(absolute.size()));
    std::nth_element(absolute.begin(), absolute.begin() + static_cast<std::ptrdiff_t>(kept - 1), absolute.end());
    double sum = 0.0;
    for (std::size_t k = 0; k < kept; ++k)
        sum += absolute[k] * absolute[k];
    return sum / static_cast<double>(kept);
}

double toDb(double signalPower, double partPower)
{
    return partPower > 0.0 ? std::min(kMaxDb, 10.0 * std::log10(signalPower / partPower)) : kMaxDb;
}
} // namespace

ResidualSplit ResidualSplit::of(const std::vector<double>& xN, const std::vector<double>& yN, double residualPower,
                                double signalPower)
{
    ResidualSplit split;
    const std::size_t n = std::min(xN.size(), yN.size());
    std::vector<std::size_t> order;
    std::vector<double> residuals;
    residuals.reserve(n);

    for (std::size_t first = 0; first + kStretch <= n; first += kStretch)
        neighbourResiduals(xN, yN, first, first + kStretch, order, residuals);
    if (residuals.empty()) // shorter than a stretch: the whole is one
        neighbourResiduals(xN, yN, 0, n, order, residuals);
    const double noise = meanSquareOf(residuals);
    residuals.clear();
    neighbourResiduals(xN, yN, 0, n, order, residuals);
    const double whole = n >= 2 * kStretch ? std::max(noise, meanSquareOf(residuals)) : noise;
    const double variation = whole - noise;
    const double bias = std::max(0.0, residualPower - whole);
    split.noiseDb = toDb(signalPower, noise);
    split.variationDb = toDb(signalPower, variation);
    split.biasDb = toDb(signalPower, bias);
    if (bias >= noise && bias >= variation)
        split.cause = Cause::Bias;
    else if (variation > noise)
        split.cause = Cause::Variation;
    return split;
}
} // namespace Service
