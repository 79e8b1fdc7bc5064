#include "estimation/LocalRegression.h"

#include "estimation/BinGrid.h"

#include <cmath>
#include <cstring>

namespace Service::estimation
{

namespace
{
constexpr double kWeightFloor = 1e-10;
constexpr double kDeterminantFloor = 1e-12;
// D = Sw*Swxx - Swx^2 is a difference of two large sums whose rounding error is up to about
// count * 1e-16 * Sw*Swxx (some 1e-11 of it for a full window). A window whose X values are one value
// repeated (a sine with a whole number of samples per period) has a D of pure rounding noise; one that
// holds a single cluster plus a few samples of tiny weight at its edges has a real but so small D that the
// slope moves with the last bits of X. Only a D well above that noise gives a slope; below this fraction
// of Sw*Swxx the window is treated as degenerate. Windows whose samples really spread over X have a
// fraction above 1e-4 and are unaffected.
constexpr double kDeterminantRelativeFloor = 1e-6;

// Four bins at once: each lane is one bin and sees exactly the operations the scalar formula would
// apply, in the same order, so the lanes' results are those of one bin at a time.
typedef double Lanes __attribute__((vector_size(4 * sizeof(double))));
typedef std::int64_t LaneMask __attribute__((vector_size(4 * sizeof(double))));

inline Lanes splat(double v)
{
    return Lanes{v, v, v, v};
}

inline Lanes keep(Lanes v, LaneMask mask)
{
    return reinterpret_cast<Lanes>(reinterpret_cast<LaneMask>(v) & mask);
}

inline Lanes absolute(Lanes v)
{
    const LaneMask magnitude = {INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX};
    return reinterpret_cast<Lanes>(reinterpret_cast<LaneMask>(v) & magnitude);
}

template <bool Weighted>
void regressLanes(const SortedPoints& sorted, const double* slopeFactors, const BinWindows& windows,
                  std::size_t firstBin, BinEstimate* estimates)
{
    const std::size_t last = firstBin + kBinsPerBlock - 1;
    const std::size_t from = windows.begin[firstBin];
    const std::size_t to = windows.end[last];

    Lanes centre;
    for (std::size_t lane = 0; lane < kBinsPerBlock; ++lane)
        centre[lane] = windows.centres[firstBin + lane];
    const Lanes low = centre - kBandwidth;
    const Lanes high = centre + kBandwidth;

    Lanes sw = splat(0.0), swx = splat(0.0), swxx = splat(0.0), swy = splat(0.0), swxy = splat(0.0);
    LaneMask count = {0, 0, 0, 0};
    const double* xs = sorted.x.data();
    const double* ys = sorted.y.data();
    for (std::size_t p = from; p < to; ++p)
    {
        const Lanes x = splat(xs[p]);
        const Lanes y = splat(ys[p]);
        const Lanes u = (x - centre) / kBandwidth;
        const Lanes a = absolute(u);
        const Lanes t = 1.0 - a * a * a;
        Lanes w = t * t * t;
        if constexpr (Weighted)
            w = w * slopeFactors[p];
        // In this bin's window (the block spans the union of four windows), inside the kernel's support
        // and above the weight floor.
        const LaneMask use = (x >= low) & (x <= high) & (a < 1.0) & (w > kWeightFloor);
        const Lanes wm = keep(w, use);
        const Lanes wx = wm * x;
        sw += wm;
        swx += wx;
        swxx += wx * x;
        // y may be NaN; a sample outside the window must not bring it in.
        swy += keep(wm * y, use);
        swxy += keep(wx * y, use);
        count -= use;
    }

    for (std::size_t lane = 0; lane < kBinsPerBlock; ++lane)
        estimates[firstBin + lane] = estimateFromSums(static_cast<std::int32_t>(count[lane]), sw[lane], swx[lane],
                                                      swxx[lane], swy[lane], swxy[lane], centre[lane]);
}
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
