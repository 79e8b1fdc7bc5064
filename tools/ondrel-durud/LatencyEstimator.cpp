#include "LatencyEstimator.h"

#include "processor/CaptureAlignment.h"

#include <cmath>
#include <numeric>

namespace ondrel_cli
{
namespace
{
// |Pearson correlation| of the pairs the plug-in would form with latency X = lag and latency Y = 0.
double alignedCorrelation(const HistorySnapshot& snapshot, int captureLength, double lag)
{
    const auto aligned = alignCapture(snapshot.x, snapshot.y, captureLength, lag, 0.0);
    const size_t n = aligned.x.size();
    if (n < 2)
        return 0.0;
    const double meanX = std::accumulate(aligned.x.begin(), aligned.x.end(), 0.0) / static_cast<double>(n);
    const double meanY = std::accumulate(aligned.y.begin(), aligned.y.end(), 0.0) / static_cast<double>(n);
    double sxy = 0.0, sxx = 0.0, syy = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double dx = aligned.x[i] - meanX;
        const double dy = aligned.y[i] - meanY;
        sxy += dx * dy;
        sxx += dx * dx;
        syy += dy * dy;
    }
    return sxx > 0.0 && syy > 0.0 ? std::abs(sxy) / std::sqrt(sxx * syy) : 0.0;
}

// The best lag on a grid of step size within [from, to], and its correlation.
std::pair<double, double> bestOnGrid(const HistorySnapshot& snapshot, int captureLength, double from, double to, double step)
{
    std::pair<double, double> best { from, -1.0 };
    const int steps = static_cast<int>(std::lround((to - from) / step));
    for (int s = 0; s <= steps; ++s)
    {
        const double onGrid = std::round((from + s * step) / LatencyEstimator::kFractionStep) * LatencyEstimator::kFractionStep;
        const double lag = juce::jlimit(0.0, static_cast<double>(LatencyEstimator::kMaxLag), onGrid);
        const double c = alignedCorrelation(snapshot, captureLength, lag);
        if (c > best.second)
            best = { lag, c };
    }
    return best;
}
} // namespace

LatencyEstimate LatencyEstimator::estimate(const HistorySnapshot& snapshot, int captureLength)
{
    LatencyEstimate result;
    const int length = juce::jmin(captureLength, static_cast<int>(snapshot.x.size()));
    if (length <= 4 * kMaxLag)
    {
        result.error = "too few samples to estimate the latency";
        return result;
    }

    // The window, mean removed: a DC offset would otherwise favour whichever lag lines up the most samples.
    const double* xw = snapshot.x.data() + snapshot.x.size() - static_cast<size_t>(length);
    const double* yw = snapshot.y.data() + snapshot.y.size() - static_cast<size_t>(length);
    const double meanX = std::accumulate(xw, xw + length, 0.0) / length;
    const double meanY = std::accumulate(yw, yw + length, 0.0) / length;
    std::vector<double> x(xw, xw + length), y(yw, yw + length);
    for (auto& v : x)
        v -= meanX;
    for (auto& v : y)
        v -= meanY;

    // Every lag sums the same Y samples (n >= kMaxLag), against X energy measured over the same span.
    double bestScore = -1.0;
    for (int lag = 0; lag <= kMaxLag; ++lag)
    {
        double sxy = 0.0, sxx = 0.0;
        for (int n = kMaxLag; n < length; ++n)
        {
            const double xv = x[static_cast<size_t>(n - lag)];
            sxy += xv * y[static_cast<size_t>(n)];
            sxx += xv * xv;
        }
        const double score = sxx > 0.0 ? std::abs(sxy) / std::sqrt(sxx) : 0.0;
        // A periodic signal peaks once per period with scores equal but for rounding: keep the shortest lag.
        if (score > bestScore * (1.0 + 1e-6))
        {
            bestScore = score;
            result.wholeSamples = lag;
        }
    }
    if (! (bestScore > 0.0))
    {
        result.error = "cannot estimate the latency: X or Y is silent in the capture window";
        return result;
    }

    // Fraction: a coarse pass over the neighbouring samples, then the parameters' step around the best.
    const double centre = result.wholeSamples;
    const auto coarse = bestOnGrid(snapshot, length, juce::jmax(0.0, centre - 1.0),
                                   juce::jmin(static_cast<double>(kMaxLag), centre + 1.0), 0.1);
    const auto fine = bestOnGrid(snapshot, length, juce::jmax(0.0, coarse.first - 0.1),
                                 juce::jmin(static_cast<double>(kMaxLag), coarse.first + 0.1), kFractionStep);
    result.latency = parameterLatency(fine.first);
    result.correlation = fine.second;
    result.success = true;
    return result;
}
} // namespace ondrel_cli
