#include "processor/CaptureAlignment.h"

#include <algorithm>
#include <cmath>

namespace
{
// Below this a latency's fractional part counts as a whole sample.
constexpr double kFractionEpsilon = 1e-9;
// Values lost at each end of a sequence by the interpolation.
constexpr int kInterpolationMargin = 2;
} // namespace

void applyFractionalDelayInPlace(std::vector<double>& values, double fraction)
{
    const size_t n = values.size();
    if (n < 5)
        return;

    const double f = fraction;
    const double f2 = f * f;
    const double f3 = f2 * f;
    // In place: the only overwritten value a later step still needs is the previous one, kept aside.
    double previous = values[1];
    for (size_t i = 2; i + 2 < n; ++i)
    {
        const double p0 = previous;
        const double p1 = values[i];
        const double p2 = values[i + 1];
        const double p3 = values[i + 2];
        previous = p1;
        values[i] = 0.5 * ((2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * f2 + ((p2 - p0) * f + 2.0 * p1)
                           + (3.0 * p1 - p0 - 3.0 * p2 + p3) * f3);
    }
}

namespace
{
// Where the aligned pairs come from: the first snapshot index of each signal, the fractional shift each is
// interpolated by, and how many values are cut before the interpolation drops its ends.
struct AlignmentGeometry
{
    long long firstX = 0;
    long long firstY = 0;
    double fractionX = 0.0;
    double fractionY = 0.0;
    bool fractional = false;
    long long usable = 0; // values cut from each signal before the interpolation's ends are dropped
};

AlignmentGeometry geometryOf(long long snapshotLength, int captureLength, double latencyX, double latencyY)
{
    const long long n = snapshotLength;
    const long long window = std::min<long long>(n, captureLength);
    const long long extent = static_cast<long long>(std::ceil(std::max(latencyX, latencyY)));

    const double shiftX = static_cast<double>(extent) - latencyX;
    const double shiftY = static_cast<double>(extent) - latencyY;
    const long long wholeX = static_cast<long long>(std::floor(shiftX));
    const long long wholeY = static_cast<long long>(std::floor(shiftY));

    AlignmentGeometry geometry;
    geometry.fractionX = shiftX - static_cast<double>(wholeX);
    geometry.fractionY = shiftY - static_cast<double>(wholeY);
    geometry.fractional = geometry.fractionX > kFractionEpsilon || geometry.fractionY > kFractionEpsilon;
    const long long margin = geometry.fractional ? kInterpolationMargin : 0;
    geometry.usable = window - extent - margin;
    geometry.firstX = n - window + wholeX;
    geometry.firstY = n - window + wholeY;
    if (geometry.fractional && geometry.usable <= 2 * kInterpolationMargin)
        geometry.usable = 0;
    return geometry;
}
} // namespace

AlignedCapture alignCapture(const std::vector<double>& snapshotX, const std::vector<double>& snapshotY, int captureLength,
                            double latencyX, double latencyY)
{
    const long long n = static_cast<long long>(std::min(snapshotX.size(), snapshotY.size()));
    const auto geometry = geometryOf(n, captureLength, latencyX, latencyY);
    if (geometry.usable < 1)
        return {};

    AlignedCapture aligned;
    const auto firstX = snapshotX.begin() + geometry.firstX;
    const auto firstY = snapshotY.begin() + geometry.firstY;
    aligned.x.assign(firstX, firstX + geometry.usable);
    aligned.y.assign(firstY, firstY + geometry.usable);

    if (geometry.fractional)
    {
        if (geometry.fractionX > kFractionEpsilon)
            applyFractionalDelayInPlace(aligned.x, geometry.fractionX);
        if (geometry.fractionY > kFractionEpsilon)
            applyFractionalDelayInPlace(aligned.y, geometry.fractionY);

        // Both signals lose the interpolation's ends, so the pairs stay aligned.
        for (auto* values : { &aligned.x, &aligned.y })
        {
            values->erase(values->end() - kInterpolationMargin, values->end());
            values->erase(values->begin(), values->begin() + kInterpolationMargin);
        }
    }
    return aligned;
}

std::vector<bool> alignedPairsTouching(const std::vector<bool>& markedX, const std::vector<bool>& markedY,
                                       int captureLength, double latencyX, double latencyY)
{
    const long long n = static_cast<long long>(std::min(markedX.size(), markedY.size()));
    const auto geometry = geometryOf(n, captureLength, latencyX, latencyY);
    if (geometry.usable < 1)
        return {};

    const long long margin = geometry.fractional ? kInterpolationMargin : 0;
    const long long pairs = geometry.usable - 2 * margin;
    // A pair reads the sample at its own place and, where its signal is interpolated, one before and two after.
    const auto touches = [&](const std::vector<bool>& marked, long long first, bool interpolated, long long pair) {
        const long long centre = first + margin + pair;
        const long long from = interpolated ? centre - 1 : centre;
        const long long to = interpolated ? centre + 2 : centre;
        for (long long i = from; i <= to; ++i)
            if (marked[static_cast<size_t>(i)])
                return true;
        return false;
    };

    std::vector<bool> touching(static_cast<size_t>(pairs), false);
    for (long long pair = 0; pair < pairs; ++pair)
        touching[static_cast<size_t>(pair)] = touches(markedX, geometry.firstX, geometry.fractionX > kFractionEpsilon, pair)
                                              || touches(markedY, geometry.firstY, geometry.fractionY > kFractionEpsilon, pair);
    return touching;
}
