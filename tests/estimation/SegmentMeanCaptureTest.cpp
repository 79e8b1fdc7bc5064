/*
 * Tests captureSegmentMean on synthetic x/y recordings. A single ramp must reproduce the bin
 * centres. Rising and falling branches must weigh equally whatever their run counts, with a spread
 * equal to their distance apart. A recording without runs must match captureODR. Bins that no run
 * reaches are extrapolated along a straight line, and a two-sample run counts only between its
 * samples. pointsOf and ramp build the inputs, and they are passed as points and also as separate
 * x and y.
 */
#include "CaptureSignals.h"
#include "ResultComparison.h"

#include "estimation/TransferFunctionCaptureService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Capture = Service::TransferFunctionCaptureService;

// Pairs are taken index by index over x, so y must be at least as long as x.
std::vector<Capture::Point2D> pointsOf(const std::vector<double>& x, const std::vector<double>& y)
{
    std::vector<Capture::Point2D> points;
    for (std::size_t k = 0; k < x.size(); ++k)
        points.push_back({x[k], y[k]});
    return points;
}

// Gives steps + 1 values including both ends; for example, ramp(-1, 1, 4) is -1, -0.5, 0, 0.5, 1.
std::vector<double> ramp(double from, double to, std::size_t steps)
{
    std::vector<double> x(steps + 1);
    for (std::size_t k = 0; k <= steps; ++k)
        x[k] = from + (to - from) * static_cast<double>(k) / static_cast<double>(steps);
    return x;
}

TEST(SegmentMeanCapture, OneRisingRampReproducesTheGrid)
{
    const std::vector<double> x = ramp(-1.0, 1.0, 10000);
    // With y equal to x, every bin must equal its centre within 1e-15, and a single run leaves no
    // spread.
    const Capture::CaptureResult result = Capture::captureSegmentMean(pointsOf(x, x), x, x, 1);
    ASSERT_TRUE(result.success);
    EXPECT_EQ(result.segmentCount, 1);
    EXPECT_EQ(result.spread, std::vector<double>(Capture::kBinCount, 0.0));
    for (int i = 0; i < Capture::kBinCount; ++i)
        ASSERT_NEAR(result.rawBins[static_cast<std::size_t>(i)], Capture::binCentre(i), 1e-15) << i;
}

// Rising runs carry y = x + 0.1, falling runs y = x - 0.1. Below 0 there are two rising runs and one
// falling run; the branch means weigh equally, so the estimate is x there too, and the spread is the
// distance between the branches.
TEST(SegmentMeanCapture, RisingAndFallingBranchesWeighEquallyWhateverTheirRunCounts)
{
    std::vector<double> x;
    // Full swings get 1000 steps and the last half swing gets 500. Every leg after the first drops
    // its first sample, so a turning point is not stored twice.
    for (const auto& [from, to] : {std::pair{-1.0, 1.0}, {1.0, -1.0}, {-1.0, 1.0}, {1.0, 0.0}})
    {
        std::vector<double> leg = ramp(from, to, static_cast<std::size_t>(std::fabs(to - from) * 500.0));
        x.insert(x.end(), x.empty() ? leg.begin() : leg.begin() + 1, leg.end());
    }
    const CaptureSignals::Capture c = CaptureSignals::throughHysteresis(
        x, [](double v) { return v + 0.1; }, [](double v) { return v - 0.1; });
    const Capture::CaptureResult result = Capture::captureSegmentMean(pointsOf(c.x, c.y), c.x, c.y, 1);
    ASSERT_TRUE(result.success);
    // The four legs give four runs.
    EXPECT_EQ(result.segmentCount, 4);
    int checked = 0;
    for (int i = 0; i < Capture::kBinCount; ++i)
    {
        const double g = Capture::binCentre(i);
        // Away from the turning samples, which belong to both neighbouring runs.
        if (std::fabs(g) > 0.99 || std::fabs(g) < 0.01)
            continue;
        ASSERT_NEAR(result.rawBins[static_cast<std::size_t>(i)], g, 1e-12) << "bin " << i;
        ASSERT_NEAR(result.spread[static_cast<std::size_t>(i)], 0.2, 1e-12) << "bin " << i;
        ++checked;
    }
    // Guards against a check that passes with nothing checked: well over 16000 bins must lie in
    // the compared band.
    EXPECT_GT(checked, 16000);
}

