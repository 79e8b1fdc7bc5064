#include "estimation/TransferFunctionCaptureService.h"

#include <cmath>

namespace Service
{

std::vector<double> TransferFunctionCaptureService::interpolateMissing(const std::vector<double>& curve)
{
    std::vector<double> out(curve);
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(out.size());
    std::ptrdiff_t first = -1;
    std::ptrdiff_t last = -1;
    for (std::ptrdiff_t i = 0; i < n; ++i)
    {
        if (!std::isnan(out[static_cast<std::size_t>(i)]))
        {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0 || first == last)
        return out;

    auto at = [&out](std::ptrdiff_t i) -> double& { return out[static_cast<std::size_t>(i)]; };

    // Each gap is filled left to right between the last known entry before it (possibly one just filled)
    // and the next original estimate after it; both are tracked instead of searched, so a wide gap costs
    // its width, not its width squared.
    std::ptrdiff_t left = first;
    std::ptrdiff_t right = first;
    for (std::ptrdiff_t i = first + 1; i < last; ++i)
    {
        if (std::isnan(at(i)))
        {
            if (right <= i)
            {
                right = i + 1;
                while (std::isnan(at(right)))
                    ++right;
            }
            const double fraction = static_cast<double>(i - left) / static_cast<double>(right - left);
            at(i) = (at(right) - at(left)) * fraction + at(left);
        }
        if (!std::isnan(at(i)))
            left = i;
    }
    return out;
}

std::vector<double> TransferFunctionCaptureService::extrapolateBoundaries(const std::vector<double>& curve, int first,
                                                                          int last)
{
    std::vector<double> out(curve);
    const int n = static_cast<int>(out.size());
    if (first == -1 || out.empty())
        return out;
    if (first < 0 || first >= n || last < first || last >= n)
        return out; // not the indices of a known entry: nothing to extend from

    auto at = [&out](int i) -> double& { return out[static_cast<std::size_t>(i)]; };

    const double leftSlope = (first + 1 < n && !std::isnan(at(first + 1))) ? at(first + 1) - at(first) : 0.0;
    for (int i = 0; i < first; ++i)
        at(i) = static_cast<double>(i - first) * leftSlope + at(first);

    const double rightSlope = (last >= 1 && !std::isnan(at(last - 1))) ? at(last) - at(last - 1) : 0.0;
    for (int i = last + 1; i < n; ++i)
        at(i) = static_cast<double>(i - last) * rightSlope + at(last);
    return out;
}

std::vector<double> TransferFunctionCaptureService::applyCatmullRom(const std::vector<double>& curve)
{
    const std::size_t n = curve.size();
    if (n < 5)
        return curve;

    std::vector<double> out(n, 0.0);
    out[0] = curve[0];
    out[1] = curve[1];
    for (std::size_t j = 2; j + 2 < n; ++j)
    {
        const double p0 = curve[j - 2];
        const double p1 = curve[j - 1];
        const double p2 = curve[j];
        const double p3 = curve[j + 1];
        // The spline through p1 and p2 at t = 0.5, term by term as the cubic's coefficients.
        out[j] = ((2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * 0.25 + ((p2 - p0) * 0.5 + 2.0 * p1)
                  + (3.0 * p1 - p0 - 3.0 * p2 + p3) * 0.125)
                 * 0.5;
    }
    out[n - 2] = curve[n - 2];
    out[n - 1] = curve[n - 1];
    return out;
}

} // namespace Service
