#include "estimation/OrderStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Service::estimation
{

double interquartileRange(double* values, std::size_t count)
{
    if (count < 2)
        return 0.0;
    const std::size_t lowerRank = count / 4;
    const std::size_t upperRank = 3 * count / 4;
    std::nth_element(values, values + lowerRank, values + count, lessNanLast);
    const double lowerQuartile = values[lowerRank];
    std::nth_element(values, values + upperRank, values + count, lessNanLast);
    return values[upperRank] - lowerQuartile;
}

void QuartileTracker::reset()
{
    lower = Prediction{};
    upper = Prediction{};
}

namespace
{
double predict(double last, double previous, int known)
{
    return known >= 2 ? last + (last - previous) : last;
}

double selectFull(double* values, std::size_t count, std::size_t rank)
{
    std::nth_element(values, values + rank, values + count, lessNanLast);
    return values[rank];
}
} // namespace

void QuartileTracker::learn(Prediction& prediction, double actual, double predicted, std::size_t candidates,
                            std::size_t count, bool hit)
{
    if (std::isnan(actual))
    {
        prediction = Prediction{};
        return;
    }
    const double error = std::fabs(actual - predicted);
    // Aim for a few dozen candidates per selection: enough margin for the drift between neighbours,
    // few enough that selecting among them costs little next to the counting pass.
    const double target = std::max(8.0, static_cast<double>(count) / 256.0);
    double width = prediction.halfWidth;
    if (hit)
        width *= std::clamp(target / std::max(1.0, static_cast<double>(candidates)), 0.5, 2.0);
    else
        width *= 2.0;
    width = std::max(width, 4.0 * error);
    if (!std::isfinite(width))
    {
        prediction = Prediction{};
        return;
    }
    prediction.halfWidth = width;
    prediction.previous = prediction.last;
    prediction.last = actual;
    prediction.known = std::min(prediction.known + 1, 2);
}

double QuartileTracker::interquartileRange(double* values, std::size_t length, std::size_t count)
{
    if (count < 2)
        return 0.0;
    const std::size_t lowerRank = count / 4;
    const std::size_t upperRank = 3 * count / 4;

    if (lower.known == 0 || upper.known == 0)
    {
        const double lowerQuartile = selectFull(values, length, lowerRank);
        const double upperQuartile = selectFull(values, length, upperRank);
        const double initialWidth = (upperQuartile - lowerQuartile) / 16.0;
        lower = Prediction{};
        upper = Prediction{};
        lower.halfWidth = upper.halfWidth = std::isfinite(initialWidth) ? initialWidth : 0.0;
        learn(lower, lowerQuartile, lowerQuartile, 0, count, true);
        learn(upper, upperQuartile, upperQuartile, 0, count, true);
        return upperQuartile - lowerQuartile;
    }

    const double lowerGuess = predict(lower.last, lower.previous, lower.known);
    const double upperGuess = predict(upper.last, upper.previous, upper.known);
    const double lowerFrom = lowerGuess - lower.halfWidth;
    const double lowerTo = lowerGuess + lower.halfWidth;
    const double upperFrom = upperGuess - upper.halfWidth;
    const double upperTo = upperGuess + upper.halfWidth;

    // One pass counts the values below each window and keeps those inside it. The windows are narrow, so
    // the branch into the keeping code is rarely taken and well predicted.
    if (lowerCandidates.size() < length)
    {
        lowerCandidates.resize(length);
        upperCandidates.resize(length);
    }
    double* lowerKept = lowerCandidates.data();
    double* upperKept = upperCandidates.data();
    std::size_t belowLower = 0;
    std::size_t belowUpper = 0;
    std::size_t lowerCount = 0;
    std::size_t upperCount = 0;
    auto keep = [&](double v) {
        // NaN compares false everywhere: never below, never kept, as if ordered after every number.
        if ((v >= lowerFrom) & (v <= lowerTo))
            lowerKept[lowerCount++] = v;
        if ((v >= upperFrom) & (v <= upperTo))
            upperKept[upperCount++] = v;
    };
    std::size_t i = 0;
#if defined(__SSE2__)
    {
        const __m128d lowFrom = _mm_set1_pd(lowerFrom);
        const __m128d lowTo = _mm_set1_pd(lowerTo);
        const __m128d upFrom = _mm_set1_pd(upperFrom);
        const __m128d upTo = _mm_set1_pd(upperTo);
        __m128i belowLowerLanes = _mm_setzero_si128();
        __m128i belowUpperLanes = _mm_setzero_si128();
        for (; i + 2 <= length; i += 2)
        {
            const __m128d v = _mm_loadu_pd(values + i);
            const __m128d underLower = _mm_cmplt_pd(v, lowFrom);
            const __m128d underUpper = _mm_cmplt_pd(v, upFrom);
            belowLowerLanes = _mm_sub_epi64(belowLowerLanes, _mm_castpd_si128(underLower));
            belowUpperLanes = _mm_sub_epi64(belowUpperLanes, _mm_castpd_si128(underUpper));
            const __m128d inLower = _mm_andnot_pd(underLower, _mm_cmple_pd(v, lowTo));
            const __m128d inUpper = _mm_andnot_pd(underUpper, _mm_cmple_pd(v, upTo));
            if (_mm_movemask_pd(_mm_or_pd(inLower, inUpper)) != 0)
            {
                keep(values[i]);
                keep(values[i + 1]);
            }
        }
        std::int64_t lanes[2];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), belowLowerLanes);
        belowLower = static_cast<std::size_t>(lanes[0] + lanes[1]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), belowUpperLanes);
        belowUpper = static_cast<std::size_t>(lanes[0] + lanes[1]);
    }
#endif
    for (; i < length; ++i)
    {
        const double v = values[i];
        belowLower += v < lowerFrom;
        belowUpper += v < upperFrom;
        keep(v);
    }

    const bool lowerHit = belowLower <= lowerRank && lowerRank < belowLower + lowerCount;
    const bool upperHit = belowUpper <= upperRank && upperRank < belowUpper + upperCount;

    double lowerQuartile = 0.0;
    double upperQuartile = 0.0;
    if (lowerHit)
        lowerQuartile = selectFull(lowerKept, lowerCount, lowerRank - belowLower);
    if (upperHit)
        upperQuartile = selectFull(upperKept, upperCount, upperRank - belowUpper);
    // The values themselves are untouched until here, so a miss selects on them directly.
    if (!lowerHit)
        lowerQuartile = selectFull(values, length, lowerRank);
    if (!upperHit)
        upperQuartile = selectFull(values, length, upperRank);

    learn(lower, lowerQuartile, lowerGuess, lowerCount, count, lowerHit);
    learn(upper, upperQuartile, upperGuess, upperCount, count, upperHit);
    return upperQuartile - lowerQuartile;
}

} // namespace Service::estimation