TEST(SegmentMeanCapture, WithoutAnyRunItIsTheOdrCapture)
{
    struct Case
    {
        const char* name;
        std::vector<double> x;
    };
    std::vector<double> slow = ramp(-1.0, 1.0, 40000); // steps of 5e-5: never a run
    // A constant x has no direction at all, so both cases must fall back to the ODR result.
    const Case cases[] = {{"constant", std::vector<double>(3000, 0.4)}, {"slow ramp", slow}};
    for (const Case& c : cases)
    {
        std::vector<double> y(c.x.size());
        for (std::size_t k = 0; k < y.size(); ++k)
            y[k] = std::tanh(2.0 * c.x[k]) + 0.01 * std::sin(static_cast<double>(k));
        const std::vector<Capture::Point2D> points = pointsOf(c.x, y);
        const Capture::CaptureResult mean = Capture::captureSegmentMean(points, c.x, y, 50);
        ResultComparison::expectSameResult(mean, Capture::captureODR(points, c.x, y, 50), c.name);
        // A segmentCount of zero marks the fallback.
        EXPECT_EQ(mean.segmentCount, 0);
    }
}

TEST(SegmentMeanCapture, BinsNoRunReachesAreExtrapolatedFromTheCoveredEnd)
{
    const std::vector<double> x = ramp(-0.2, 1.0, 6000);
    std::vector<double> y(x.size());
    for (std::size_t k = 0; k < y.size(); ++k)
        y[k] = x[k] * x[k];
    const Capture::CaptureResult result = Capture::captureSegmentMean(pointsOf(x, y), x, y, 1);
    ASSERT_TRUE(result.success);
    int first = 0;
    // first is the lowest bin whose centre lies at or above -0.2, where the only run begins.
    while (Capture::binCentre(first) < -0.2)
        ++first;
    // The slope per bin at the covered end continues the line downwards exactly; for example, bin
    // first - 2 must hold rawBins[first] - 2 * slope.
    const double slope = result.rawBins[static_cast<std::size_t>(first) + 1] - result.rawBins[static_cast<std::size_t>(first)];
    for (int i = 0; i < first; ++i)
        ASSERT_EQ(result.rawBins[static_cast<std::size_t>(i)],
                  static_cast<double>(i - first) * slope + result.rawBins[static_cast<std::size_t>(first)])
            << i;
    // The first covered bin still follows y = x² within 1e-7.
    EXPECT_NEAR(result.rawBins[static_cast<std::size_t>(first)], Capture::binCentre(first) * Capture::binCentre(first), 1e-7);
    // Extrapolated bins carry no spread.
    EXPECT_EQ(result.spread[static_cast<std::size_t>(first - 1)], 0.0);
}

// X: -1 -> 1 (rising), 1 -> 0.2 (falling), 0.2 -> 0.6 (a rising run of just two samples).
// Y follows y = x on the first two runs; the short run rises from 0.2 to 0.8. Only the bins between 0.2
// and 0.6 see the short run.
TEST(SegmentMeanCapture, ATwoSampleRunContributesOnlyBetweenItsSamples)
{
    const std::vector<double> x = {-1.0, 1.0, 0.2, 0.6};
    const std::vector<double> y = {-1.0, 1.0, 0.2, 0.8};
    const Capture::CaptureResult result = Capture::captureSegmentMean(pointsOf(x, y), x, y, 1);
    ASSERT_TRUE(result.success);
    EXPECT_EQ(result.segmentCount, 3);
    for (int i = 0; i < Capture::kBinCount; ++i)
    {
        const double g = Capture::binCentre(i);
        const double raw = result.rawBins[static_cast<std::size_t>(i)];
        if (g >= 0.2 && g <= 0.6)
        {
            // The short run's line passes through (0.2, 0.2) and (0.6, 0.8). At g = 0.4 it gives
            // 0.5, the rising mean is (0.4 + 0.5) / 2 = 0.45, and averaged with the falling 0.4
            // the bin holds 0.425.
            const double shortRun = 0.2 + (g - 0.2) / 0.4 * 0.6;
            ASSERT_NEAR(raw, 0.5 * ((g + shortRun) / 2.0 + g), 1e-12) << i;
        }
        else
        {
            ASSERT_NEAR(raw, g, 1e-12) << i;
        }
    }
}
} // namespace
