#include "estimation/BinGrid.h"
#include "estimation/CaptureInternals.h"
#include "estimation/OrderStatistics.h"
#include "estimation/Parallel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Segment-mean capture. Each monotonic run of X is resampled onto the grid by linear interpolation of Y
// over X; each bin averages the rising runs and the falling runs separately and then the two means with
// equal weight; the spread is the interquartile range of all runs' values at the bin.
//
// A run's value at grid input g comes from the first pair of neighbouring samples (m, m+1) of the run
// whose closed X interval contains g. Holding one 16384-entry curve per run would take hundreds of
// megabytes for a long capture, so the bins are processed in chunks of a few dozen instead: for each
// chunk every run that reaches it adds its values, in run order, to the chunk's rows, and each row is
// then reduced to mean, count and spread. The first containing pair is found from a cursor per run that
// only moves one way as g increases:
// - for g above the run's first sample X0 the path must climb to g, so the pair ends at the first
//   sample j >= 1 with X[j] >= g (all samples before j are below g, so no earlier pair contains g);
// - for g below X0 the pair ends at the first sample j >= 1 with X[j] <= g, the first j where the
//   running minimum of X[1..j] reaches g; as g rises that j can only fall;
// - for g equal to X0 it is the first pair.
// This is exact for runs of finite samples, whatever small backward steps they contain. A run with a
// NaN sample breaks the path; such runs (bad input only) are resolved by scanning their pairs per chunk.
namespace Service::estimation
{

namespace
{
constexpr double kSegmentThreshold = 1e-4;
constexpr std::uint64_t kMinSegmentLength = 2;
constexpr double kFlatStep = 1e-12;
constexpr double kEndpointTolerance = 1e-10;
// Sixteen bins keep the value rows of a typical capture (a few thousand runs) inside the second-level cache; wider
// chunks measured markedly slower (32 bins: about 25 % more time, 64 bins: about 80 %).
constexpr int kMaxChunkBins = 16;
// Upper bound on the values one thread holds for a chunk (8 MiB); only captures with tens of thousands
// of runs covering the same bins make chunks narrower than kMaxChunkBins.
constexpr std::size_t kRowBudget = std::size_t{1} << 20;

struct SegmentInfo
{
    std::size_t start = 0;
    std::size_t end = 0;
    bool rising = false;
    bool finite = true;     // no NaN among its X samples
    int firstBin = 0;       // bins with minX <= x(i) <= maxX
    int lastBin = -1;
    int lastBinBelowStart = -1; // last bin with x(i) < X[start]
    double firstX = 0.0;        // X[start]
};

// The pair of neighbouring samples (k, k+1) a run interpolates between.
struct Pair
{
    double x0 = 0.0;
    double y0 = 0.0;
    double step = 0.0; // X[k+1] - X[k]
    double rise = 0.0; // Y[k+1] - Y[k]
};

enum class Side : std::uint8_t
{
    None,
    Below,
    Above
};

// Where a run's resampling stands. The current pair is kept here so that a chunk that needs no new pair
// touches only this record, not the samples.
struct Cursor
{
    Pair pair;
    int runEnd = -1;            // last bin the current pair serves
    Side side = Side::None;     // which cursor the current pair came from
    bool upReady = false;
    bool downReady = false;
    std::size_t up = 0;           // first j with X[j] >= g for the current g above X0
    std::size_t down = 0;         // first j with X[j] <= g for the current g below X0
    std::size_t minimaOffset = 0; // running minima of X[start+1 .. down] in the worker's buffer
};

// The values of one chunk of bins: row r holds, at slot k, the value of the k-th active run at bin
// first + r, or NaN where that run has none. Sums and counts per branch are kept in run order.
struct Chunk
{
    int first = 0;
    int size = 0;
    std::size_t stride = 0; // slots per row
    double* rows = nullptr;
    double* risingSums = nullptr;
    std::int32_t* risingCounts = nullptr;
    double* fallingSums = nullptr;
    std::int32_t* fallingCounts = nullptr;
};

class ChunkWorker
{
public:
    ChunkWorker(const std::vector<double>& xN, const std::vector<double>& yN, const std::vector<SegmentInfo>& segments)
        : x(xN.data()), y(yN.data()), infos(segments), cursors(segments.size())
    {
    }

