/*
 * Finds the lower and upper quartiles of a buffer by partial selection and returns their
 * difference, either in one plain pass or through QuartileTracker, which carries predictions from
 * one call to the next. The tracker guesses each quartile from earlier calls, extrapolating
 * linearly once two are known. It asks scanWindows to count the values below a window around each
 * guess and to copy the values inside it. When the rank falls among the copied values, selection
 * runs on that small set; otherwise it selects over all values. learn then widens or narrows each
 * window, so calls on data of similar shape keep the candidate sets small.
 */
#include "estimation/OrderStatistics.h"

#include "estimation/WindowScan.h"

#include <algorithm>
#include <cmath>


namespace Service::estimation
{

// Reorders values in place, and NaNs sort last, so they take the top ranks. With count 8 the
// quartiles are ranks 2 and 6.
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
// With two earlier quartiles, a last of 3 and a previous of 2 give 4; with only one, the guess is
// the last value.
double predict(double last, double previous, int known)
{
    return known >= 2 ? last + (last - previous) : last;
}

double selectNumbers(double* values, std::size_t count, std::size_t rank)
{
    std::nth_element(values, values + rank, values + count);
    return values[rank];
}

double selectFull(double* values, std::size_t count, std::size_t rank)
{
    std::nth_element(values, values + rank, values + count, lessNanLast);
    return values[rank];
}
} // namespace

// A NaN actual or a non-finite width clears the prediction, so the next call does a full
// selection. On a hit the width scales toward the target number of candidates: 1000 values give a
// target of 8, and 32 candidates would give a quarter, clamped to a half. A miss doubles the
// width. The width is never below four times the error.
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

    // Without a prediction for both quartiles, both are selected fully and the half-widths are
    // seeded at a sixteenth of their distance, or 0 when that is not finite.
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

    // The candidate buffers only grow and are reused across calls.
    if (lowerCandidates.size() < length)
    {
        lowerCandidates.resize(length);
        upperCandidates.resize(length);
    }
    double* lowerKept = lowerCandidates.data();
    double* upperKept = upperCandidates.data();
    const ScanCounts scan =
        scanWindows(values, length, {lowerFrom, lowerTo, upperFrom, upperTo}, lowerKept, upperKept);
    const std::size_t belowLower = scan.belowLower;
    const std::size_t belowUpper = scan.belowUpper;
    const std::size_t lowerCount = scan.lowerKept;
    const std::size_t upperCount = scan.upperKept;

    // A hit means the rank lies among the values copied from inside the window, so the rank within
    // the candidates is offset by the count below the window.
    const bool lowerHit = belowLower <= lowerRank && lowerRank < belowLower + lowerCount;
    const bool upperHit = belowUpper <= upperRank && upperRank < belowUpper + upperCount;

    double lowerQuartile = 0.0;
    double upperQuartile = 0.0;
    // Candidates lie inside a window, so they are numbers: the plain order will do.
    if (lowerHit)
        lowerQuartile = selectNumbers(lowerKept, lowerCount, lowerRank - belowLower);
    if (upperHit)
        upperQuartile = selectNumbers(upperKept, upperCount, upperRank - belowUpper);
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
