/*
 * Unit tests of the capture service's parts: the bin grid, the mapping from a choice value to a
 * strategy code, peak normalisation, the interquartile range, the split of the input into monotone
 * runs, and how the capture entry point handles empty, silent, mismatched and non-finite input.
 * Each test walks a table of cases with their expected values. The last test builds the normalised
 * point pairs itself and checks that capture gives the same result as calling the ODR or
 * segment-mean algorithm directly, picked by strategy code.
 */
#include "CaptureSignals.h"
#include "ResultComparison.h"

#include "estimation/TransferFunctionCaptureService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
using Capture = Service::TransferFunctionCaptureService;
// NaN and infinity are placed into otherwise clean signals to check how samples that are not
// finite are handled.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The checks fit binCentre(i) = i * 2 / 16383 - 1: index 0 gives exactly -1, index 16383 exactly
// +1, and the spacing is 2/16383, about 1.22e-4. Index 8191 gives 16382/16383 - 1 and 8192 gives
// 16384/16383 - 1, so no bin sits exactly at zero.
TEST(BinGrid, EndsAreExactGridPointsAndTheDivisorIs16383)
{
    EXPECT_EQ(Capture::binCentre(0), -1.0);
    EXPECT_EQ(Capture::binCentre(16383), 1.0);
    EXPECT_EQ(Capture::binCentre(1), 1.0 * 2.0 / 16383.0 - 1.0);
    EXPECT_NEAR(Capture::binCentre(1) - Capture::binCentre(0), 1.2207776353537203e-4, 1e-16);
    EXPECT_LT(Capture::binCentre(8191), 0.0);
    EXPECT_GT(Capture::binCentre(8192), 0.0);
}

TEST(StrategyChoice, RoundsAndClampsTheChoiceIndexIntoTheTable)
{
    struct Case
    {
        float choice;
        std::uint8_t strategy;
    };
    // The choice is rounded half away from zero, then clamped into 0..2, and table positions 0, 1,
    // 2 map to codes 7, 0, 8. For example, 0.49 rounds to 0 and gives 7, 1.5 rounds to 2 and gives
    // 8, 40 is clamped to 2 and gives 8, and NaN gives 7.
    const Case cases[] = {{-3.0f, 7}, {-0.4f, 7}, {0.0f, 7}, {0.49f, 7}, {0.5f, 0},  {1.0f, 0},
                          {1.4f, 0},  {1.5f, 8},  {2.0f, 8}, {2.7f, 8},  {40.0f, 8}, {std::nanf(""), 7}};
    for (const Case& c : cases)
        EXPECT_EQ(Capture::strategyForChoice(c.choice), c.strategy) << "choice " << c.choice;
}

TEST(NormalizeByPeak, DividesByTheLargestMagnitudeOrGivesNothingForSilence)
{
    struct Case
    {
        std::vector<double> input;
        std::vector<double> expected;
    };
    // Empty input and all-zero input (including -0.0) have no peak and give an empty vector. NaN
    // is skipped when searching for the peak but still divided, so it stays NaN. All-NaN input has
    // no peak at all.
    const Case cases[] = {
        {{}, {}},
        {{0.0, 0.0, -0.0}, {}},
        {{0.5, -2.0, 1.0}, {0.25, -1.0, 0.5}},
        {{kNaN, 2.0, -1.0}, {kNaN, 1.0, -0.5}}, // NaN never becomes the peak and stays NaN
        {{kNaN, kNaN}, {}},
        {{-4.0}, {-1.0}},
    };
    for (const Case& c : cases)
    {
        const std::vector<double> result = Capture::normalizeByPeak(c.input);
        ASSERT_EQ(result.size(), c.expected.size());
        EXPECT_EQ(ResultComparison::firstValueDifference(result, c.expected), -1);
    }
}

