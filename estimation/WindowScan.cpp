/*
 * Makes one pass over doubles, counting the values below each of two closed windows' lower bounds
 * and copying the values inside each window to its own buffer in input order. scanRest does this
 * scalar. scanSse2 and scanAvx2 handle two or four values per step and hand their counts to
 * scanRest for the remainder. scanWindows picks AVX2 when the processor reports it and SSE2
 * otherwise in x86 builds with SSE2, and scalar elsewhere. scanWindowsWith falls back to scalar
 * for a method that cannot run.
 */
#include "estimation/WindowScan.h"

#include "estimation/CpuFeatures.h"

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ONDREL_WINDOW_SCAN_X86 1
#endif

namespace Service::estimation
{

namespace
{
// The windows are narrow, so the branch into the copying code is rarely taken and well predicted.
inline void keep(double v, const ScanWindows& w, double* lowerKept, double* upperKept, ScanCounts& counts)
{
    // The bitwise & evaluates both comparisons without a short-circuit branch. NaN fails both.
    if ((v >= w.lowerFrom) & (v <= w.lowerTo))
        lowerKept[counts.lowerKept++] = v;
    if ((v >= w.upperFrom) & (v <= w.upperTo))
        upperKept[counts.upperKept++] = v;
}

inline void scanRest(const double* values, std::size_t from, std::size_t length, const ScanWindows& w,
                     double* lowerKept, double* upperKept, ScanCounts& counts)
{
    // Adds to the counts it is given, so a vector path can pass its partial counts in for the
    // remaining values.
    for (std::size_t i = from; i < length; ++i)
    {
        const double v = values[i];
        counts.belowLower += v < w.lowerFrom;
        counts.belowUpper += v < w.upperFrom;
        keep(v, w, lowerKept, upperKept, counts);
    }
}

#if defined(ONDREL_WINDOW_SCAN_X86) && defined(__SSE2__)
ScanCounts scanSse2(const double* values, std::size_t length, const ScanWindows& w, double* lowerKept,
                    double* upperKept)
{
    ScanCounts counts;
    const __m128d lowFrom = _mm_set1_pd(w.lowerFrom);
    const __m128d lowTo = _mm_set1_pd(w.lowerTo);
    const __m128d upFrom = _mm_set1_pd(w.upperFrom);
    const __m128d upTo = _mm_set1_pd(w.upperTo);
    __m128i belowLower = _mm_setzero_si128();
    __m128i belowUpper = _mm_setzero_si128();
    std::size_t i = 0;
    // An odd last value is left to scanRest.
    for (; i + 2 <= length; i += 2)
    {
        const __m128d v = _mm_loadu_pd(values + i);
        const __m128d underLower = _mm_cmplt_pd(v, lowFrom);
        const __m128d underUpper = _mm_cmplt_pd(v, upFrom);
        // A true comparison lane is all ones, which is -1 as int64, so subtracting the mask adds 1
        // to each lane's counter.
        belowLower = _mm_sub_epi64(belowLower, _mm_castpd_si128(underLower));
        belowUpper = _mm_sub_epi64(belowUpper, _mm_castpd_si128(underUpper));
        // A value is in a window when it is not below from and is at most to. Both comparisons are
        // false for NaN.
        const __m128d inLower = _mm_andnot_pd(underLower, _mm_cmple_pd(v, lowTo));
        const __m128d inUpper = _mm_andnot_pd(underUpper, _mm_cmple_pd(v, upTo));
        // The copying loops are skipped when no lane falls in either window.
        if (_mm_movemask_pd(_mm_or_pd(inLower, inUpper)) != 0)
        {
            // movemask sets one bit per lane; ctz picks the lowest set bit and lanes &= lanes - 1
            // clears it, so lanes are copied in input order. For example, mask 0b10 copies only
            // values[i + 1].
            for (int lanes = _mm_movemask_pd(inLower); lanes != 0; lanes &= lanes - 1)
                lowerKept[counts.lowerKept++] = values[i + static_cast<std::size_t>(__builtin_ctz(lanes))];
            for (int lanes = _mm_movemask_pd(inUpper); lanes != 0; lanes &= lanes - 1)
                upperKept[counts.upperKept++] = values[i + static_cast<std::size_t>(__builtin_ctz(lanes))];
        }
    }
    // The per-lane counters are summed before scanRest adds the remaining values.
    std::int64_t lanes[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), belowLower);
    counts.belowLower = static_cast<std::size_t>(lanes[0] + lanes[1]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), belowUpper);
    counts.belowUpper = static_cast<std::size_t>(lanes[0] + lanes[1]);
    scanRest(values, i, length, w, lowerKept, upperKept, counts);
    return counts;
}

