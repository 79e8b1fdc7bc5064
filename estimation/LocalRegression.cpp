#include "estimation/LocalRegression.h"

#include "estimation/BinGrid.h"
#include "estimation/CpuFeatures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace Service::estimation
{

namespace
{
constexpr double kWeightFloor = 1e-10;
// Within this fraction of the bandwidth the tricube weight is above 2e-7, times the smallest slope factor
// 1/101 still far above the weight floor.
constexpr double kInsideFraction = 0.998;
constexpr double kDeterminantFloor = 1e-12;
// D = Sw*Swxx - Swx^2 is a difference of two large sums whose rounding error is up to about
// count * 1e-16 * Sw*Swxx (some 1e-11 of it for a full window). A window whose X values are one value
// repeated (a sine with a whole number of samples per period) has a D of pure rounding noise; one that
// holds a single cluster plus a few samples of tiny weight at its edges has a real but so small D that the
// slope moves with the last bits of X. Only a D well above that noise gives a slope; below this fraction
// of Sw*Swxx the window is treated as degenerate. Windows whose samples really spread over X have a
// fraction above 1e-4 and are unaffected.
constexpr double kDeterminantRelativeFloor = 1e-6;

// The tricube kernel times the extra factor, written exactly as the estimate is defined: every lane of
// the vector code below evaluates these same operations in this order, so all paths agree to the bit.
inline double tricubeWeight(double u, double factor)
{
    const double a = std::fabs(u);
    const double t = 1.0 - a * a * a;
    return t * t * t * factor;
}

#if defined(__SSE2__)
// Two bins per register, two registers: the four bins of a block see one sample after another, each lane
// applying the scalar formula's operations in the same order. A lane whose window does not hold the
// sample (the block walks the union of four windows) adds exact zeros.
struct LanePair
{
    __m128d centre, low, high;
    __m128d sw, swx, swxx, swy, swxy;
    __m128i count;

    void start(const double* centres)
    {
        centre = _mm_loadu_pd(centres);
        low = _mm_sub_pd(centre, _mm_set1_pd(kBandwidth));
        high = _mm_add_pd(centre, _mm_set1_pd(kBandwidth));
        sw = swx = swxx = swy = swxy = _mm_setzero_pd();
        count = _mm_setzero_si128();
    }

    void add(__m128d x, __m128d y, __m128d factor)
    {
        const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(INT64_MAX));
        const __m128d one = _mm_set1_pd(1.0);
        const __m128d u = _mm_div_pd(_mm_sub_pd(x, centre), _mm_set1_pd(kBandwidth));
        const __m128d a = _mm_and_pd(u, magnitude);
        const __m128d t = _mm_sub_pd(one, _mm_mul_pd(_mm_mul_pd(a, a), a));
        const __m128d w = _mm_mul_pd(_mm_mul_pd(_mm_mul_pd(t, t), t), factor);
        __m128d use = _mm_and_pd(_mm_cmpge_pd(x, low), _mm_cmple_pd(x, high));
        use = _mm_and_pd(use, _mm_and_pd(_mm_cmplt_pd(a, one), _mm_cmpgt_pd(w, _mm_set1_pd(kWeightFloor))));
        const __m128d wm = _mm_and_pd(w, use);
        const __m128d wx = _mm_mul_pd(wm, x);
        sw = _mm_add_pd(sw, wm);
        swx = _mm_add_pd(swx, wx);
        swxx = _mm_add_pd(swxx, _mm_mul_pd(wx, x));
        // y may be NaN; a sample outside the window must not bring it in.
        swy = _mm_add_pd(swy, _mm_and_pd(_mm_mul_pd(wm, y), use));
        swxy = _mm_add_pd(swxy, _mm_and_pd(_mm_mul_pd(wx, y), use));
        count = _mm_sub_epi64(count, _mm_castpd_si128(use));
    }

    // A sample well inside both bins' windows: in the window, inside the kernel's support and above the
    // weight floor in both lanes, so nothing needs masking.
    void addInside(__m128d x, __m128d y, __m128d factor)
    {
        const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(INT64_MAX));
        const __m128d u = _mm_div_pd(_mm_sub_pd(x, centre), _mm_set1_pd(kBandwidth));
        const __m128d a = _mm_and_pd(u, magnitude);
        const __m128d t = _mm_sub_pd(_mm_set1_pd(1.0), _mm_mul_pd(_mm_mul_pd(a, a), a));
        const __m128d w = _mm_mul_pd(_mm_mul_pd(_mm_mul_pd(t, t), t), factor);
        const __m128d wx = _mm_mul_pd(w, x);
        sw = _mm_add_pd(sw, w);
        swx = _mm_add_pd(swx, wx);
        swxx = _mm_add_pd(swxx, _mm_mul_pd(wx, x));
        swy = _mm_add_pd(swy, _mm_mul_pd(w, y));
        swxy = _mm_add_pd(swxy, _mm_mul_pd(wx, y));
    }

    void countInside(std::size_t samples)
    {
        count = _mm_add_epi64(count, _mm_set1_epi64x(static_cast<std::int64_t>(samples)));
    }

    void finish(const double* centres, BinEstimate* estimates) const
    {
        double sums[5][2];
        std::int64_t counts[2];
        _mm_storeu_pd(sums[0], sw);
        _mm_storeu_pd(sums[1], swx);
        _mm_storeu_pd(sums[2], swxx);
        _mm_storeu_pd(sums[3], swy);
        _mm_storeu_pd(sums[4], swxy);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(counts), count);
        for (int lane = 0; lane < 2; ++lane)
            estimates[lane] = estimateFromSums(static_cast<std::int32_t>(counts[lane]), sums[0][lane], sums[1][lane],
                                               sums[2][lane], sums[3][lane], sums[4][lane], centres[lane]);
    }
};

