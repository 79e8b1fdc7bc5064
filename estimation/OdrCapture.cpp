#include "estimation/BinGrid.h"
#include "estimation/CaptureInternals.h"
#include "estimation/LocalRegression.h"
#include "estimation/OrderStatistics.h"
#include "estimation/Parallel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace Service::estimation
{

namespace
{
constexpr int kMaxReweightingPasses = 5;
constexpr double kConvergenceTolerance = 1e-4;
constexpr double kSlopeLimit = 10.0;
constexpr double kFixedSlopeFactor = 0.009900990099009901; // 1 / (1 + 10^2)
constexpr double kBinStep = 2.0 / kCurveGridLastIndex;
constexpr double kDoubleBinStep = 4.0 / kCurveGridLastIndex;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

bool hasNumber(const std::vector<double>& values)
{
    return std::any_of(values.begin(), values.end(), [](double v) { return !std::isnan(v); });
}

// The weight factor of a sample at x for the current curve f: close to 1 where the curve is flat,
// 1/(1 + slope^2) where it is steep, so that the vertical fit approaches an orthogonal one.
double slopeFactor(double x, const std::vector<double>& f)
{
    const double cell = std::floor((x + 1.0) / kBinStep);
    double slope = 0.0;
    if (cell <= 0.0)
        slope = (f[1] - f[0]) / kBinStep;
    else if (cell >= static_cast<double>(kBinCount - 1))
        slope = (f[kBinCount - 1] - f[kBinCount - 2]) / kBinStep;
    else if (std::isnan(cell))
        return kFixedSlopeFactor; // NaN x lies in no window; any factor will do
    else
    {
        const auto k = static_cast<std::size_t>(cell);
        slope = (f[k + 1] - f[k - 1]) / kDoubleBinStep;
    }
    if (slope >= -kSlopeLimit && slope <= kSlopeLimit)
        return 1.0 / (1.0 + slope * slope);
    return kFixedSlopeFactor;
}

// One regression pass over all bins, split across threads by the number of samples in the windows.
// Every bin's result depends only on its own window, so the split never changes a value.
void regressAllBins(const SortedPoints& sorted, const double* slopeFactors, const BinWindows& windows,
                    unsigned threads, std::vector<BinEstimate>& estimates)
{
    std::vector<double> costs(kBinCount / kBinsPerBlock);
    for (std::size_t block = 0; block < costs.size(); ++block)
    {
        const std::size_t first = block * kBinsPerBlock;
        costs[block] = static_cast<double>(windows.end[first + kBinsPerBlock - 1] - windows.begin[first]) + 16.0;
    }
    const std::vector<std::size_t> bounds = splitByCost(costs, threads);
    runInParallel(threads, [&](unsigned share) {
        for (std::size_t block = bounds[share]; block < bounds[share + 1]; ++block)
            regressBlock(sorted, slopeFactors, windows, block * kBinsPerBlock, estimates.data());
    });
}

// Interquartile range of the residuals |y - f[i]| over each bin's closed window.
std::vector<double> residualSpread(const SortedPoints& sorted, const BinWindows& windows,
                                   const std::vector<double>& f, unsigned threads)
{
    std::vector<double> spread(kBinCount, 0.0);
    std::vector<double> costs(kBinCount);
    for (std::size_t i = 0; i < costs.size(); ++i)
        costs[i] = static_cast<double>(windows.end[i] - windows.begin[i]) + 4.0;
    const std::vector<std::size_t> bounds = splitByCost(costs, threads);

    runInParallel(threads, [&](unsigned share) {
        QuartileTracker tracker;
        std::vector<double> residuals; // one buffer for all bins of this thread, grown as needed
        for (std::size_t i = bounds[share]; i < bounds[share + 1]; ++i)
        {
            const std::size_t begin = windows.begin[i];
            const std::size_t count = windows.end[i] - begin;
            if (count == 0)
                continue;
            if (residuals.size() < count)
                residuals.resize(count);
            const double fi = f[i];
            for (std::size_t k = 0; k < count; ++k)
                residuals[k] = std::fabs(sorted.y[begin + k] - fi);
            spread[i] = tracker.interquartileRange(residuals.data(), count, count);
        }
    });
    return spread;
}
} // namespace

SortedPoints sortByX(const std::vector<Capture::Point2D>& points)
{
    std::vector<std::uint32_t> order(points.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&points](std::uint32_t a, std::uint32_t b) {
        return lessNanLast(points[a].x, points[b].x);
    });
    SortedPoints sorted;
    sorted.x.resize(points.size());
    sorted.y.resize(points.size());
    for (std::size_t k = 0; k < order.size(); ++k)
    {
        sorted.x[k] = points[order[k]].x;
        sorted.y[k] = points[order[k]].y;
    }
    return sorted;
}

