/*
 * Runs synthetic captures through the capture strategies and checks their bins. Each test builds a
 * capture with CaptureSignals, usually scales X and Y separately by their peaks, pairs them sample
 * by sample into points, and passes points and sequences together to captureOdr, captureODR,
 * captureLegacy or captureSegmentMean. The checks cover reproducing a linear device, stability
 * against rounding-level input changes, gaps filled from neighbours, falling back to the binned
 * mean when no window holds two samples, and identical results for any thread count.
 */
#include "CaptureSignals.h"
#include "ReferenceCapture.h"
#include "ResultComparison.h"

#include "estimation/CaptureInternals.h"
#include "estimation/TransferFunctionCaptureService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using Capture = Service::TransferFunctionCaptureService;
// Marks samples that have no input value.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The peak-normalised sequences plus the points built from them, kept together because the ODR
// entry points take all three.
struct Normalised
{
    std::vector<double> x;
    std::vector<double> y;
    std::vector<Capture::Point2D> points;
};

// X and Y are scaled by their own peaks. Points are read index by index up to X's length, so Y
// must be at least that long.
Normalised normalise(const CaptureSignals::Capture& c)
{
    Normalised n{Capture::normalizeByPeak(c.x), Capture::normalizeByPeak(c.y), {}};
    for (std::size_t k = 0; k < n.x.size(); ++k)
        n.points.push_back({n.x[k], n.y[k]});
    return n;
}

// Largest absolute difference element by element. b is read at every index of a, so it must be at
// least as long as a.
double maxDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    double worst = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::fabs(a[i] - b[i]));
    return worst;
}

TEST(OdrCapture, ALinearDeviceIsReproducedAndSettlesAfterOnePass)
{
    // Y = 0.6·X becomes Y = X once both are scaled by their peaks, so every raw bin should equal
    // its own centre.
    const CaptureSignals::Capture c =
        CaptureSignals::throughDevice(CaptureSignals::sine(997.0, 48000.0, 16384), [](double v) { return 0.6 * v; });
    const Normalised n = normalise(c);
    // Starts at -1 so that a call that never writes the pass count fails the check below.
    int passes = -1;
    const Capture::CaptureResult result = Service::estimation::captureOdr(n.points, n.x, n.y, 1, 2, &passes);
    ASSERT_TRUE(result.success);
    EXPECT_EQ(passes, 1);
    // Checks every seventh bin to cover the whole range cheaply.
    for (int i = 0; i < Capture::kBinCount; i += 7)
        ASSERT_NEAR(result.rawBins[static_cast<std::size_t>(i)], Capture::binCentre(i), 1e-9) << i;
}

// A 1 kHz sine at 48 kHz repeats the same 48 X values, so many windows hold one X value only: their
// determinant is rounding noise and must not be read as a slope.
TEST(OdrCapture, RepeatedXValuesDoNotTurnRoundingNoiseIntoSlopes)
{
    const auto device = [](double v) { return std::tanh(2.0 * v); };
    const CaptureSignals::Capture c = CaptureSignals::throughDevice(CaptureSignals::sine(1000.0, 48000.0, 16384), device);
    // Moves each X by 1e-16, up on every third sample and down on the others: a change at rounding
    // scale that must not change any bin beyond 1e-8.
    CaptureSignals::Capture perturbed = c;
    for (std::size_t k = 0; k < perturbed.x.size(); ++k)
        perturbed.x[k] += (k % 3 == 0 ? 1e-16 : -1e-16);

    const Normalised n = normalise(c);
    const Normalised p = normalise(perturbed);
    int passes = -1;
    // Only the unperturbed run reports its pass count; both runs must still agree bin for bin.
    const Capture::CaptureResult result = Service::estimation::captureOdr(n.points, n.x, n.y, 50, 2, &passes);
    const Capture::CaptureResult moved = Service::estimation::captureOdr(p.points, p.x, p.y, 50, 2);
    ASSERT_TRUE(result.success);
    ASSERT_TRUE(moved.success);
    EXPECT_EQ(passes, 1);
    EXPECT_LT(maxDifference(result.rawBins, moved.rawBins), 1e-8);
    EXPECT_LT(maxDifference(result.smoothedBins, moved.smoothedBins), 1e-8);
}