template <bool Weighted>
void regressLanes(const SortedPoints& sorted, const double* slopeFactors, const BinWindows& windows,
                  std::size_t firstBin, BinEstimate* estimates)
{
    static_assert(kBinsPerBlock == 4, "two registers of two bins");
    const double* centres = windows.centres.data() + firstBin;
    LanePair lower;
    LanePair upper;
    lower.start(centres);
    upper.start(centres + 2);
    const double* xs = sorted.x.data();
    const double* ys = sorted.y.data();
    const std::size_t from = windows.begin[firstBin];
    const std::size_t to = windows.end[firstBin + kBinsPerBlock - 1];

    // Samples within kInsideFraction of the bandwidth of every centre of the block need no masks (see
    // addInside); only the few at the windows' edges go through the masked path. The order of the samples,
    // and so of the additions, stays the same.
    const double insideFrom = centres[kBinsPerBlock - 1] - kInsideFraction * kBandwidth;
    const double insideTo = centres[0] + kInsideFraction * kBandwidth;
    const std::size_t insideBegin =
        static_cast<std::size_t>(std::lower_bound(xs + from, xs + to, insideFrom) - xs);
    const std::size_t insideEnd = std::max(
        insideBegin, static_cast<std::size_t>(std::upper_bound(xs + insideBegin, xs + to, insideTo) - xs));

    auto addMasked = [&](std::size_t p) {
        const __m128d x = _mm_set1_pd(xs[p]);
        const __m128d y = _mm_set1_pd(ys[p]);
        const __m128d factor = _mm_set1_pd(Weighted ? slopeFactors[p] : 1.0);
        lower.add(x, y, factor);
        upper.add(x, y, factor);
    };
    for (std::size_t p = from; p < insideBegin; ++p)
        addMasked(p);
    for (std::size_t p = insideBegin; p < insideEnd; ++p)
    {
        const __m128d x = _mm_set1_pd(xs[p]);
        const __m128d y = _mm_set1_pd(ys[p]);
        const __m128d factor = _mm_set1_pd(Weighted ? slopeFactors[p] : 1.0);
        lower.addInside(x, y, factor);
        upper.addInside(x, y, factor);
    }
    lower.countInside(insideEnd - insideBegin);
    upper.countInside(insideEnd - insideBegin);
    for (std::size_t p = insideEnd; p < to; ++p)
        addMasked(p);

    lower.finish(centres, estimates + firstBin);
    upper.finish(centres + 2, estimates + firstBin + 2);
}

// The same block with all four bins in one 256-bit register.
#define ONDREL_AVX2 __attribute__((target("avx2"), always_inline)) inline
struct LaneQuad
{
    __m256d centre, low, high;
    __m256d sw, swx, swxx, swy, swxy;
    __m256i count;

    ONDREL_AVX2 void start(const double* centres)
    {
        centre = _mm256_loadu_pd(centres);
        low = _mm256_sub_pd(centre, _mm256_set1_pd(kBandwidth));
        high = _mm256_add_pd(centre, _mm256_set1_pd(kBandwidth));
        sw = swx = swxx = swy = swxy = _mm256_setzero_pd();
        count = _mm256_setzero_si256();
    }