    // Writes the values of segment s, in slot `slot`, at the chunk's bins lo..hi (inclusive).
    void addSegment(std::size_t s, std::size_t slot, int lo, int hi, Chunk& chunk)
    {
        const SegmentInfo& info = infos[s];
        sums = info.rising ? chunk.risingSums : chunk.fallingSums;
        counts = info.rising ? chunk.risingCounts : chunk.fallingCounts;
        column = chunk.rows + slot;
        stride = chunk.stride;
        chunkFirst = chunk.first;

        const double kNaN = std::numeric_limits<double>::quiet_NaN();
        for (int bin = chunk.first; bin < lo; ++bin)
            column[static_cast<std::size_t>(bin - chunk.first) * stride] = kNaN;
        for (int bin = hi + 1; bin < chunk.first + chunk.size; ++bin)
            column[static_cast<std::size_t>(bin - chunk.first) * stride] = kNaN;

        if (info.finite)
            addFinite(s, info, lo, hi);
        else
            addByScan(info, lo, hi);
    }

private:
    void store(int bin, double v)
    {
        const std::size_t r = static_cast<std::size_t>(bin - chunkFirst);
        column[r * stride] = v;
        // A NaN value is not collected: it adds +0 (which leaves a sum started at +0 unchanged) and no count.
        const bool number = v == v;
        sums[r] += number ? v : 0.0;
        counts[r] += number;
    }

    Pair pairAt(std::size_t k) const
    {
        return {x[k], y[k], x[k + 1] - x[k], y[k + 1] - y[k]};
    }

    void emit(std::size_t k, int from, int to)
    {
        emit(pairAt(k), from, to);
    }

    // Values of a pair at bins from..to.
    void emit(const Pair& pair, int from, int to)
    {
        const double x0 = pair.x0;
        const double y0 = pair.y0;
        const double d = pair.step;
        const double rise = pair.rise;
        const int n = to - from + 1;
        double values[kMaxChunkBins];
        if (std::fabs(d) < kFlatStep)
        {
            for (int i = 0; i < n; ++i)
                values[i] = y0;
        }
        else
        {
            // Independent divisions in one batch, so that they overlap; two at a time where the vector
            // unit allows (each lane computes exactly the scalar expression).
            const double* g = binCentres() + from;
            int i = 0;
#if defined(__SSE2__)
            const __m128d x0s = _mm_set1_pd(x0);
            const __m128d y0s = _mm_set1_pd(y0);
            const __m128d ds = _mm_set1_pd(d);
            const __m128d rises = _mm_set1_pd(rise);
            for (; i + 2 <= n; i += 2)
            {
                const __m128d fraction = _mm_div_pd(_mm_sub_pd(_mm_loadu_pd(g + i), x0s), ds);
                _mm_storeu_pd(values + i, _mm_add_pd(y0s, _mm_mul_pd(fraction, rises)));
            }
#endif
            for (; i < n; ++i)
                values[i] = y0 + (g[i] - x0) / d * rise;
        }

        const std::size_t r0 = static_cast<std::size_t>(from - chunkFirst);
        double* out = column + r0 * stride;
        for (int i = 0; i < n; ++i)
            out[static_cast<std::size_t>(i) * stride] = values[i];
        double* __restrict sum = sums + r0;
        std::int32_t* __restrict count = counts + r0;
        if (!std::isfinite(y0) || !std::isfinite(rise) || !std::isfinite(x0) || !std::isfinite(d))
        {
            // A NaN value is not collected: it adds +0 (which leaves a sum started at +0 unchanged) and no count.
            for (int i = 0; i < n; ++i)
            {
                const bool number = values[i] == values[i];
                sum[i] += number ? values[i] : 0.0;
                count[i] += number;
            }
            return;
        }
        int i = 0;
#if defined(__SSE2__)
        for (; i + 2 <= n; i += 2)
            _mm_storeu_pd(sum + i, _mm_add_pd(_mm_loadu_pd(sum + i), _mm_loadu_pd(values + i)));
#endif
        for (; i < n; ++i)
            sum[i] += values[i];
        for (i = 0; i < n; ++i)
            count[i] += 1;
    }

    double minimumAt(const Cursor& cursor, const SegmentInfo& info, std::size_t j) const
    {
        return minima[cursor.minimaOffset + (j - info.start - 1)];
    }

