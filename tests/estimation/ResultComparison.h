#pragma once

#include "estimation/TransferFunctionCaptureService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace ResultComparison
{
using Capture = Service::TransferFunctionCaptureService;

inline bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Index of the first entry whose bits differ, or -1.
inline long firstBitDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!sameBits(a[i], b[i]))
            return static_cast<long>(i);
    return -1;
}

// Index of the first entry that differs in value (NaN equals NaN, -0 equals +0), or -1.
inline long firstValueDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i]))))
            return static_cast<long>(i);
    return -1;
}

// Curves must match bit for bit. The spread is the difference of two order statistics; when both are
// zeros of opposite sign, which zero a selection returns is unspecified, so the spread is compared by value.
inline void expectSameResult(const Capture::CaptureResult& actual, const Capture::CaptureResult& expected,
                             const std::string& label)
{
    SCOPED_TRACE(label);
    EXPECT_EQ(actual.success, expected.success);
    EXPECT_EQ(actual.segmentCount, expected.segmentCount);
    ASSERT_EQ(actual.points.size(), expected.points.size());
    for (std::size_t k = 0; k < actual.points.size(); ++k)
    {
        ASSERT_TRUE(sameBits(actual.points[k].x, expected.points[k].x)) << "point " << k;
        ASSERT_TRUE(sameBits(actual.points[k].y, expected.points[k].y)) << "point " << k;
    }
    const long raw = firstBitDifference(actual.rawBins, expected.rawBins);
    EXPECT_EQ(raw, -1) << "rawBins differ at " << raw << ": " << (raw >= 0 && raw < long(actual.rawBins.size()) ? actual.rawBins[raw] : 0.0)
                       << " vs " << (raw >= 0 && raw < long(expected.rawBins.size()) ? expected.rawBins[raw] : 0.0);
    const long smoothed = firstBitDifference(actual.smoothedBins, expected.smoothedBins);
    EXPECT_EQ(smoothed, -1) << "smoothedBins differ at " << smoothed;
    const long spread = firstValueDifference(actual.spread, expected.spread);
    EXPECT_EQ(spread, -1) << "spread differs at " << spread << ": "
                          << (spread >= 0 && spread < long(actual.spread.size()) ? actual.spread[spread] : 0.0) << " vs "
                          << (spread >= 0 && spread < long(expected.spread.size()) ? expected.spread[spread] : 0.0);
}

inline bool isFiniteCurve(const std::vector<double>& curve)
{
    if (curve.size() != static_cast<std::size_t>(Capture::kBinCount))
        return false;
    for (double v : curve)
        if (!std::isfinite(v))
            return false;
    return true;
}
} // namespace ResultComparison
