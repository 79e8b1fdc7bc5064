/*
 * Correlates a weighted window of Y against X at every lag with one template instantiated twice,
 * on 256-bit vectors compiled for AVX2 and on 128-bit vectors for any processor; correlateAllLags
 * picks between them at run time. The template keeps four lane sums per lag in memory, walks Y in
 * cache-sized tiles and, within a tile, lets each Y load serve a block of neighbouring lags. Lanes
 * are folded and tail samples added in a fixed order at the end, which keeps both paths identical.
 */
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
// Four sums per lag, one per lane of a step of four samples: one 256-bit register on AVX2, two 128-bit ones
// otherwise. Both paths make the same additions in the same order per lane, so they round identically.
typedef double Wide __attribute__((vector_size(32)));
typedef double Narrow __attribute__((vector_size(16)));
constexpr std::size_t kLanes = 4;
// Lags summed together: each loaded Y vector serves this many products, and their sums fill the 16 registers.
constexpr int kWideLagBlock = 8;
constexpr int kNarrowLagBlock = 4;
// Samples per pass over all lags: the Y tile and the X span it meets stay in the first-level cache.
constexpr std::size_t kTile = 1024;

template <typename V>
__attribute__((always_inline)) inline V load(const double* p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename V>
__attribute__((always_inline)) inline void store(double* p, V v)
{
    std::memcpy(p, &v, sizeof v);
}

template <typename V, int LagBlock>
__attribute__((always_inline)) inline void correlateBody(const double* x, const double* weightedY,
                                                         std::size_t windowStart, std::size_t windowLength, int maxLag,
                                                         double* out)
{
    constexpr int kWidth = static_cast<int>(sizeof(V) / sizeof(double));
    constexpr int kParts = static_cast<int>(kLanes) / kWidth;
    // For maxLag 512 that is 1025 lags and 4100 lane sums; body drops the last windowLength % 4
    // samples, e.g. 1030 becomes 1028, leaving two for the scalar tail.
    const int lagCount = 2 * maxLag + 1;
    const std::size_t body = windowLength - windowLength % kLanes;
    std::vector<double> lanes(kLanes * static_cast<std::size_t>(lagCount), 0.0);
    double* sums = lanes.data();
    // Lag index i (lag = i - maxLag) pairs weightedY[j] with origin[j - i].
    const double* origin = x + windowStart + static_cast<std::size_t>(maxLag);

    for (std::size_t from = 0; from < body; from += kTile)
    {
        const std::size_t to = std::min(body, from + kTile);
        int i = 0;
        // Lag i + b of a block reads X one sample earlier per b, so the same Y vector multiplies
        // LagBlock shifted X loads; the sums are reloaded and stored per tile so each lane adds
        // its products in sample order across tiles.
        for (; i + LagBlock <= lagCount; i += LagBlock)
        {
            const double* xs = origin - i;
            double* at = sums + kLanes * static_cast<std::size_t>(i);
            V s[LagBlock][kParts];
#pragma GCC unroll 16
            for (int b = 0; b < LagBlock * kParts; ++b)
                s[b / kParts][b % kParts] = load<V>(at + kWidth * b);
            for (std::size_t j = from; j < to; j += kLanes)
            {
#pragma GCC unroll 2
                for (int part = 0; part < kParts; ++part)
                {
                    const V yv = load<V>(weightedY + j + kWidth * part);
#pragma GCC unroll 8
                    for (int b = 0; b < LagBlock; ++b)
                        s[b][part] += load<V>(xs + j + kWidth * part - b) * yv;
                }
            }
#pragma GCC unroll 16
            for (int b = 0; b < LagBlock * kParts; ++b)
                store<V>(at + kWidth * b, s[b / kParts][b % kParts]);
        }
        // Leftover lags when lagCount is not a multiple of the block, e.g. the 1025th of 1025;
        // starting each part at its own offset and stepping four keeps each lane's addition order
        // the same as in the blocked loop.
        for (; i < lagCount; ++i)
        {
            const double* xs = origin - i;
            double* at = sums + kLanes * static_cast<std::size_t>(i);
            for (int part = 0; part < kParts; ++part)
            {
                V s = load<V>(at + kWidth * part);
                for (std::size_t j = from + kWidth * part; j < to; j += kLanes)
                    s += load<V>(xs + j) * load<V>(weightedY + j);
                store<V>(at + kWidth * part, s);
            }
        }
    }

    for (int i = 0; i < lagCount; ++i)
    {
        const double* s = sums + kLanes * static_cast<std::size_t>(i);
        // Lanes are folded pairwise in this fixed order and the tail samples added one by one
        // after, identically for both vector widths.
        double total = (s[0] + s[1]) + (s[2] + s[3]);
        for (std::size_t j = body; j < windowLength; ++j)
            total += origin[j - static_cast<std::size_t>(i)] * weightedY[j];
        out[i] = total;
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Only this function is compiled for AVX2, so the rest of the file still runs on processors
// without it; it is called only after cpuHasAvx2 answers true.
__attribute__((target("avx2"))) void correlateAvx2(const double* x, const double* weightedY, std::size_t windowStart,
                                                   std::size_t windowLength, int maxLag, double* out)
{
    correlateBody<Wide, kWideLagBlock>(x, weightedY, windowStart, windowLength, maxLag, out);
}
#endif
} // namespace

void correlateAllLagsBaseline(const double* x, std::size_t xLength, const double* weightedY, std::size_t windowStart,
                              std::size_t windowLength, int maxLag, double* out)
{
    // Lag -maxLag reads up to x[windowStart + windowLength + maxLag - 1] and lag +maxLag from
    // x[windowStart - maxLag], hence these bounds; xLength serves only this check.
    assert(maxLag >= 0 && windowStart >= static_cast<std::size_t>(maxLag)
           && windowStart + windowLength + static_cast<std::size_t>(maxLag) <= xLength);
    (void)xLength;
    correlateBody<Narrow, kNarrowLagBlock>(x, weightedY, windowStart, windowLength, maxLag, out);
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