// One isolated sample (here the peak that sets the normalisation) holds bins whose window contains only
// it; they have no estimate and must be filled from their neighbours like any gap, not left at 0.
TEST(OdrCapture, ALoneSampleDoesNotPullItsBinsToZero)
{
    // The sine's amplitude is 0.5 and the device passes it through unchanged; the one sample at
    // 1.0 then sets both peaks, so normalisation leaves the sine at ±0.5 with a lone point at (1,
    // 1).
    CaptureSignals::Capture c = CaptureSignals::throughDevice(CaptureSignals::sine(997.0, 48000.0, 16384, 0.5),
                                                              [](double v) { return v; });
    c.x[5000] = 1.0;
    c.y[5000] = 1.0;
    const Capture::CaptureResult result = Capture::capture(c.x, c.y, Capture::kStrategyODR, 50);
    ASSERT_TRUE(result.success);
    // The data end at x = 0.5 (y = 0.5); beyond, the curve continues from there up to +1.
    for (int i = 0; i < Capture::kBinCount; ++i)
    {
        const double x = Capture::binCentre(i);
        if (x < 0.5)
            continue;
        // Bins above 0.5 lie between the data's end at 0.5 and the lone point at 1; they must
        // follow the curve upward rather than drop toward 0.
        ASSERT_GT(result.rawBins[static_cast<std::size_t>(i)], 0.45) << "bin " << i;
        ASSERT_GT(result.smoothedBins[static_cast<std::size_t>(i)], 0.8) << "bin " << i;
    }
}

// In each case no window holds two usable samples, so the ODR result must match the legacy binned
// mean exactly.
TEST(OdrCapture, WithoutAnyWindowOfTwoSamplesItIsTheBinnedMean)
{
    struct Case
    {
        const char* name;
        std::vector<double> x;
        std::vector<double> y;
    };
    const Case cases[] = {
        {"one sample", {0.25}, {0.5}},
        {"samples far apart", {-1.0, -0.3, 0.4, 1.0}, {-0.9, -0.2, 0.5, 1.0}},
        {"samples without an input value", {kNaN, kNaN, 0.1}, {0.3, 0.4, 0.6}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Capture::Point2D> points;
        for (std::size_t k = 0; k < c.x.size(); ++k)
            points.push_back({c.x[k], c.y[k]});
        // These short sequences go in unnormalised, directly as X and Y.
        const Capture::CaptureResult odr = Capture::captureODR(points, c.x, c.y, 50);
        ResultComparison::expectSameResult(odr, Service::estimation::captureLegacy(c.x, c.y, 50), c.name);
        EXPECT_TRUE(odr.success);
    }
}

// Empty input still succeeds, with every raw and smoothed bin at 0.
TEST(OdrCapture, NoPointsGiveTheBinnedMeanOfTheSequences)
{
    const Capture::CaptureResult result = Capture::captureODR({}, {}, {}, 50);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.rawBins, std::vector<double>(Capture::kBinCount, 0.0));
    EXPECT_EQ(result.smoothedBins, std::vector<double>(Capture::kBinCount, 0.0));
}