// The target attribute compiles AVX2 for this function alone; it is only called after hasAvx2
// returns true.
__attribute__((target("avx2"))) ScanCounts scanAvx2(const double* values, std::size_t length, const ScanWindows& w,
                                                    double* lowerKept, double* upperKept)
{
    ScanCounts counts;
    const __m256d lowFrom = _mm256_set1_pd(w.lowerFrom);
    const __m256d lowTo = _mm256_set1_pd(w.lowerTo);
    const __m256d upFrom = _mm256_set1_pd(w.upperFrom);
    const __m256d upTo = _mm256_set1_pd(w.upperTo);
    __m256i belowLower = _mm256_setzero_si256();
    __m256i belowUpper = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 4 <= length; i += 4)
    {
        const __m256d v = _mm256_loadu_pd(values + i);
        // The ordered, non-signalling predicates are false for NaN, matching the scalar
        // comparisons.
        const __m256d underLower = _mm256_cmp_pd(v, lowFrom, _CMP_LT_OQ);
        const __m256d underUpper = _mm256_cmp_pd(v, upFrom, _CMP_LT_OQ);
        belowLower = _mm256_sub_epi64(belowLower, _mm256_castpd_si256(underLower));
        belowUpper = _mm256_sub_epi64(belowUpper, _mm256_castpd_si256(underUpper));
        const __m256d inLower = _mm256_andnot_pd(underLower, _mm256_cmp_pd(v, lowTo, _CMP_LE_OQ));
        const __m256d inUpper = _mm256_andnot_pd(underUpper, _mm256_cmp_pd(v, upTo, _CMP_LE_OQ));
        if (_mm256_movemask_pd(_mm256_or_pd(inLower, inUpper)) != 0)
        {
            for (int lanes = _mm256_movemask_pd(inLower); lanes != 0; lanes &= lanes - 1)
                lowerKept[counts.lowerKept++] = values[i + static_cast<std::size_t>(__builtin_ctz(lanes))];
            for (int lanes = _mm256_movemask_pd(inUpper); lanes != 0; lanes &= lanes - 1)
                upperKept[counts.upperKept++] = values[i + static_cast<std::size_t>(__builtin_ctz(lanes))];
        }
    }
    std::int64_t lanes[4];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), belowLower);
    counts.belowLower = static_cast<std::size_t>(lanes[0] + lanes[1] + lanes[2] + lanes[3]);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), belowUpper);
    counts.belowUpper = static_cast<std::size_t>(lanes[0] + lanes[1] + lanes[2] + lanes[3]);
    scanRest(values, i, length, w, lowerKept, upperKept, counts);
    return counts;
}

bool hasAvx2()
{
    return cpuHasAvx2();
}
#endif
} // namespace

// Scalar is always available. Sse2 and Avx2 exist only in x86 builds with SSE2, and Avx2 also
// needs the processor to report it.
bool scanMethodAvailable(ScanMethod method)
{
    switch (method)
    {
    case ScanMethod::Scalar:
        return true;
#if defined(ONDREL_WINDOW_SCAN_X86) && defined(__SSE2__)
    case ScanMethod::Sse2:
        return true;
    case ScanMethod::Avx2:
        return hasAvx2();
#endif
    default:
        return false;
    }
}

ScanCounts scanWindowsWith(ScanMethod method, const double* values, std::size_t length, const ScanWindows& windows,
                           double* lowerKept, double* upperKept)
{
#if defined(ONDREL_WINDOW_SCAN_X86) && defined(__SSE2__)
    // An Avx2 request on a processor without AVX2 falls through to the scalar path, not to SSE2.
    if (method == ScanMethod::Avx2 && hasAvx2())
        return scanAvx2(values, length, windows, lowerKept, upperKept);
    if (method == ScanMethod::Sse2)
        return scanSse2(values, length, windows, lowerKept, upperKept);
#endif
    (void)method;
    ScanCounts counts;
    scanRest(values, 0, length, windows, lowerKept, upperKept, counts);
    return counts;
}

ScanCounts scanWindows(const double* values, std::size_t length, const ScanWindows& windows, double* lowerKept,
                       double* upperKept)
{
#if defined(ONDREL_WINDOW_SCAN_X86) && defined(__SSE2__)
    return scanWindowsWith(hasAvx2() ? ScanMethod::Avx2 : ScanMethod::Sse2, values, length, windows, lowerKept,
                           upperKept);
#else
    return scanWindowsWith(ScanMethod::Scalar, values, length, windows, lowerKept, upperKept);
#endif
}

} // namespace Service::estimation
