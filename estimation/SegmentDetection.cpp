#include "estimation/TransferFunctionCaptureService.h"

#include <limits>

namespace Service
{

namespace
{
TransferFunctionCaptureService::Segment makeSegment(const std::vector<double>& x, std::size_t start, std::size_t end,
                                                    int direction)
{
    // NaN samples are skipped: a segment always holds finite samples, at least those of its first step.
    double minX = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    for (std::size_t k = start; k <= end; ++k)
    {
        if (x[k] < minX)
            minX = x[k];
        if (x[k] > maxX)
            maxX = x[k];
    }
    return {start, end, direction > 0, minX, maxX};
}
} // namespace

std::vector<TransferFunctionCaptureService::Segment>
TransferFunctionCaptureService::detectSegments(const std::vector<double>& x, std::uint64_t minLength, double threshold)
{
    std::vector<Segment> segments;
    const std::size_t n = x.size();
    if (n < 2)
        return segments;

    std::size_t start = 0;
    int direction = 0;
    for (std::size_t i = 0; i + 1 < n; ++i)
    {
        const double step = x[i + 1] - x[i];
        int stepDirection = 0;
        if (step > threshold)
            stepDirection = 1;
        else if (step < -threshold)
            stepDirection = -1;
        else
            continue; // within the threshold (or NaN): neither a move nor a turn

        if (direction == 0 || stepDirection == direction)
        {
            direction = stepDirection;
            continue;
        }
        // X turns at sample i; the next run starts there too.
        if (i - start + 1 >= minLength)
            segments.push_back(makeSegment(x, start, i, direction));
        start = i;
        direction = stepDirection;
    }
    if (n - start >= minLength && direction != 0)
        segments.push_back(makeSegment(x, start, n - 1, direction));
    return segments;
}

} // namespace Service