    void addFinite(std::size_t s, const SegmentInfo& info, int lo, int hi)
    {
        Cursor& cursor = cursors[s];
        const double* grid = binCentres();
        const std::size_t first = info.start + 1;
        int i = lo;

        // Bins below the first sample.
        const int belowEnd = std::min(hi, info.lastBinBelowStart);
        if (i <= belowEnd)
        {
            if (!cursor.downReady)
            {
                // First j with X[j] <= g, recording the running minima on the way (the cursor only moves
                // back from here).
                const double g = grid[i];
                cursor.minimaOffset = minima.size();
                double running = std::numeric_limits<double>::infinity();
                std::size_t j = first;
                for (;; ++j)
                {
                    running = std::min(running, x[j]);
                    minima.push_back(running);
                    if (x[j] <= g || j == info.end)
                        break;
                }
                cursor.down = j;
                cursor.downReady = true;
            }
            while (i <= belowEnd)
            {
                if (cursor.side != Side::Below || i > cursor.runEnd)
                {
                    const double g = grid[i];
                    while (cursor.down > first && minimumAt(cursor, info, cursor.down - 1) <= g)
                        --cursor.down;
                    // The same pair serves every bin below the running minimum just before it.
                    cursor.runEnd = cursor.down > first ? lastBinBelow(minimumAt(cursor, info, cursor.down - 1))
                                                        : info.lastBinBelowStart;
                    cursor.pair = pairAt(cursor.down - 1);
                    cursor.side = Side::Below;
                }
                const int runEnd = std::min(cursor.runEnd, belowEnd);
                emit(cursor.pair, i, runEnd);
                i = runEnd + 1;
            }
        }

        // The bin exactly at the first sample: the first pair.
        if (i <= hi && grid[i] == info.firstX)
        {
            emit(info.start, i, i);
            ++i;
        }

        // Bins above the first sample.
        if (i <= hi)
        {
            if (!cursor.upReady)
            {
                cursor.up = first;
                cursor.upReady = true;
            }
            while (i <= hi)
            {
                if (cursor.side != Side::Above || i > cursor.runEnd)
                {
                    const double g = grid[i];
                    while (!(x[cursor.up] >= g) && cursor.up < info.end)
                        ++cursor.up;
                    // The same pair serves every bin up to its upper sample.
                    cursor.runEnd = std::max(i, lastBinAtOrBelow(x[cursor.up]));
                    cursor.pair = pairAt(cursor.up - 1);
                    cursor.side = Side::Above;
                }
                const int runEnd = std::min(hi, cursor.runEnd);
                emit(cursor.pair, i, runEnd);
                i = runEnd + 1;
            }
        }
    }

    // Runs with NaN samples: for each bin of the chunk, the first pair containing it, by one scan of the
    // pairs; bins no pair contains take an end sample's Y when they lie on it.
    void addByScan(const SegmentInfo& info, int lo, int hi)
    {
        const double* grid = binCentres();
        const double gLow = grid[lo];
        const double gHigh = grid[hi];
        const int width = hi - lo + 1;
        const std::uint64_t all = width >= 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << width) - 1);
        std::uint64_t assigned = 0;
        for (std::size_t k = info.start; k < info.end && assigned != all; ++k)
        {
            const double a = x[k];
            const double b = x[k + 1];
            if (std::isnan(a) || std::isnan(b))
                continue;
            const double low = std::min(a, b);
            const double high = std::max(a, b);
            if (high < gLow || low > gHigh)
                continue;
            const int from = std::max(lo, firstBinAtOrAbove(low));
            const int to = std::min(hi, lastBinAtOrBelow(high));
            for (int bin = from; bin <= to; ++bin)
            {
                const std::uint64_t bit = std::uint64_t{1} << (bin - lo);
                if ((assigned & bit) != 0)
                    continue;
                assigned |= bit;
                emit(k, bin, bin);
            }
        }
        for (int bin = lo; bin <= hi; ++bin)
        {
            if ((assigned & (std::uint64_t{1} << (bin - lo))) != 0)
                continue;
            const double g = grid[bin];
            if (std::fabs(g - x[info.start]) < kEndpointTolerance)
                store(bin, y[info.start]);
            else if (std::fabs(g - x[info.end]) < kEndpointTolerance)
                store(bin, y[info.end]);
            else
                store(bin, std::numeric_limits<double>::quiet_NaN());
        }
    }