TEST(ComputeIQR, IsTheDifferenceOfTwoOrderStatisticsWithoutInterpolation)
{
    struct Case
    {
        std::vector<double> values;
        double expected;
    };
    // Every expected value matches sorted[3n/4] - sorted[n/4] with integer division. For n = 2
    // that is sorted[1] - sorted[0]; for n = 9 it is sorted[6] - sorted[2]. A single value or no
    // values gives 0.
    const Case cases[] = {
        {{}, 0.0},
        {{5.0}, 0.0},
        {{3.0, 1.0}, 2.0},                                    // max - min
        {{1.0, 4.0, 2.0}, 3.0},                               // max - min
        {{1.0, 2.0, 3.0, 4.0}, 2.0},                          // sorted[3] - sorted[1]
        {{8.0, 1.0, 7.0, 2.0, 6.0, 3.0, 5.0, 4.0}, 4.0},      // sorted[6] - sorted[2] = 7 - 3
        {{10.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}, 0.0}, // sorted[6] - sorted[2]
        {{-1.0, 1.0, 100.0, -100.0, 0.5}, 2.0},               // sorted[3] - sorted[1] = 1 - (-1)
    };
    for (const Case& c : cases)
    {
        // computeIQR gets a mutable copy because it may reorder the values; comparing sorted
        // copies afterwards checks that the same values remain.
        std::vector<double> values = c.values;
        EXPECT_EQ(Capture::computeIQR(values), c.expected);
        std::vector<double> sortedBefore = c.values;
        std::sort(sortedBefore.begin(), sortedBefore.end());
        std::sort(values.begin(), values.end());
        EXPECT_EQ(values, sortedBefore) << "the values may only be reordered";
    }
}

