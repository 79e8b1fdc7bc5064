#include "CaptureSignals.h"

#include "estimation/OrderStatistics.h"
#include "estimation/WindowScan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
using namespace Service::estimation;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every vector width of the window scan counts and keeps exactly what the plain loop does, in the same
// order, for every length remainder and with NaN among the values.
TEST(WindowScan, EveryImplementationMatchesThePlainLoop)
{
    std::vector<double> values = CaptureSignals::uniform(1031, 21);
    values[7] = kNaN;
    values[500] = kNaN;
    values[33] = 0.25; // exactly on a window edge
    const ScanWindows windows{-0.4, -0.2, 0.25, 0.3};
    for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{6}, std::size_t{1031}})
    {
        std::vector<double> lowerExpected(length), upperExpected(length);
        const ScanCounts expected =
            scanWindowsWith(ScanMethod::Scalar, values.data(), length, windows, lowerExpected.data(), upperExpected.data());
        for (ScanMethod method : {ScanMethod::Sse2, ScanMethod::Avx2})
        {
            if (!scanMethodAvailable(method))
                continue;
            SCOPED_TRACE("length " + std::to_string(length) + " method " + std::to_string(static_cast<int>(method)));
            std::vector<double> lower(length), upper(length);
            const ScanCounts counts = scanWindowsWith(method, values.data(), length, windows, lower.data(), upper.data());
            EXPECT_EQ(counts.belowLower, expected.belowLower);
            EXPECT_EQ(counts.belowUpper, expected.belowUpper);
            ASSERT_EQ(counts.lowerKept, expected.lowerKept);
            ASSERT_EQ(counts.upperKept, expected.upperKept);
            for (std::size_t k = 0; k < counts.lowerKept; ++k)
                EXPECT_EQ(lower[k], lowerExpected[k]);
            for (std::size_t k = 0; k < counts.upperKept; ++k)
                EXPECT_EQ(upper[k], upperExpected[k]);
        }
    }
    // And the plain loop itself on the full set: the counts it must give.
    std::size_t below = 0, inside = 0;
    for (double v : values)
    {
        below += v < -0.4;
        inside += v >= 0.25 && v <= 0.3;
    }
    std::vector<double> lower(values.size()), upper(values.size());
    const ScanCounts counts = scanWindows(values.data(), values.size(), windows, lower.data(), upper.data());
    EXPECT_EQ(counts.belowLower, below);
    EXPECT_EQ(counts.upperKept, inside);
}

// The tracker's predictions only change its speed: over a run of drifting, noisy sets, including sets
// whose quartiles jump, sets with NaN, sets with many equal values and sets of a few levels (where a
// quartile often sits right at a window's edge), it returns the literal result.
TEST(QuartileTracker, AlwaysEqualsTheFullSelection)
{
    std::mt19937_64 random(5);
    std::normal_distribution<double> noise(0.0, 1.0);
    QuartileTracker tracker;
    for (int set = 0; set < 1200; ++set)
    {
        const std::size_t n = 50 + static_cast<std::size_t>(set % 37) * 20;
        std::vector<double> values(n);
        const double centre = set < 200 ? 0.001 * set : 5.0 - 0.01 * set; // a drift, then a jump
        for (double& v : values)
            v = centre + 1e-3 * noise(random);
        if (set >= 400)
            for (double& v : values)
                v = std::round(v * 1000.0 + 0.003 * set) / 1000.0; // a few levels, slowly moving
        if (set % 50 == 7)
            values.assign(n, 0.5); // all equal
        std::size_t count = n;
        if (set % 9 == 4)
        {
            values[3] = kNaN; // an absent value: ignored
            values[n - 1] = kNaN;
            count = n - 2;
        }
        std::vector<double> numbers;
        for (double v : values)
            if (!std::isnan(v))
                numbers.push_back(v);
        const double expected = interquartileRange(numbers.data(), numbers.size());
        EXPECT_EQ(tracker.interquartileRange(values.data(), values.size(), count), expected) << "set " << set;
    }
}
// Small sets of a few integer levels put the quartiles at every position relative to the predicted
// windows: just inside, just outside, on an edge.
TEST(QuartileTracker, SmallSetsOfFewLevelsToo)
{
    std::mt19937_64 random(9);
    std::uniform_int_distribution<int> level(0, 3);
    std::uniform_int_distribution<std::size_t> size(2, 12);
    QuartileTracker tracker;
    for (int set = 0; set < 20000; ++set)
    {
        std::vector<double> values(size(random));
        for (double& v : values)
            v = static_cast<double>(level(random) + set / 1000);
        std::vector<double> copy = values;
        const double expected = interquartileRange(copy.data(), copy.size());
        ASSERT_EQ(tracker.interquartileRange(values.data(), values.size(), values.size()), expected) << "set " << set;
    }
}
} // namespace
