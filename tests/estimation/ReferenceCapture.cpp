/*
 * Computes capture results the slow, literal way so the service's fast paths can be compared with
 * them. capture() scales both signals by their peaks, pairs them into points, and passes them to
 * odr() for strategy code 7 or to segmentMean() for any other code. segmentMean() falls back to
 * odr() when it finds no segments or no bin value, and odr() falls back to the service's legacy
 * capture when its regression gives none. Both paths end in commonFinish, which fills missing bins
 * and smooths them. odr() also stores how many reweighting passes it ran in a file-level counter
 * that lastReweightingPasses() reads back.
 */
#include "ReferenceCapture.h"

#include "estimation/CaptureInternals.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ReferenceCapture
{
namespace
{
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// Set by each odr() call, including one reached as segmentMean()'s fallback, and read back by
// lastReweightingPasses(); it stays 0 when the first pass yields no value.
int passesRun = 0;

// Bin i's position on [-1, 1]: i = 0 gives -1, i = 16383 gives 1, and i = 8191 gives -1/16383,
// just below zero.
double gridX(int i)
{
    return static_cast<double>(i) * 2.0 / 16383.0 - 1.0;
}

// Turns a per-bin curve with NaN gaps into final bins. With no number at all it gives 16384 zeros,
// and a single number is spread over every bin. Otherwise the gaps are filled and the ends
// extended from the first and last numbers, then the result is smoothed.
void commonFinish(const std::vector<double>& e, int smoothing, Capture::CaptureResult& result)
{
    int f = -1;
    int l = -1;
    for (int i = 0; i < static_cast<int>(e.size()); ++i)
    {
        if (!std::isnan(e[static_cast<std::size_t>(i)]))
        {
            if (f < 0)
                f = i;
            l = i;
        }
    }
    if (f < 0)
        result.rawBins.assign(16384, 0.0);
    else if (f == l)
        result.rawBins.assign(16384, e[static_cast<std::size_t>(f)]);
    else
        result.rawBins = Capture::extrapolateBoundaries(Capture::interpolateMissing(e), f, l);
    result.smoothedBins = Capture::applySmoothing(result.rawBins, smoothing);
    result.success = true;
}

// Tricube kernel (1 - |u|³)³: 1 at u = 0, about 0.67 at u = 0.5, and 0 at |u| = 1; callers pass
// only |u| < 1.
double tricube(double u)
{
    const double a = std::fabs(u);
    const double t = 1.0 - a * a * a;
    return t * t * t;
}

// One bin of the local regression; weight(k) is the extra factor of sorted point k.
template <typename Weight>
bool localRegression(const std::vector<Capture::Point2D>& s, double c, Weight weight, double& estimate, int& count)
{
    // Half-width of the window. Points are found by a lower-bound search and a scan that stops
    // past c + b, so s must be sorted by x with NaN x last.
    const double b = 0.05;
    count = 0;
    auto it = std::lower_bound(s.begin(), s.end(), c - b,
                               [](const Capture::Point2D& p, double v) { return p.x < v; });
    double sw = 0.0, swx = 0.0, swxx = 0.0, swy = 0.0, swxy = 0.0;
    for (; it != s.end() && it->x <= c + b; ++it)
    {
        const double u = (it->x - c) / b;
        if (std::fabs(u) >= 1.0)
            continue;
        const double w = tricube(u) * weight(static_cast<std::size_t>(it - s.begin()));
        // The negated test drops a NaN weight as well as weights too small to matter.
        if (!(w > 1e-10))
            continue;
        count += 1;
        sw += w;
        swx += w * it->x;
        swxx += w * it->x * it->x;
        swy += w * it->y;
        swxy += w * it->x * it->y;
    }
    // Fewer than two weighted points cannot define a line, so the bin gets no estimate.
    if (count < 2)
        return false;
    // Weighted least-squares line through the window, evaluated at c. For example, two
    // equal-weight points at c - 0.025 and c + 0.025 with y 0 and 1 give d = 0.0025w², slope 20
    // and estimate 0.5.
    const double d = sw * swxx - swx * swx;
    // The determinant floor plus the relative one that keeps rounding noise from passing for a slope.
    if (std::fabs(d) >= 1e-12 && d > 1e-6 * sw * swxx)
    {
        const double beta = (sw * swxy - swy * swx) / d;
        const double alpha = (swxx * swy - swx * swxy) / d;
        estimate = beta * c + alpha;
        return true;
    }
    // Points too close in x to give a slope: the weighted mean of y stands in.
    if (sw > 1e-10)
    {
        estimate = swy / sw;
        return true;
    }
    return false;
}

// Ascending x with every NaN x after all numbers, so the window scans never reach NaN points. NaN
// compares equivalent to NaN, so stable_sort keeps the NaN points in their original order.
bool nanLast(const Capture::Point2D& a, const Capture::Point2D& b)
{
    return a.x < b.x || (std::isnan(b.x) && !std::isnan(a.x));
}
} // namespace

int lastReweightingPasses()
{
    return passesRun;
}

Capture::CaptureResult odr(const std::vector<Capture::Point2D>& points, const std::vector<double>& x,
                           const std::vector<double>& y, int smoothing)
{
    passesRun = 0;
    Capture::LOWESSResult out;
    if (!points.empty())
    {
        // Sorts a copy; result.points keeps the caller's order.
        std::vector<Capture::Point2D> s(points);
        std::stable_sort(s.begin(), s.end(), nanLast);

        // First pass: plain tricube weights and one regression per bin.
        Capture::LOWESSResult first;
        for (int i = 0; i < 16384; ++i)
        {
            double estimate = 0.0;
            int count = 0;
            const bool ok = localRegression(s, gridX(i), [](std::size_t) { return 1.0; }, estimate, count);
            first.counts[static_cast<std::size_t>(i)] = count;
            first.values[static_cast<std::size_t>(i)] = ok ? estimate : kNaN;
        }

        if (std::any_of(first.values.begin(), first.values.end(), [](double v) { return !std::isnan(v); }))
        {
            // h is the step between bins in the reweighting (bin j sits at j·h - 1), and h2 is
            // exactly twice h, the span of a central difference.
            const double h = 0.00012207776353537203;
            const double h2 = 0.00024415552707074406;
            out.counts = first.counts;
            std::vector<double> f(first.values);
            // Marks bins that ever got an estimate. Unestimated bins are zeroed in f for the slope
            // arithmetic and turned back to NaN at the end.
            std::vector<bool> everEstimated(16384);
            for (std::size_t j = 0; j < f.size(); ++j)
            {
                everEstimated[j] = !std::isnan(f[j]);
                if (std::isnan(f[j]))
                    f[j] = 0.0;
            }
            // At most five reweighting passes, each of which regresses every bin again with
            // weights taken from the previous curve.
            for (int pass = 0; pass < 5; ++pass)
            {
                ++passesRun;
                // r starts as f, so a bin whose regression fails keeps its previous value.
                std::vector<double> r(f);
                // Per-point factor from the slope of f at the point's bin: 1/(1 + slope²), so
                // slope 0 gives 1 and slope 1 gives 0.5. The end bins use one-sided differences,
                // and slopes outside [-10, 10] or NaN get a fixed small factor.
                auto factor = [&](std::size_t k) {
                    const double px = s[k].x;
                    const double kk = std::floor((px + 1.0) / h);
                    double slope = 0.0;
                    if (kk <= 0)
                        slope = (f[1] - f[0]) / h;
                    else if (kk >= 16383)
                        slope = (f[16383] - f[16382]) / h;
                    else
                    {
                        const auto k2 = static_cast<std::size_t>(kk);
                        slope = (f[k2 + 1] - f[k2 - 1]) / h2;
                    }
                    return (slope >= -10.0 && slope <= 10.0) ? 1.0 / (1.0 + slope * slope) : 0.009900990099009901;
                };
                for (int j = 0; j < 16384; ++j)
                {
                    double estimate = 0.0;
                    int count = 0;
                    const double c = static_cast<double>(j) * h - 1.0;
                    if (localRegression(s, c, factor, estimate, count))
                    {
                        r[static_cast<std::size_t>(j)] = estimate;
                        everEstimated[static_cast<std::size_t>(j)] = true;
                    }
                }
                // The passes stop early once no bin moved by 1e-4 or more.
                double change = 0.0;
                for (std::size_t j = 0; j < r.size(); ++j)
                    change = std::max(change, std::fabs(r[j] - f[j]));
                f = r;
                if (change < 1e-4)
                    break;
            }
            // Spread per bin: the interquartile range of the absolute residuals of points within
            // ±0.05 of the bin, edges included, or 0 when there are none.
            std::vector<double> residuals;
            for (int i = 0; i < 16384; ++i)
            {
                const double c = static_cast<double>(i) * h - 1.0;
                residuals.clear();
                for (const Capture::Point2D& p : s)
                    if (c - 0.05 <= p.x && p.x <= c + 0.05)
                        residuals.push_back(std::fabs(p.y - f[static_cast<std::size_t>(i)]));
                out.spread[static_cast<std::size_t>(i)] = residuals.empty() ? 0.0 : Capture::computeIQR(residuals);
            }
            // A bin keeps its value only if the first pass counted points there and some pass
            // estimated it.
            for (std::size_t j = 0; j < f.size(); ++j)
                out.values[j] = (out.counts[j] == 0 || !everEstimated[j]) ? kNaN : f[j];
        }
    }

    // With no estimated bin, the service's legacy capture works from the signals instead.
    if (!std::any_of(out.values.begin(), out.values.end(), [](double v) { return !std::isnan(v); }))
        return Service::estimation::captureLegacy(x, y, smoothing);

    Capture::CaptureResult result;
    result.points = points;
    commonFinish(out.values, smoothing, result);
    result.spread = out.spread;
    // Zero segments marks a local-regression result.
    result.segmentCount = 0;
    return result;
}

Capture::CaptureResult segmentMean(const std::vector<Capture::Point2D>& points, const std::vector<double>& xN,
                                   const std::vector<double>& yN, int smoothing)
{
    // With no segments, the local regression handles the whole capture.
    const std::vector<Capture::Segment> segments = Capture::detectSegments(xN, 2, 1e-4);
    if (segments.empty())
        return odr(points, xN, yN, smoothing);

    std::vector<std::vector<double>> curves;
    for (const Capture::Segment& seg : segments)
    {
        // One curve per segment, NaN outside the segment's x range or wherever no sample pair
        // brackets a bin.
        std::vector<double> curve(16384, kNaN);
        // A segment of fewer than two samples, or one that does not fit the signals, leaves its
        // curve all NaN.
        if (seg.end + 1 - seg.start >= 2 && xN.size() == yN.size() && seg.end < xN.size())
        {
            const std::vector<double> sX(xN.begin() + static_cast<std::ptrdiff_t>(seg.start),
                                         xN.begin() + static_cast<std::ptrdiff_t>(seg.end) + 1);
            const std::vector<double> sY(yN.begin() + static_cast<std::ptrdiff_t>(seg.start),
                                         yN.begin() + static_cast<std::ptrdiff_t>(seg.end) + 1);
            const std::size_t n = sX.size();
            for (int i = 0; i < 16384; ++i)
            {
                const double g = gridX(i);
                if (!(seg.minX <= g && g <= seg.maxX))
                    continue;
                double value = kNaN;
                bool found = false;
                // The first neighbouring pair that brackets g, in either direction, is
                // interpolated linearly: x from 0.1 to 0.3 with y from 1 to 2 gives 1.5 at g =
                // 0.2. A near-zero step takes the first sample's y.
                for (std::size_t m = 0; m + 1 < n; ++m)
                {
                    if ((sX[m] <= g && g <= sX[m + 1]) || (sX[m + 1] <= g && g <= sX[m]))
                    {
                        const double d = sX[m + 1] - sX[m];
                        value = std::fabs(d) < 1e-12 ? sY[m] : sY[m] + (g - sX[m]) / d * (sY[m + 1] - sY[m]);
                        found = true;
                        break;
                    }
                }
                // A g that no pair brackets can still match an end sample within 1e-10.
                if (!found)
                {
                    if (std::fabs(g - sX[0]) < 1e-10)
                        value = sY[0];
                    else if (std::fabs(g - sX[n - 1]) < 1e-10)
                        value = sY[n - 1];
                }
                curve[static_cast<std::size_t>(i)] = value;
            }
        }
        curves.push_back(std::move(curve));
    }

    Capture::AggregationResult aggregation;
    std::vector<double> collected;
    for (std::size_t i = 0; i < 16384; ++i)
    {
        collected.clear();
        // Means are kept per direction and then averaged, so each direction counts half: rising
        // values 1, 1, 1 and falling 3 give 2, not the plain mean 1.5.
        double risingSum = 0.0, fallingSum = 0.0;
        int risingCount = 0, fallingCount = 0;
        for (std::size_t k = 0; k < curves.size(); ++k)
        {
            const double v = curves[k][i];
            if (std::isnan(v))
                continue;
            collected.push_back(v);
            if (segments[k].rising)
            {
                risingSum += v;
                ++risingCount;
            }
            else
            {
                fallingSum += v;
                ++fallingCount;
            }
        }
        aggregation.counts[i] = static_cast<std::int32_t>(collected.size());
        if (collected.empty())
            continue;
        if (risingCount > 0 && fallingCount > 0)
            aggregation.values[i] = 0.5 * (risingSum / risingCount + fallingSum / fallingCount);
        else if (risingCount > 0)
            aggregation.values[i] = risingSum / risingCount;
        else
            aggregation.values[i] = fallingSum / fallingCount;
        // The spread uses every value, whatever its direction.
        aggregation.spread[i] = Capture::computeIQR(collected);
    }

    // If every bin is empty, the local regression stands in.
    if (!std::any_of(aggregation.values.begin(), aggregation.values.end(), [](double v) { return !std::isnan(v); }))
        return odr(points, xN, yN, smoothing);

    Capture::CaptureResult result;
    result.spread = aggregation.spread;
    result.segmentCount = static_cast<std::int32_t>(segments.size());
    result.points = points;
    commonFinish(aggregation.values, smoothing, result);
    return result;
}

Capture::CaptureResult capture(const std::vector<double>& x, const std::vector<double>& y, std::uint8_t strategy,
                               int smoothing)
{
    // Each signal is scaled by its own peak; empty or differently sized results give a
    // default-constructed result.
    const std::vector<double> xN = Capture::normalizeByPeak(x);
    const std::vector<double> yN = Capture::normalizeByPeak(y);
    if (xN.empty() || yN.empty() || xN.size() != yN.size())
        return {};
    std::vector<Capture::Point2D> points;
    for (std::size_t k = 0; k < xN.size(); ++k)
        points.push_back({xN[k], yN[k]});
    // Strategy code 7 selects the local regression; every other code selects the segment mean.
    return strategy == 7 ? odr(points, xN, yN, smoothing) : segmentMean(points, xN, yN, smoothing);
}
} // namespace ReferenceCapture