    const double* x;
    const double* y;
    const std::vector<SegmentInfo>& infos;
    std::vector<Cursor> cursors;
    std::vector<double> minima;

    // The slot being written.
    double* sums = nullptr;
    std::int32_t* counts = nullptr;
    double* column = nullptr;
    std::size_t stride = 0;
    int chunkFirst = 0;
};

std::vector<SegmentInfo> describeSegments(const std::vector<Capture::Segment>& segments, const std::vector<double>& xN)
{
    std::vector<SegmentInfo> infos;
    infos.reserve(segments.size());
    for (const Capture::Segment& segment : segments)
    {
        SegmentInfo info;
        info.start = static_cast<std::size_t>(segment.start);
        info.end = static_cast<std::size_t>(segment.end);
        info.rising = segment.rising;
        if (info.end >= xN.size() || info.end < info.start + 1)
        {
            info.firstBin = 0;
            info.lastBin = -1; // not resampled: no bins
            infos.push_back(info);
            continue;
        }
        for (std::size_t k = info.start; k <= info.end; ++k)
            if (std::isnan(xN[k]))
                info.finite = false;
        info.firstBin = firstBinAtOrAbove(segment.minX);
        info.lastBin = lastBinAtOrBelow(segment.maxX);
        info.lastBinBelowStart = lastBinBelow(xN[info.start]);
        info.firstX = xN[info.start];
        infos.push_back(info);
    }
    return infos;
}

// Fills values, spread and counts of the bins from..to-1 (one thread's share).
void aggregateRange(const std::vector<double>& xN, const std::vector<double>& yN,
                    const std::vector<SegmentInfo>& infos, const std::vector<std::size_t>& byFirstBin,
                    const std::vector<std::int32_t>& cover, int from, int to, Capture::AggregationResult& out)
{
    if (from >= to)
        return;
    const std::int32_t maxCover = *std::max_element(cover.begin() + from, cover.begin() + to);
    if (maxCover == 0)
        return;
    const std::size_t capacity = static_cast<std::size_t>(maxCover);
    const int chunkBins =
        static_cast<int>(std::clamp<std::size_t>(kRowBudget / capacity, 1, static_cast<std::size_t>(kMaxChunkBins)));

    std::vector<double> rows(capacity * static_cast<std::size_t>(chunkBins));
    std::vector<double> risingSums(static_cast<std::size_t>(chunkBins));
    std::vector<double> fallingSums(static_cast<std::size_t>(chunkBins));
    std::vector<std::int32_t> risingCounts(static_cast<std::size_t>(chunkBins));
    std::vector<std::int32_t> fallingCounts(static_cast<std::size_t>(chunkBins));

    ChunkWorker worker(xN, yN, infos);
    QuartileTracker tracker;
    std::vector<std::size_t> active;
    std::vector<std::size_t> entering;
    std::vector<std::size_t> merged;
    std::size_t nextByFirstBin = 0;

    for (int chunkFirst = from; chunkFirst < to; chunkFirst += chunkBins)
    {
        const int chunkLast = std::min(chunkFirst + chunkBins, to) - 1;

        // Active runs in run order: drop those that ended, merge in those that begin.
        entering.clear();
        while (nextByFirstBin < byFirstBin.size() && infos[byFirstBin[nextByFirstBin]].firstBin <= chunkLast)
        {
            const std::size_t s = byFirstBin[nextByFirstBin++];
            if (infos[s].lastBin >= chunkFirst)
                entering.push_back(s);
        }
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [&](std::size_t s) { return infos[s].lastBin < chunkFirst; }),
                     active.end());
        if (!entering.empty())
        {
            std::sort(entering.begin(), entering.end());
            merged.clear();
            std::merge(active.begin(), active.end(), entering.begin(), entering.end(), std::back_inserter(merged));
            active.swap(merged);
        }

        // Runs that end and runs that begin inside one chunk both hold a slot: there can be more slots
        // than the most runs any one bin sees.
        if (rows.size() < active.size() * static_cast<std::size_t>(chunkBins))
            rows.resize(active.size() * static_cast<std::size_t>(chunkBins));

        Chunk chunk;
        chunk.first = chunkFirst;
        chunk.size = chunkLast - chunkFirst + 1;
        chunk.stride = active.size();
        chunk.rows = rows.data();
        chunk.risingSums = risingSums.data();
        chunk.risingCounts = risingCounts.data();
        chunk.fallingSums = fallingSums.data();
        chunk.fallingCounts = fallingCounts.data();
        std::fill(risingSums.begin(), risingSums.end(), 0.0);
        std::fill(fallingSums.begin(), fallingSums.end(), 0.0);
        std::fill(risingCounts.begin(), risingCounts.end(), 0);
        std::fill(fallingCounts.begin(), fallingCounts.end(), 0);

        for (std::size_t slot = 0; slot < active.size(); ++slot)
        {
            const std::size_t s = active[slot];
            const int lo = std::max(chunkFirst, infos[s].firstBin);
            const int hi = std::min(chunkLast, infos[s].lastBin);
            worker.addSegment(s, slot, lo, hi, chunk);
        }

        for (int r = 0; r < chunk.size; ++r)
        {
            const std::size_t bin = static_cast<std::size_t>(chunkFirst + r);
            const std::size_t ri = static_cast<std::size_t>(r);
            const std::int32_t up = risingCounts[ri];
            const std::int32_t down = fallingCounts[ri];
            const std::size_t n = static_cast<std::size_t>(up) + static_cast<std::size_t>(down);
            out.counts[bin] = static_cast<std::int32_t>(n);
            if (n == 0)
                continue;
            if (up > 0 && down > 0)
                out.values[bin] = 0.5 * (risingSums[ri] / up + fallingSums[ri] / down);
            else if (up > 0)
                out.values[bin] = risingSums[ri] / up;
            else
                out.values[bin] = fallingSums[ri] / down;
            out.spread[bin] = tracker.interquartileRange(rows.data() + ri * chunk.stride, chunk.stride, n);
        }
    }
}
} // namespace

