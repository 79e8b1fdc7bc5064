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

AlignedCapture alignCapture(const std::vector<double>& snapshotX, const std::vector<double>& snapshotY, int captureLength,
                            double latencyX, double latencyY)
{
    const long long n = static_cast<long long>(std::min(snapshotX.size(), snapshotY.size()));
    const long long window = std::min<long long>(n, captureLength);
    const long long extent = static_cast<long long>(std::ceil(std::max(latencyX, latencyY)));

    const double shiftX = static_cast<double>(extent) - latencyX;
    const double shiftY = static_cast<double>(extent) - latencyY;
    const long long wholeX = static_cast<long long>(std::floor(shiftX));
    const long long wholeY = static_cast<long long>(std::floor(shiftY));
    const double fractionX = shiftX - static_cast<double>(wholeX);
    const double fractionY = shiftY - static_cast<double>(wholeY);

    const bool fractional = fractionX > kFractionEpsilon || fractionY > kFractionEpsilon;
    const long long margin = fractional ? kInterpolationMargin : 0;
    const long long usable = window - extent - margin;
    if (usable < 1)
        return {};

    AlignedCapture aligned;
    const auto firstX = snapshotX.begin() + (n - window + wholeX);
    const auto firstY = snapshotY.begin() + (n - window + wholeY);
    aligned.x.assign(firstX, firstX + usable);
    aligned.y.assign(firstY, firstY + usable);

    if (fractional)
    {
        if (fractionX > kFractionEpsilon)
            applyFractionalDelayInPlace(aligned.x, fractionX);
        if (fractionY > kFractionEpsilon)
            applyFractionalDelayInPlace(aligned.y, fractionY);

        // Both signals lose the interpolation's ends, so the pairs stay aligned.
        for (auto* values : { &aligned.x, &aligned.y })
        {
            if (values->size() <= 2 * kInterpolationMargin)
                return {};
            values->erase(values->end() - kInterpolationMargin, values->end());
            values->erase(values->begin(), values->begin() + kInterpolationMargin);
        }
    }
    return aligned;
}
