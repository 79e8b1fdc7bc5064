#include "estimation/BinGrid.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Service::estimation
{

const double* binCentres()
{
    static const std::array<double, kBinCount> kBinCentres = [] {
        std::array<double, kBinCount> centres{};
        for (int i = 0; i < kBinCount; ++i)
            centres[static_cast<std::size_t>(i)] = static_cast<double>(i) * 2.0 / kCurveGridLastIndex - 1.0;
        return centres;
    }();
    return kBinCentres.data();
}

namespace
{
// Smallest i with centre(i) satisfying "not below" for a monotone predicate, found from a rounded
// estimate and corrected by exact comparisons (the estimate is off by at most one bin).
template <typename Below>
int firstBinNotBelow(double value, Below below)
{
    const double* centres = binCentres();
    const double estimate = std::clamp((value + 1.0) * 8191.5, -1.0, static_cast<double>(kBinCount));
    int index = static_cast<int>(std::ceil(estimate));
    index = std::clamp(index, 0, kBinCount);
    while (index > 0 && !below(centres[index - 1], value))
        --index;
    while (index < kBinCount && below(centres[index], value))
        ++index;
    return index;
}
} // namespace

int firstBinAtOrAbove(double value)
{
    if (std::isnan(value))
        return kBinCount;
    return firstBinNotBelow(value, [](double centre, double v) { return centre < v; });
}

int lastBinAtOrBelow(double value)
{
    if (std::isnan(value))
        return -1;
    return firstBinNotBelow(value, [](double centre, double v) { return centre <= v; }) - 1;
}

int lastBinBelow(double value)
{
    if (std::isnan(value))
        return -1;
    return firstBinAtOrAbove(value) - 1;
}

} // namespace Service::estimation