Capture::CaptureResult captureSegmentMean(const std::vector<Capture::Point2D>& points, const std::vector<double>& xN,
                                          const std::vector<double>& yN, int smoothing, unsigned threads)
{
    threads = std::max(threads, 1u);
    const std::vector<Capture::Segment> segments = Capture::detectSegments(xN, kMinSegmentLength, kSegmentThreshold);
    if (segments.empty() || xN.size() != yN.size())
        return captureOdr(points, xN, yN, smoothing, threads);

    const std::vector<SegmentInfo> infos = describeSegments(segments, xN);

    // How many runs reach each bin: the most values a bin can collect, and the cost of the bin.
    std::vector<std::int32_t> cover(kBinCount + 1, 0);
    std::vector<std::size_t> byFirstBin;
    byFirstBin.reserve(infos.size());
    for (std::size_t s = 0; s < infos.size(); ++s)
    {
        if (infos[s].firstBin > infos[s].lastBin)
            continue;
        ++cover[static_cast<std::size_t>(infos[s].firstBin)];
        --cover[static_cast<std::size_t>(infos[s].lastBin) + 1];
        byFirstBin.push_back(s);
    }
    for (std::size_t i = 1; i < cover.size(); ++i)
        cover[i] += cover[i - 1];
    cover.pop_back();
    std::stable_sort(byFirstBin.begin(), byFirstBin.end(),
                     [&infos](std::size_t a, std::size_t b) { return infos[a].firstBin < infos[b].firstBin; });

    std::vector<double> costs(cover.begin(), cover.end());
    for (double& cost : costs)
        cost += 1.0;
    const std::vector<std::size_t> bounds = splitByCost(costs, threads);

    Capture::AggregationResult aggregation;
    runInParallel(threads, [&](unsigned share) {
        aggregateRange(xN, yN, infos, byFirstBin, cover, static_cast<int>(bounds[share]),
                       static_cast<int>(bounds[share + 1]), aggregation);
    });

    const bool anyValue = std::any_of(aggregation.values.begin(), aggregation.values.end(),
                                      [](double v) { return !std::isnan(v); });
    if (!anyValue)
        return captureOdr(points, xN, yN, smoothing, threads);

    Capture::CaptureResult result;
    result.spread = std::move(aggregation.spread);
    result.segmentCount = static_cast<std::int32_t>(segments.size());
    result.points = points;
    finishCurve(aggregation.values, smoothing, result);
    return result;
}

} // namespace Service::estimation