    ONDREL_AVX2 __m256d weight(__m256d x, __m256d factor, __m256d& a) const
    {
        const __m256d u = _mm256_div_pd(_mm256_sub_pd(x, centre), _mm256_set1_pd(kBandwidth));
        a = _mm256_and_pd(u, _mm256_castsi256_pd(_mm256_set1_epi64x(INT64_MAX)));
        const __m256d t = _mm256_sub_pd(_mm256_set1_pd(1.0), _mm256_mul_pd(_mm256_mul_pd(a, a), a));
        return _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(t, t), t), factor);
    }

    ONDREL_AVX2 void add(__m256d x, __m256d y, __m256d factor)
    {
        __m256d a;
        const __m256d w = weight(x, factor, a);
        const __m256d use = _mm256_and_pd(
            _mm256_and_pd(_mm256_cmp_pd(x, low, _CMP_GE_OQ), _mm256_cmp_pd(x, high, _CMP_LE_OQ)),
            _mm256_and_pd(_mm256_cmp_pd(a, _mm256_set1_pd(1.0), _CMP_LT_OQ),
                          _mm256_cmp_pd(w, _mm256_set1_pd(kWeightFloor), _CMP_GT_OQ)));
        const __m256d wm = _mm256_and_pd(w, use);
        const __m256d wx = _mm256_mul_pd(wm, x);
        sw = _mm256_add_pd(sw, wm);
        swx = _mm256_add_pd(swx, wx);
        swxx = _mm256_add_pd(swxx, _mm256_mul_pd(wx, x));
        swy = _mm256_add_pd(swy, _mm256_and_pd(_mm256_mul_pd(wm, y), use));
        swxy = _mm256_add_pd(swxy, _mm256_and_pd(_mm256_mul_pd(wx, y), use));
        count = _mm256_sub_epi64(count, _mm256_castpd_si256(use));
    }

    ONDREL_AVX2 void addInside(__m256d x, __m256d y, __m256d factor)
    {
        __m256d a;
        const __m256d w = weight(x, factor, a);
        const __m256d wx = _mm256_mul_pd(w, x);
        sw = _mm256_add_pd(sw, w);
        swx = _mm256_add_pd(swx, wx);
        swxx = _mm256_add_pd(swxx, _mm256_mul_pd(wx, x));
        swy = _mm256_add_pd(swy, _mm256_mul_pd(w, y));
        swxy = _mm256_add_pd(swxy, _mm256_mul_pd(wx, y));
    }

    ONDREL_AVX2 void countInside(std::size_t samples)
    {
        count = _mm256_add_epi64(count, _mm256_set1_epi64x(static_cast<std::int64_t>(samples)));
    }

    ONDREL_AVX2 void finish(const double* centres, BinEstimate* estimates) const
    {
        double sums[5][4];
        std::int64_t counts[4];
        _mm256_storeu_pd(sums[0], sw);
        _mm256_storeu_pd(sums[1], swx);
        _mm256_storeu_pd(sums[2], swxx);
        _mm256_storeu_pd(sums[3], swy);
        _mm256_storeu_pd(sums[4], swxy);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(counts), count);
        for (int lane = 0; lane < 4; ++lane)
            estimates[lane] = estimateFromSums(static_cast<std::int32_t>(counts[lane]), sums[0][lane], sums[1][lane],
                                               sums[2][lane], sums[3][lane], sums[4][lane], centres[lane]);
    }
};

