#include "estimation/CrossCorrelation.h"

#include "estimation/CpuFeatures.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

namespace Service::estimation
{

namespace
{
// Four sums per lag, one per lane. The same lane arithmetic compiles to one 256-bit operation on AVX2 and to two
// 128-bit ones otherwise, so both paths round identically.
typedef double Lanes __attribute__((vector_size(32)));
constexpr std::size_t kLanes = 4;
// Lags summed together: each loaded Y vector serves this many products, within the 16 vector registers.
constexpr int kLagBlock = 8;
// Samples per pass over all lags: the Y tile and the X span it meets stay in the first-level cache.
constexpr std::size_t kTile = 1024;

__attribute__((always_inline)) inline Lanes load(const double* p)
{
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

__attribute__((always_inline)) inline void store(double* p, Lanes v)
{
    std::memcpy(p, &v, sizeof v);
}

__attribute__((always_inline)) inline void correlateBody(const double* x, const double* weightedY,
                                                         std::size_t windowStart, std::size_t windowLength, int maxLag,
                                                         double* out)
{
    const int lagCount = 2 * maxLag + 1;
    const std::size_t body = windowLength - windowLength % kLanes;
    // Plain doubles: a vector of the lane type would not be given its 32-byte alignment by the standard allocator.
    std::vector<double> lanes(kLanes * static_cast<std::size_t>(lagCount), 0.0);
    double* sums = lanes.data();
    // Lag index i (lag = i - maxLag) pairs weightedY[j] with origin[j - i].
    const double* origin = x + windowStart + static_cast<std::size_t>(maxLag);

    for (std::size_t from = 0; from < body; from += kTile)
    {
        const std::size_t to = std::min(body, from + kTile);
        int i = 0;
        for (; i + kLagBlock <= lagCount; i += kLagBlock)
        {
            const double* xs = origin - i;
            double* at = sums + kLanes * static_cast<std::size_t>(i);
            Lanes s0 = load(at), s1 = load(at + 4), s2 = load(at + 8), s3 = load(at + 12);
            Lanes s4 = load(at + 16), s5 = load(at + 20), s6 = load(at + 24), s7 = load(at + 28);
            for (std::size_t j = from; j < to; j += kLanes)
            {
                const Lanes yv = load(weightedY + j);
                s0 += load(xs + j) * yv;
                s1 += load(xs + j - 1) * yv;
                s2 += load(xs + j - 2) * yv;
                s3 += load(xs + j - 3) * yv;
                s4 += load(xs + j - 4) * yv;
                s5 += load(xs + j - 5) * yv;
                s6 += load(xs + j - 6) * yv;
                s7 += load(xs + j - 7) * yv;
            }
            store(at, s0), store(at + 4, s1), store(at + 8, s2), store(at + 12, s3);
            store(at + 16, s4), store(at + 20, s5), store(at + 24, s6), store(at + 28, s7);
        }
        for (; i < lagCount; ++i)
        {
            const double* xs = origin - i;
            double* at = sums + kLanes * static_cast<std::size_t>(i);
            Lanes s = load(at);
            for (std::size_t j = from; j < to; j += kLanes)
                s += load(xs + j) * load(weightedY + j);
            store(at, s);
        }
    }

    for (int i = 0; i < lagCount; ++i)
    {
        const double* s = sums + kLanes * static_cast<std::size_t>(i);
        double total = (s[0] + s[1]) + (s[2] + s[3]);
        for (std::size_t j = body; j < windowLength; ++j)
            total += origin[j - static_cast<std::size_t>(i)] * weightedY[j];
        out[i] = total;
    }
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void correlateAvx2(const double* x, const double* weightedY, std::size_t windowStart,
                                                   std::size_t windowLength, int maxLag, double* out)
{
    correlateBody(x, weightedY, windowStart, windowLength, maxLag, out);
}
#endif
} // namespace

void correlateAllLagsBaseline(const double* x, std::size_t xLength, const double* weightedY, std::size_t windowStart,
                              std::size_t windowLength, int maxLag, double* out)
{
    assert(maxLag >= 0 && windowStart >= static_cast<std::size_t>(maxLag)
           && windowStart + windowLength + static_cast<std::size_t>(maxLag) <= xLength);
    (void)xLength;
    correlateBody(x, weightedY, windowStart, windowLength, maxLag, out);
}

void correlateAllLags(const double* x, std::size_t xLength, const double* weightedY, std::size_t windowStart,
                      std::size_t windowLength, int maxLag, double* out)
{
#if defined(__x86_64__) || defined(__i386__)
    if (cpuHasAvx2())
    {
        assert(maxLag >= 0 && windowStart >= static_cast<std::size_t>(maxLag)
               && windowStart + windowLength + static_cast<std::size_t>(maxLag) <= xLength);
        correlateAvx2(x, weightedY, windowStart, windowLength, maxLag, out);
        return;
    }
#endif
    correlateAllLagsBaseline(x, xLength, weightedY, windowStart, windowLength, maxLag, out);
}

} // namespace Service::estimation