Capture::CaptureResult captureOdr(const std::vector<Capture::Point2D>& points, const std::vector<double>& x,
                                  const std::vector<double>& y, int smoothing, unsigned threads,
                                  int* reweightingPasses)
{
    threads = std::max(threads, 1u);
    if (reweightingPasses != nullptr)
        *reweightingPasses = 0;
    Capture::LOWESSResult out;

    if (!points.empty())
    {
        const SortedPoints sorted = sortByX(points);
        std::vector<BinEstimate> estimates(kBinCount);

        // First pass: plain tricube-weighted local lines at the grid inputs x(i).
        {
            const BinWindows windows = findWindows(sorted.x, binCentres());
            regressAllBins(sorted, nullptr, windows, threads, estimates);
        }
        Capture::LOWESSResult first;
        for (std::size_t i = 0; i < estimates.size(); ++i)
        {
            first.counts[i] = estimates[i].count;
            first.values[i] = estimates[i].valid ? estimates[i].value : kNaN;
        }

        if (hasNumber(first.values))
        {
            // Reweighting passes, on centres j*h - 1.
            std::vector<double> centres(kBinCount);
            for (int j = 0; j < kBinCount; ++j)
                centres[static_cast<std::size_t>(j)] = static_cast<double>(j) * kBinStep - 1.0;
            const BinWindows windows = findWindows(sorted.x, centres.data());

            out.counts = first.counts;
            std::vector<double> f(first.values);
            // A bin keeps its estimate only if some pass produced one; a bin whose window never held two
            // weighted samples stays without estimate and is filled later like any other gap.
            std::vector<char> estimated(kBinCount);
            for (std::size_t j = 0; j < f.size(); ++j)
            {
                estimated[j] = !std::isnan(f[j]);
                if (std::isnan(f[j]))
                    f[j] = 0.0;
            }

            std::vector<double> factors(sorted.x.size());
            for (int pass = 0; pass < kMaxReweightingPasses; ++pass)
            {
                if (reweightingPasses != nullptr)
                    *reweightingPasses = pass + 1;
                for (std::size_t p = 0; p < factors.size(); ++p)
                    factors[p] = slopeFactor(sorted.x[p], f);
                regressAllBins(sorted, factors.data(), windows, threads, estimates);

                std::vector<double> next(f);
                double change = 0.0;
                for (std::size_t j = 0; j < next.size(); ++j)
                {
                    if (estimates[j].valid)
                    {
                        next[j] = estimates[j].value;
                        estimated[j] = 1;
                    }
                    const double difference = std::fabs(next[j] - f[j]);
                    if (difference > change)
                        change = difference;
                }
                f.swap(next);
                if (change < kConvergenceTolerance)
                    break;
            }

            out.spread = residualSpread(sorted, windows, f, threads);
            for (std::size_t j = 0; j < f.size(); ++j)
                out.values[j] = (out.counts[j] == 0 || !estimated[j]) ? kNaN : f[j];
        }
    }

    if (!hasNumber(out.values))
        return captureLegacy(x, y, smoothing);

    Capture::CaptureResult result;
    result.points = points;
    finishCurve(out.values, smoothing, result);
    result.spread = std::move(out.spread);
    result.segmentCount = 0;
    return result;
}

} // namespace Service::estimation
