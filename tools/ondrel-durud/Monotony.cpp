#include "Monotony.h"

#include <algorithm>
#include <cmath>

namespace ondrel_cli
{
Monotony Monotony::of(const std::vector<double>& curve, double tolerance)
{
    Monotony result;
    if (curve.empty())
        return result;
    double peak = 0.0;
    for (const double v : curve)
        peak = std::fmax(peak, std::fabs(v));
    const double allowed = tolerance * peak;

    // The direction is set by the first move beyond the tolerance; from then on the extreme reached in that direction
    // is the yardstick, so a slow drift back of many tiny steps counts as much as one large step.
    int direction = 0;
    double extreme = curve.front();
    std::size_t extremeIndex = 0;
    double largestBack = 0.0;
    for (std::size_t i = 1; i < curve.size(); ++i)
    {
        const double v = curve[i];
        if (std::isnan(v))
        {
            result.direction = 0;
            result.firstReversal = static_cast<int>(i);
            return result;
        }
        if (direction == 0)
        {
            if (std::fabs(v - curve.front()) > allowed)
                direction = v > curve.front() ? 1 : -1;
            else
                continue;
            // The flat start may have wandered within the tolerance on the other side: that counts as ignored.
            for (std::size_t k = 0; k < i; ++k)
                largestBack = std::fmax(largestBack, direction * (curve.front() - curve[k]));
            extreme = v;
            extremeIndex = i;
            continue;
        }
        const double back = direction * (extreme - v);
        if (back <= 0.0)
        {
            extreme = v;
            extremeIndex = i;
        }
        else if (back > allowed)
        {
            result.direction = 0;
            result.firstReversal = static_cast<int>(extremeIndex + 1);
            return result;
        }
        else
            largestBack = std::fmax(largestBack, back);
    }
    result.direction = direction < 0 ? -1 : 1;
    result.largestIgnoredReversal = peak > 0.0 ? largestBack / peak : 0.0;
    return result;
}
} // namespace ondrel_cli