// Legacy capture averages the samples of each bucket and sets no spread and no segments. The "one
// bucket" case shows one filled bucket fixing the value everywhere: the mean of 1, 2 and 6 is 3,
// which appears at bins 0, 9000 and 16383.
TEST(LegacyCapture, AveragesEachLeftAlignedBucket)
{
    struct Case
    {
        const char* name;
        std::vector<double> x;
        std::vector<double> y;
        std::vector<std::pair<int, double>> expectedRaw;
    };
    // 1e-9 above bin 10's centre still falls in bin 10, which shows that bins are left-aligned.
    const double justAboveBin10 = Capture::binCentre(10) + 1e-9;
    const Case cases[] = {
        {"ends", {-1.0, 1.0}, {-0.5, 0.7}, {{0, -0.5}, {16383, 0.7}}},
        {"outside the range clamps", {-3.0, 2.0}, {0.2, 0.4}, {{0, 0.2}, {16383, 0.4}}},
        {"one bucket, mean in sample order", {0.3, 0.3, 0.3}, {1.0, 2.0, 6.0}, {{0, 3.0}, {9000, 3.0}, {16383, 3.0}}},
        {"left-aligned bins", {justAboveBin10, -1.0, 1.0}, {5.0, 1.0, 1.0}, {{10, 5.0}, {0, 1.0}, {16383, 1.0}}},
        {"empty", {}, {}, {{0, 0.0}, {16383, 0.0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Capture::CaptureResult result = Service::estimation::captureLegacy(c.x, c.y, 50);
        ASSERT_TRUE(result.success);
        ASSERT_EQ(result.rawBins.size(), static_cast<std::size_t>(Capture::kBinCount));
        for (const auto& [bin, value] : c.expectedRaw)
            EXPECT_DOUBLE_EQ(result.rawBins[static_cast<std::size_t>(bin)], value) << "bin " << bin;
        EXPECT_EQ(result.spread, std::vector<double>(Capture::kBinCount, 0.0));
        EXPECT_EQ(result.segmentCount, 0);
        EXPECT_EQ(result.points.size(), c.x.size());
    }
}

// With noise seeded at 11, results on 2, 3, 5 and 8 threads must match the single-threaded run bit
// for bit in raw bins, smoothed bins and spread.
TEST(OdrCapture, TheResultIsTheSameBitForBitWhateverTheThreadCount)
{
    CaptureSignals::Capture c = CaptureSignals::throughDevice(CaptureSignals::sine(997.0, 48000.0, 32768),
                                                              [](double v) { return std::tanh(2.5 * v); });
    CaptureSignals::addNoise(c.y, 2e-3, 11);
    const Normalised n = normalise(c);
    const Capture::CaptureResult single = Service::estimation::captureOdr(n.points, n.x, n.y, 50, 1);
    ASSERT_TRUE(single.success);
    for (unsigned threads : {2u, 3u, 5u, 8u})
    {
        const Capture::CaptureResult multi = Service::estimation::captureOdr(n.points, n.x, n.y, 50, threads);
        EXPECT_EQ(ResultComparison::firstBitDifference(multi.rawBins, single.rawBins), -1) << threads;
        EXPECT_EQ(ResultComparison::firstBitDifference(multi.smoothedBins, single.smoothedBins), -1) << threads;
        EXPECT_EQ(ResultComparison::firstBitDifference(multi.spread, single.spread), -1) << threads;
    }
}

// The segment-mean strategy must match the single-threaded run bit for bit in raw bins; its spread
// is compared with firstValueDifference instead.
TEST(SegmentMeanCapture, TheResultIsTheSameBitForBitWhateverTheThreadCount)
{
    CaptureSignals::Capture c = CaptureSignals::throughDevice(CaptureSignals::sine(997.0, 48000.0, 32768),
                                                              [](double v) { return std::tanh(2.5 * v); });
    CaptureSignals::addNoise(c.y, 2e-3, 12);
    const Normalised n = normalise(c);
    const Capture::CaptureResult single = Service::estimation::captureSegmentMean(n.points, n.x, n.y, 50, 1);
    ASSERT_TRUE(single.success);
    for (unsigned threads : {2u, 3u, 8u})
    {
        const Capture::CaptureResult multi = Service::estimation::captureSegmentMean(n.points, n.x, n.y, 50, threads);
        EXPECT_EQ(ResultComparison::firstBitDifference(multi.rawBins, single.rawBins), -1) << threads;
        EXPECT_EQ(ResultComparison::firstValueDifference(multi.spread, single.spread), -1) << threads;
    }
}
} // namespace