template <bool Weighted>
__attribute__((target("avx2"))) void regressLanesAvx2(const SortedPoints& sorted, const double* slopeFactors,
                                                      const BinWindows& windows, std::size_t firstBin,
                                                      BinEstimate* estimates)
{
    const double* centres = windows.centres.data() + firstBin;
    LaneQuad quad;
    quad.start(centres);
    const double* xs = sorted.x.data();
    const double* ys = sorted.y.data();
    const std::size_t from = windows.begin[firstBin];
    const std::size_t to = windows.end[firstBin + kBinsPerBlock - 1];
    const double insideFrom = centres[kBinsPerBlock - 1] - kInsideFraction * kBandwidth;
    const double insideTo = centres[0] + kInsideFraction * kBandwidth;
    const std::size_t insideBegin =
        static_cast<std::size_t>(std::lower_bound(xs + from, xs + to, insideFrom) - xs);
    const std::size_t insideEnd = std::max(
        insideBegin, static_cast<std::size_t>(std::upper_bound(xs + insideBegin, xs + to, insideTo) - xs));

    for (std::size_t p = from; p < insideBegin; ++p)
        quad.add(_mm256_set1_pd(xs[p]), _mm256_set1_pd(ys[p]), _mm256_set1_pd(Weighted ? slopeFactors[p] : 1.0));
    for (std::size_t p = insideBegin; p < insideEnd; ++p)
        quad.addInside(_mm256_set1_pd(xs[p]), _mm256_set1_pd(ys[p]),
                       _mm256_set1_pd(Weighted ? slopeFactors[p] : 1.0));
    quad.countInside(insideEnd - insideBegin);
    for (std::size_t p = insideEnd; p < to; ++p)
        quad.add(_mm256_set1_pd(xs[p]), _mm256_set1_pd(ys[p]), _mm256_set1_pd(Weighted ? slopeFactors[p] : 1.0));
    quad.finish(centres, estimates + firstBin);
}
#undef ONDREL_AVX2
#else
template <bool Weighted>
void regressLanes(const SortedPoints& sorted, const double* slopeFactors, const BinWindows& windows,
                  std::size_t firstBin, BinEstimate* estimates)
{
    for (std::size_t bin = firstBin; bin < firstBin + kBinsPerBlock; ++bin)
    {
        const double c = windows.centres[bin];
        double sw = 0.0, swx = 0.0, swxx = 0.0, swy = 0.0, swxy = 0.0;
        std::int32_t count = 0;
        for (std::size_t p = windows.begin[bin]; p < windows.end[bin]; ++p)
        {
            const double x = sorted.x[p];
            const double u = (x - c) / kBandwidth;
            if (std::fabs(u) >= 1.0)
                continue;
            const double w = tricubeWeight(u, Weighted ? slopeFactors[p] : 1.0);
            if (!(w > kWeightFloor))
                continue;
            const double y = sorted.y[p];
            const double wx = w * x;
            ++count;
            sw += w;
            swx += wx;
            swxx += wx * x;
            swy += w * y;
            swxy += wx * y;
        }
        estimates[bin] = estimateFromSums(count, sw, swx, swxx, swy, swxy, c);
    }
}
#endif
} // namespace

BinWindows findWindows(const std::vector<double>& sortedX, const double* centres)
{
    BinWindows windows;
    windows.centres.assign(centres, centres + kBinCount);
    windows.begin.resize(kBinCount);
    windows.end.resize(kBinCount);
    const std::size_t n = sortedX.size();
    std::size_t begin = 0;
    std::size_t end = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(kBinCount); ++i)
    {
        const double c = centres[i];
        while (begin < n && sortedX[begin] < c - kBandwidth)
            ++begin;
        end = std::max(end, begin);
        while (end < n && sortedX[end] <= c + kBandwidth)
            ++end;
        windows.begin[i] = begin;
        windows.end[i] = end;
    }
    return windows;
}

void regressBlock(const SortedPoints& sorted, const double* slopeFactors, const BinWindows& windows,
                  std::size_t firstBin, BinEstimate* estimates)
{
#if defined(__SSE2__)
    if (cpuHasAvx2())
    {
        if (slopeFactors != nullptr)
            regressLanesAvx2<true>(sorted, slopeFactors, windows, firstBin, estimates);
        else
            regressLanesAvx2<false>(sorted, slopeFactors, windows, firstBin, estimates);
        return;
    }
#endif
    if (slopeFactors != nullptr)
        regressLanes<true>(sorted, slopeFactors, windows, firstBin, estimates);
    else
        regressLanes<false>(sorted, slopeFactors, windows, firstBin, estimates);
}

BinEstimate estimateFromSums(std::int32_t count, double sw, double swx, double swxx, double swy, double swxy,
                             double centre)
{
    BinEstimate estimate;
    estimate.count = count;
    if (count < 2)
        return estimate;
    const double determinant = sw * swxx - swx * swx;
    if (std::fabs(determinant) >= kDeterminantFloor && determinant > kDeterminantRelativeFloor * sw * swxx)
    {
        const double slope = (sw * swxy - swy * swx) / determinant;
        const double intercept = (swxx * swy - swx * swxy) / determinant;
        estimate.value = slope * centre + intercept;
        estimate.valid = true;
    }
    else if (sw > kWeightFloor)
    {
        estimate.value = swy / sw;
        estimate.valid = true;
    }
    return estimate;
}

} // namespace Service::estimation