TEST(DetectSegments, SplitsAtTurnsIgnoringStepsWithinTheThreshold)
{
    using S = Capture::Segment;
    struct Case
    {
        const char* name;
        std::vector<double> x;
        std::uint64_t minLength;
        std::vector<S> expected;
    };
    // Each expected segment is {start, end, rising, minX, maxX}, and neighbouring runs share their
    // turning sample. A step of at most 1e-4 does not end a run. A run shorter than minLength is
    // dropped: with minLength 3, runs 0..1 and 1..2 go and 2..5 stays.
    const Case cases[] = {
        {"up and down", {0, 0.5, 1, 0.5, 0}, 2, {{0, 2, true, 0, 1}, {2, 4, false, 0, 1}}},
        {"constant", {0.3, 0.3, 0.3, 0.3}, 2, {}},
        {"steps within threshold", {0.0, 0.0001, 0.0002, 0.0001, 0.00015}, 2, {}},
        {"too short", {0.5}, 2, {}},
        {"empty", {}, 2, {}},
        {"one step", {0.0, 1.0}, 2, {{0, 1, true, 0, 1}}},
        {"small backward step stays in the run", {0, 0.5, 0.49995, 1.0, 0.5}, 2,
         {{0, 3, true, 0, 1}, {3, 4, false, 0.5, 1}}},
        {"short runs dropped", {0, 1, 0.5, 0.6, 0.7, 0.8}, 3, {{2, 5, true, 0.5, 0.8}}},
        {"NaN steps are ignored and NaN is no extreme", {0, 0.5, kNaN, 1.0, 0.5, 0}, 2,
         {{0, 3, true, 0, 1}, {3, 5, false, 0, 1}}},
        {"leading flat part joins the first run", {0.2, 0.2, 0.2, -0.5}, 2, {{0, 3, false, -0.5, 0.2}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The 1e-4 here is the step threshold that the within-threshold cases depend on.
        const std::vector<S> segments = Capture::detectSegments(c.x, c.minLength, 1e-4);
        ASSERT_EQ(segments.size(), c.expected.size());
        for (std::size_t k = 0; k < segments.size(); ++k)
        {
            EXPECT_EQ(segments[k].start, c.expected[k].start);
            EXPECT_EQ(segments[k].end, c.expected[k].end);
            EXPECT_EQ(segments[k].rising, c.expected[k].rising);
            EXPECT_EQ(segments[k].minX, c.expected[k].minX);
            EXPECT_EQ(segments[k].maxX, c.expected[k].maxX);
        }
    }
}

TEST(CaptureEntry, FailsWhenThereIsNothingToEstimateFrom)
{
    const std::vector<double> signal = CaptureSignals::sine(997.0, 48000.0, 4096);
    struct Case
    {
        const char* name;
        std::vector<double> x;
        std::vector<double> y;
    };
    // Each case gives nothing to estimate from; every strategy must report failure with empty
    // curves and no segments.
    const Case cases[] = {
        {"empty", {}, {}},
        {"silent sidechain", std::vector<double>(4096, 0.0), signal},
        {"silent output", signal, std::vector<double>(4096, 0.0)},
        {"unequal lengths", signal, std::vector<double>(signal.begin(), signal.end() - 1)},
        {"X all NaN", std::vector<double>(4096, kNaN), signal},
    };
    for (const Case& c : cases)
    {
        for (std::uint8_t strategy : {Capture::kStrategyODR, Capture::kStrategyMean, Capture::kStrategyAdaptive})
        {
            SCOPED_TRACE(std::string(c.name) + " strategy " + std::to_string(strategy));
            const Capture::CaptureResult result = Capture::capture(c.x, c.y, strategy, 50);
            EXPECT_FALSE(result.success);
            EXPECT_TRUE(result.rawBins.empty());
            EXPECT_TRUE(result.smoothedBins.empty());
            EXPECT_EQ(result.segmentCount, 0);
        }
    }
}

TEST(CaptureEntry, NonFiniteSamplesStillGiveAFiniteCurve)
{
    const std::vector<double> x = CaptureSignals::sine(997.0, 48000.0, 4096);
    std::vector<double> y(x.size());
    for (std::size_t k = 0; k < x.size(); ++k)
        y[k] = std::tanh(2.0 * x[k]);

    struct Case
    {
        const char* name;
        std::vector<double> x;
        std::vector<double> y;
    };
    // Two NaNs or one infinite sample in either signal; every strategy must still succeed and keep
    // both of its curves finite.
    std::vector<Case> cases;
    {
        Case c{"NaN in X", x, y};
        c.x[100] = c.x[2000] = kNaN;
        cases.push_back(c);
    }
    {
        Case c{"NaN in Y", x, y};
        c.y[17] = c.y[3000] = kNaN;
        cases.push_back(c);
    }
    {
        Case c{"infinite X sample", x, y};
        c.x[50] = kInf;
        cases.push_back(c);
    }
    {
        Case c{"infinite Y sample", x, y};
        c.y[50] = -kInf;
        cases.push_back(c);
    }
    for (const Case& c : cases)
    {
        for (std::uint8_t strategy : {Capture::kStrategyODR, Capture::kStrategyMean, Capture::kStrategyAdaptive})
        {
            SCOPED_TRACE(std::string(c.name) + " strategy " + std::to_string(strategy));
            const Capture::CaptureResult result = Capture::capture(c.x, c.y, strategy, 50);
            ASSERT_TRUE(result.success);
            EXPECT_TRUE(ResultComparison::isFiniteCurve(result.rawBins));
            EXPECT_TRUE(ResultComparison::isFiniteCurve(result.smoothedBins));
        }
    }
}

TEST(CaptureEntry, RunsTheAlgorithmOfTheStrategyCodeOnTheNormalisedPairs)
{
    // A peak of 0.8 and an output gain of 0.5 make normalisation change both signals, so a capture
    // that skipped it would not match.
    CaptureSignals::Capture c =
        CaptureSignals::throughDevice(CaptureSignals::sine(997.0, 48000.0, 3000, 0.8), [](double v) { return 0.5 * std::tanh(2.0 * v); });
    const std::vector<double> xN = Capture::normalizeByPeak(c.x);
    const std::vector<double> yN = Capture::normalizeByPeak(c.y);
    std::vector<Capture::Point2D> points;
    for (std::size_t k = 0; k < xN.size(); ++k)
        points.push_back({xN[k], yN[k]});

    const Capture::CaptureResult odr = Capture::captureODR(points, xN, yN, 30);
    const Capture::CaptureResult mean = Capture::captureSegmentMean(points, xN, yN, 30);
    // Code 7 runs ODR and code 0 runs segment mean. Code 3 is in neither role and still falls
    // through to segment mean.
    ResultComparison::expectSameResult(Capture::capture(c.x, c.y, 7, 30), odr, "code 7");
    ResultComparison::expectSameResult(Capture::capture(c.x, c.y, 0, 30), mean, "code 0");
    ResultComparison::expectSameResult(Capture::capture(c.x, c.y, 3, 30), mean, "any other code");

    // ODR reports no segments. Three thousand samples of 997 Hz are about 62 periods, each with a
    // rising and a falling run, so segment mean finds well over 100. It also returns every
    // normalised pair unchanged as its points.
    EXPECT_EQ(odr.segmentCount, 0);
    EXPECT_GT(mean.segmentCount, 100);
    EXPECT_EQ(mean.points.size(), c.x.size());
    EXPECT_EQ(mean.points[5].x, xN[5]);
    EXPECT_EQ(mean.points[5].y, yN[5]);
}
} // namespace
