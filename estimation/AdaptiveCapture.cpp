// The "Adaptive" capture: at every grid point, local quadratic fits over windows of growing width to the left, to
// the right and on both sides, each window's width chosen by the intersection of confidence intervals (the widest
// window whose estimate still agrees with every narrower one), then the three combined by their variances. A corner
// stops the windows that would reach across it, a smooth stretch lets them grow, so one capture gets narrow fits
// where the curve bends and wide ones where it does not.
#include "estimation/BinGrid.h"
#include "estimation/CaptureInternals.h"
#include "estimation/Parallel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace Service::estimation
{

namespace
{
// Window widths in bins, growing by about sqrt(2) per step.
constexpr std::array<int, 22> kWidths { 1,   2,   3,   4,   6,   8,   11,  16,  23,   32,   45,
                                        64,  91,  128, 181, 256, 362, 512, 724, 1024, 1448, 2048 };
constexpr int kWidthCount = static_cast<int>(kWidths.size());
constexpr int kMaxWidth = kWidths.back();
constexpr int kMinNonEmptyBins = 3;    // a quadratic needs three distinct positions
// Confidence intervals of +-2.5 deviations decide where a window on both sides stops, +-2 where a one-sided one
// stops: a one-sided estimate is an extrapolation with a large variance, and at 2.5 its bias near the ends of a
// triangle sweep's range (few samples there) reached 4e-4 on tanh at noise 1e-3.
constexpr double kIntervalScale = 2.5;
constexpr double kOneSidedIntervalScale = 2.0;
// The running median over chosen widths: isolated too-wide choices at noise 1e-2 put spikes of 1.1e-2 into the
// curve without it.
constexpr int kMedianHalfLength = 16;
constexpr double kBandScale = 1.959963984540054; // two-sided 95 % of a normal deviation
constexpr double kMadToDeviation = 0.6745;
constexpr double kNoiseFloor = 1e-6;
constexpr int kCentresPerBlock = 64;
constexpr double kEvaluationOffset = 0.5; // bins above the grid point
constexpr int kBlockCount = kBinCount / kCentresPerBlock;
// A jump: the quadratics through the kJumpWidth + 1 bins on either side of a boundary, both read at the boundary,
// apart by more than kJumpDeviations of their noise and by more than kMinJump of the peak. A corner's two fits meet
// at the corner (2e-4 apart for a slope change of 2), a steep smooth stretch's too; 8 deviations are never reached
// by chance over 16384 boundaries.
constexpr int kJumpWidth = 8;
constexpr double kJumpDeviations = 8.0;
constexpr double kMinJump = 5e-3;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

enum Direction
{
    kLeft,
    kRight,
    kBoth,
    kDirectionCount
};

// What the fits see of the samples: per bin their count, mean output and mean position (in bins from the bin's
// grid point, within +-0.5).
struct Bins
{
    std::vector<double> count = std::vector<double>(kBinCount, 0.0);
    std::vector<double> meanY = std::vector<double>(kBinCount, 0.0);
    std::vector<double> offset = std::vector<double>(kBinCount, 0.0);
    int first = -1;
    int last = -1;
};

Bins binSamples(const std::vector<double>& xN, const std::vector<double>& yN)
{
    Bins bins;
    const double step = 2.0 / kCurveGridLastIndex;
    const std::size_t n = std::min(xN.size(), yN.size());
    for (std::size_t k = 0; k < n; ++k)
    {
        const double x = xN[k];
        const double y = yN[k];
        if (!std::isfinite(x) || !std::isfinite(y) || x < -1.0 || x > 1.0)
            continue;
        const int bin = std::clamp(static_cast<int>(std::lround((x + 1.0) / step)), 0, kBinCount - 1);
        const auto b = static_cast<std::size_t>(bin);
        bins.count[b] += 1.0;
        bins.meanY[b] += y;
        bins.offset[b] += (x - binCentres()[b]) / step;
    }
    for (int b = 0; b < kBinCount; ++b)
    {
        const auto i = static_cast<std::size_t>(b);
        if (bins.count[i] == 0.0)
            continue;
        bins.meanY[i] /= bins.count[i];
        bins.offset[i] /= bins.count[i];
        if (bins.first < 0)
            bins.first = b;
        bins.last = b;
    }
    return bins;
}

// The deviation of the output noise: each sample against the line through its neighbours in x, scaled so that
// white noise gives unit variance, and the median absolute residual turned into a deviation (robust against the
// few residuals that straddle a corner).
double estimateNoise(const std::vector<Capture::Point2D>& points)
{
    const SortedPoints sorted = sortByX(points);
    std::vector<double> residuals;
    residuals.reserve(sorted.x.size());
    for (std::size_t k = 1; k + 1 < sorted.x.size(); ++k)
    {
        const double x0 = sorted.x[k - 1];
        const double x1 = sorted.x[k];
        const double x2 = sorted.x[k + 1];
        if (!std::isfinite(x0) || !std::isfinite(x2) || !std::isfinite(sorted.y[k - 1]) || !std::isfinite(sorted.y[k])
            || !std::isfinite(sorted.y[k + 1]))
            continue;
        const double span = x2 - x0;
        const double right = span > 0.0 ? (x1 - x0) / span : 0.5; // weight of the right neighbour
        const double left = 1.0 - right;
        const double r = sorted.y[k] - (left * sorted.y[k - 1] + right * sorted.y[k + 1]);
        residuals.push_back(r / std::sqrt(1.0 + left * left + right * right));
    }
    if (residuals.empty())
        return kNoiseFloor;
    for (double& r : residuals)
        r = std::fabs(r);
    const auto middle = residuals.begin() + static_cast<std::ptrdiff_t>(residuals.size() / 2);
    std::nth_element(residuals.begin(), middle, residuals.end());
    return std::max(*middle / kMadToDeviation, kNoiseFloor);
}

struct Fit
{
    bool valid = false;
    double estimate = 0.0;
    double variance = 0.0; // of the estimate, in units of the noise variance
};

// Weighted moments of the bins around one block of grid points, as prefix sums that start at the block's middle
// and run outward to both sides. Sums local to a block keep a narrow window's moments as exact as a wide one's:
// prefix sums of powers of positions over the whole grid would make a window of a few bins the small difference of
// two huge numbers. Positions are in bins from the block's middle, so no power exceeds (64 + 2048)^4.
class BlockMoments
{
public:
    // reach: how far beyond the block the windows go (kMaxWidth for the widest).
    void build(const Bins& bins, int block, int reach)
    {
        origin = block * kCentresPerBlock + kCentresPerBlock / 2;
        low = std::max(0, block * kCentresPerBlock - reach);
        high = std::min(kBinCount - 1, block * kCentresPerBlock + kCentresPerBlock - 1 + reach);
        const auto length = static_cast<std::size_t>(high - low + 2);
        prefix.assign(length * kMomentCount, 0.0);

        // Sum m at bin b = sum over origin..b for b >= origin, minus the sum over b+1..origin-1 below it,
        // so that any range a..b is prefix(b) - prefix(a - 1).
        std::array<double, kMomentCount> running {};
        for (int b = origin; b <= high; ++b)
        {
            addBin(bins, b, running, 1.0);
            store(b, running);
        }
        running = {};
        store(origin - 1, running);
        for (int b = origin - 1; b >= low; --b)
        {
            addBin(bins, b, running, -1.0);
            store(b - 1, running);
        }
    }

    // The quadratic through the bins first..last (clipped to the grid), evaluated half a bin above grid point centre.
    // The smoothing's closing midpoint pass places at every point the middle between it and the point below, so
    // estimates taken half a bin up come out of it at their own grid points: on tanh(2.5x) that removes an error of
    // 1.6e-4 (half a bin times the slope).
    Fit fit(int centre, int first, int last) const
    {
        first = std::max(first, low);
        last = std::min(last, high);
        Fit result;
        if (first > last || range(kNonEmpty, first, last) < kMinNonEmptyBins - 0.5)
            return result;

        const double d = static_cast<double>(origin - centre) - kEvaluationOffset; // positions from there: p + d
        const double d2 = d * d;
        const double s0 = range(kCount, first, last);
        const double s1 = range(kCountP, first, last);
        const double s2 = range(kCountP2, first, last);
        const double s3 = range(kCountP3, first, last);
        const double s4 = range(kCountP4, first, last);
        const double t0 = range(kY, first, last);
        const double t1 = range(kYP, first, last);
        const double t2 = range(kYP2, first, last);

        const double m0 = s0;
        const double m1 = s1 + d * s0;
        const double m2 = s2 + 2.0 * d * s1 + d2 * s0;
        const double m3 = s3 + 3.0 * d * s2 + 3.0 * d2 * s1 + d2 * d * s0;
        const double m4 = s4 + 4.0 * d * s3 + 6.0 * d2 * s2 + 4.0 * d2 * d * s1 + d2 * d2 * s0;
        const double y0 = t0;
        const double y1 = t1 + d * t0;
        const double y2 = t2 + 2.0 * d * t1 + d2 * t0;

        // First row of the inverse of the normal matrix [[m0 m1 m2] [m1 m2 m3] [m2 m3 m4]] by cofactors.
        const double c0 = m2 * m4 - m3 * m3;
        const double c1 = m2 * m3 - m1 * m4;
        const double c2 = m1 * m3 - m2 * m2;
        const double det = m0 * c0 + m1 * c1 + m2 * c2;
        if (!(det > 1e-12 * m0 * m2 * m4) || !(c0 > 0.0))
            return result;
        result.valid = true;
        result.estimate = (c0 * y0 + c1 * y1 + c2 * y2) / det;
        result.variance = c0 / det;
        return result;
    }

private:
    enum Moment
    {
        kCount,
        kCountP,
        kCountP2,
        kCountP3,
        kCountP4,
        kY,
        kYP,
        kYP2,
        kNonEmpty,
        kMomentCount
    };

    void addBin(const Bins& bins, int b, std::array<double, kMomentCount>& running, double sign) const
    {
        const auto i = static_cast<std::size_t>(b);
        const double n = bins.count[i];
        if (n == 0.0)
            return;
        const double p = static_cast<double>(b - origin) + bins.offset[i];
        const double np = n * p;
        const double np2 = np * p;
        const double y = bins.meanY[i];
        running[kCount] += sign * n;
        running[kCountP] += sign * np;
        running[kCountP2] += sign * np2;
        running[kCountP3] += sign * np2 * p;
        running[kCountP4] += sign * np2 * p * p;
        running[kY] += sign * n * y;
        running[kYP] += sign * np * y;
        running[kYP2] += sign * np2 * y;
        running[kNonEmpty] += sign;
    }

    void store(int b, const std::array<double, kMomentCount>& running)
    {
        std::copy(running.begin(), running.end(), prefix.begin() + (b - low + 1) * kMomentCount);
    }

    double range(Moment m, int first, int last) const
    {
        return prefix[static_cast<std::size_t>((last - low + 1) * kMomentCount + m)]
               - prefix[static_cast<std::size_t>((first - low) * kMomentCount + m)];
    }

    int origin = 0;
    int low = 0;
    int high = 0;
    std::vector<double> prefix; // kMomentCount sums per bin, bins low - 1 .. high
};

// The bins a centre's windows may use: none across a jump.
struct Piece
{
    int first = 0;
    int last = kBinCount - 1;
};

Fit fitWindow(const BlockMoments& moments, int centre, Direction direction, int width, const Piece& piece)
{
    const int low = std::max(piece.first, centre - width);
    const int high = std::min(piece.last, centre + width);
    switch (direction)
    {
        case kLeft: return moments.fit(centre, low, centre);
        case kRight: return moments.fit(centre, centre, high);
        case kBoth: break;
        case kDirectionCount: break;
    }
    return moments.fit(centre, low, high);
}

// The widest window whose confidence interval meets those of all narrower windows (the intersection of confidence
// intervals rule); -1 when no width gives a fit.
int chooseWidth(const BlockMoments& moments, int centre, Direction direction, double noise, const Piece& piece)
{
    const double scale = (direction == kBoth ? kIntervalScale : kOneSidedIntervalScale) * noise;
    double lower = -std::numeric_limits<double>::infinity();
    double upper = std::numeric_limits<double>::infinity();
    int chosen = -1;
    for (int w = 0; w < kWidthCount; ++w)
    {
        const Fit fit = fitWindow(moments, centre, direction, kWidths[static_cast<std::size_t>(w)], piece);
        if (!fit.valid)
            continue;
        const double halfWidth = scale * std::sqrt(fit.variance);
        lower = std::max(lower, fit.estimate - halfWidth);
        upper = std::min(upper, fit.estimate + halfWidth);
        if (lower > upper)
            break;
        chosen = w;
    }
    return chosen;
}

struct Combined
{
    double estimate = kNaN;
    double deviation = kNaN; // of the estimate, in output units
};

// The three directions' estimates weighted by their inverse variances. The deviation is that of the weighted sum when
// the estimates are fully correlated (they share samples), the weighted mean of their deviations, plus the distance to
// the farthest of them: the windows' disagreement stands for the bias that the noise alone does not show. (Leaving out
// the window on both sides where the three disagree, as at a corner it reaches across, doubled the error of a smooth
// noisy curve, which disagrees by chance as often.)
Combined combine(const std::array<Fit, kDirectionCount>& fits, double noise)
{
    double weightSum = 0.0;
    double weightedSum = 0.0;
    double weightedDeviation = 0.0;
    for (const Fit& fit : fits)
    {
        if (!fit.valid)
            continue;
        const double weight = 1.0 / fit.variance;
        weightSum += weight;
        weightedSum += weight * fit.estimate;
        weightedDeviation += weight * noise * std::sqrt(fit.variance);
    }
    Combined combined;
    if (!(weightSum > 0.0))
        return combined;
    combined.estimate = weightedSum / weightSum;
    double disagreement = 0.0;
    for (const Fit& fit : fits)
        if (fit.valid)
            disagreement = std::max(disagreement, std::fabs(fit.estimate - combined.estimate));
    combined.deviation = weightedDeviation / weightSum + disagreement / kBandScale;
    return combined;
}

// Runs task(block, moments) for every block of grid points, the blocks spread over the threads.
template <typename Task>
void forEachBlock(const Bins& bins, unsigned threads, const Task& task, int reach = kMaxWidth)
{
    runInParallel(threads, [&](unsigned share) {
        BlockMoments moments;
        for (int block = static_cast<int>(share); block < kBlockCount; block += static_cast<int>(threads))
        {
            const int firstCentre = block * kCentresPerBlock;
            if (firstCentre + kCentresPerBlock - 1 < bins.first || firstCentre > bins.last)
                continue;
            moments.build(bins, block, reach);
            task(block, moments);
        }
    });
}

bool covered(const Bins& bins, int centre)
{
    return centre >= bins.first && centre <= bins.last;
}

// The boundaries (the index of the first grid point after each) where the curve jumps. The fits from either side
// of a boundary disagree beyond their noise wherever one of them reaches across the jump, so they only flag a stretch
// of boundaries; within it the jump is where neighbouring bins' means differ most.
std::vector<int> findJumps(const Bins& bins, double noise, unsigned threads)
{
    std::vector<char> flagged(kBinCount, 0);
    forEachBlock(bins, threads, [&](int block, const BlockMoments& moments) {
        for (int c = block * kCentresPerBlock; c < (block + 1) * kCentresPerBlock; ++c)
        {
            if (c < bins.first || c >= bins.last)
                continue;
            const Fit left = moments.fit(c, c - kJumpWidth, c);
            const Fit right = moments.fit(c, c + 1, c + 1 + kJumpWidth);
            if (!left.valid || !right.valid)
                continue;
            const double gap = std::fabs(left.estimate - right.estimate);
            flagged[static_cast<std::size_t>(c)] =
                gap > kMinJump && gap > kJumpDeviations * noise * std::sqrt(left.variance + right.variance);
        }
    }, kJumpWidth + 1);
    std::vector<int> jumps;
    int c = 0;
    while (c < kBinCount)
    {
        if (!flagged[static_cast<std::size_t>(c)])
        {
            ++c;
            continue;
        }
        // The stretch: flagged boundaries no more than a fit's width apart.
        int last = c;
        for (int k = c + 1; k < kBinCount && k <= last + kJumpWidth; ++k)
            if (flagged[static_cast<std::size_t>(k)])
                last = k;
        int best = -1;
        double largest = 0.0;
        int previous = -1; // the last non-empty bin
        for (int b = std::max(bins.first, c - 1); b <= std::min(bins.last, last + 2); ++b)
        {
            if (bins.count[static_cast<std::size_t>(b)] == 0.0)
                continue;
            if (previous >= 0)
            {
                const double step = std::fabs(bins.meanY[static_cast<std::size_t>(b)] - bins.meanY[static_cast<std::size_t>(previous)]);
                if (step > largest)
                {
                    largest = step;
                    best = b;
                }
            }
            previous = b;
        }
        if (best >= 0)
            jumps.push_back(best);
        c = last + 1;
    }
    return jumps;
}

// Every grid point's piece between the jumps.
std::vector<Piece> piecesBetween(const std::vector<int>& jumps)
{
    std::vector<Piece> pieces(kBinCount);
    int first = 0;
    for (std::size_t j = 0; j <= jumps.size(); ++j)
    {
        const int end = j < jumps.size() ? jumps[j] : kBinCount;
        for (int c = first; c < end; ++c)
            pieces[static_cast<std::size_t>(c)] = Piece { first, end - 1 };
        first = end;
    }
    return pieces;
}
} // namespace

Capture::CaptureResult captureAdaptive(const std::vector<Capture::Point2D>& points, const std::vector<double>& xN,
                                       const std::vector<double>& yN, int smoothing, unsigned threads)
{
    threads = std::max(threads, 1u);
    const Bins bins = binSamples(xN, yN);
    Capture::CaptureResult result;
    result.points = points;
    result.spread.assign(kBinCount, 0.0);
    result.segmentCount = 0;
    if (bins.first < 0)
    {
        finishCurve(std::vector<double>(kBinCount, kNaN), smoothing, result);
        result.band.assign(kBinCount, kNaN);
        return result;
    }
    const double noise = estimateNoise(points);
    const std::vector<int> jumps = findJumps(bins, noise, threads);
    const std::vector<Piece> pieces = piecesBetween(jumps);

    // The width each direction's rule chooses at every covered grid point.
    std::vector<std::array<int, kDirectionCount>> chosen(kBinCount, { -1, -1, -1 });
    forEachBlock(bins, threads, [&](int block, const BlockMoments& moments) {
        for (int c = block * kCentresPerBlock; c < (block + 1) * kCentresPerBlock; ++c)
            if (covered(bins, c))
                for (int d = 0; d < kDirectionCount; ++d)
                    chosen[static_cast<std::size_t>(c)][static_cast<std::size_t>(d)] =
                        chooseWidth(moments, c, static_cast<Direction>(d), noise, pieces[static_cast<std::size_t>(c)]);
    });

    // The running median of the chosen widths, then the fits at those widths combined by inverse variance.
    std::vector<double> estimate(kBinCount, kNaN);
    std::vector<double> deviation(kBinCount, kNaN);
    forEachBlock(bins, threads, [&](int block, const BlockMoments& moments) {
        std::array<int, 2 * kMedianHalfLength + 1> window {};
        for (int c = block * kCentresPerBlock; c < (block + 1) * kCentresPerBlock; ++c)
        {
            if (!covered(bins, c))
                continue;
            std::array<Fit, kDirectionCount> fits {};
            for (int d = 0; d < kDirectionCount; ++d)
            {
                const int own = chosen[static_cast<std::size_t>(c)][static_cast<std::size_t>(d)];
                if (own < 0)
                    continue;
                std::size_t count = 0;
                const int last = std::min(bins.last, c + kMedianHalfLength);
                for (int k = std::max(bins.first, c - kMedianHalfLength); k <= last; ++k)
                {
                    const int w = chosen[static_cast<std::size_t>(k)][static_cast<std::size_t>(d)];
                    if (w >= 0)
                        window[count++] = w;
                }
                const auto middle = window.begin() + static_cast<std::ptrdiff_t>(count / 2);
                std::nth_element(window.begin(), middle, window.begin() + static_cast<std::ptrdiff_t>(count));
                Fit& fit = fits[static_cast<std::size_t>(d)];
                const Piece& piece = pieces[static_cast<std::size_t>(c)];
                fit = fitWindow(moments, c, static_cast<Direction>(d), kWidths[static_cast<std::size_t>(*middle)], piece);
                if (!fit.valid)
                    fit = fitWindow(moments, c, static_cast<Direction>(d), kWidths[static_cast<std::size_t>(own)], piece);
            }
            const Combined combined = combine(fits, noise);
            estimate[static_cast<std::size_t>(c)] = combined.estimate;
            deviation[static_cast<std::size_t>(c)] = combined.deviation;
        }
    });

    finishCurve(estimate, smoothing, result);
    // The smoothing must not reach across a jump either. The estimates sit half a bin above their grid points, so a
    // jump after grid point c lies between estimates c and c + 1, as the smoothing's pieces split them.
    if (!jumps.empty())
        result.smoothedBins = Capture::applySmoothing(result.rawBins, smoothing, jumps);

    // The band around the finished curve. The curve is the fit smoothed and scaled to a peak of 1, so besides the
    // fit's own uncertainty (scaled alike) the band holds what the smoothing moved each point (the mirrored ends of a
    // sloped curve move most) and what the uncertainty of the peak moves every point through the scaling.
    double cross = 0.0;
    double square = 0.0;
    std::size_t peak = 0;
    for (std::size_t i = 0; i < result.rawBins.size(); ++i)
    {
        cross += result.rawBins[i] * result.smoothedBins[i];
        square += result.smoothedBins[i] * result.smoothedBins[i];
        if (std::fabs(result.smoothedBins[i]) > std::fabs(result.smoothedBins[peak]))
            peak = i;
    }
    const double scale = cross > 0.0 ? square / cross : 1.0; // the finished curve over the fit, least squares
    auto moved = [&](std::size_t i) { return std::fabs(result.smoothedBins[i] - scale * result.rawBins[i]); };
    auto own = [&](std::size_t i) { return std::isnan(deviation[i]) ? 0.0 : kBandScale * deviation[i] * scale; };
    const double peakUncertainty = own(peak) + moved(peak);
    result.band.assign(kBinCount, kNaN);
    for (std::size_t i = 0; i < result.band.size(); ++i)
        if (!std::isnan(deviation[i]))
            result.band[i] = own(i) + moved(i) + std::fabs(result.smoothedBins[i]) * peakUncertainty;
    return result;
}

} // namespace Service::estimation
