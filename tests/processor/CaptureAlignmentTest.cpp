/*
 * Tests alignCapture, which takes the newest `length` samples of X and Y, shifts each by its
 * latency and returns two equally long vectors of paired samples, together with the Catmull-Rom
 * fractional delay it relies on. Ramp inputs make every output value reveal its source index, so
 * exact equality pins down the offsets. Smooth sine inputs let fractional latencies be checked
 * against both the spline and the true signal.
 */
#include "processor/CaptureAlignment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace
{
// The snapshot holds 131072 samples, the largest capture length tested, so one case aligns the
// entire buffer.
constexpr int kSnapshot = 131072;

// X and Y are ramps with distinct offsets, so every value tells the index it came from.
struct Snapshot
{
    std::vector<double> x = std::vector<double>(kSnapshot);
    std::vector<double> y = std::vector<double>(kSnapshot);
    Snapshot()
    {
        for (int i = 0; i < kSnapshot; ++i)
        {
            x[static_cast<size_t>(i)] = i;
            y[static_cast<size_t>(i)] = 1.0e6 + i;
        }
    }
};

// An independent reference spline, used to check the interpolated values to within 1e-12.
double catmullRom(double p0, double p1, double p2, double p3, double f)
{
    // The textbook form of the spline through p1 and p2 at position f, written independently of the code under test.
    return p1 + 0.5 * f * (p2 - p0 + f * (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3 + f * (3.0 * (p1 - p2) + p3 - p0)));
}
} // namespace

TEST(CaptureAlignmentTest, WholeSampleLatencies)
{
    const Snapshot snapshot;
    struct Case
    {
        int length;
        double latencyX, latencyY;
        int expectedSize;
        double firstX, firstY;
    };
    // The newest 16384 samples begin at index 131072 - 16384 = 114688.
    const int start16k = kSnapshot - 16384;
    // With whole latencies the output shrinks by the larger latency. A latency of 10 on X pairs Y
    // at start + 10 with X at start. Equal latencies of 512 keep matching indices, still drop 512
    // pairs, and the first pair is sample 0.
    const Case cases[] = {
        { 16384, 0.0, 0.0, 16384, double(start16k), 1.0e6 + start16k },
        // Y is compared with X from ten samples earlier.
        { 16384, 10.0, 0.0, 16384 - 10, double(start16k), 1.0e6 + start16k + 10 },
        { 16384, 0.0, 10.0, 16384 - 10, double(start16k + 10), 1.0e6 + start16k },
        { 131072, 512.0, 512.0, 131072 - 512, 0.0, 1.0e6 },
    };
    for (const auto& c : cases)
    {
        const auto aligned = alignCapture(snapshot.x, snapshot.y, c.length, c.latencyX, c.latencyY);
        ASSERT_EQ(aligned.x.size(), static_cast<size_t>(c.expectedSize));
        ASSERT_EQ(aligned.y.size(), aligned.x.size());
        EXPECT_EQ(aligned.x.front(), c.firstX);
        EXPECT_EQ(aligned.y.front(), c.firstY);
        // Consecutive pairs must each step by exactly one sample, which rules out gaps and repeats
        // anywhere in the output.
        for (size_t i = 1; i < aligned.x.size(); ++i)
            ASSERT_TRUE(aligned.x[i] == aligned.x[i - 1] + 1.0 && aligned.y[i] == aligned.y[i - 1] + 1.0);
    }
}

TEST(CaptureAlignmentTest, HalfSampleLatencyInterpolatesXAndTrimsBothEnds)
{
    // A smooth X shows the interpolation; X is advanced half a sample so that it pairs with Y one sample later.
    Snapshot snapshot;
    for (int i = 0; i < kSnapshot; ++i)
        snapshot.x[static_cast<size_t>(i)] = std::sin(0.001 * i);

    const auto aligned = alignCapture(snapshot.x, snapshot.y, 16384, 0.5, 0.0);
    const size_t expected = 16384 - 3 - 4; // U = B - E - T, then two values lost at each end
    ASSERT_EQ(aligned.x.size(), expected);
    ASSERT_EQ(aligned.y.size(), expected);

    const int start = kSnapshot - 16384;
    // Spot-checks every 997th pair rather than all of them.
    for (size_t i = 0; i < expected; i += 997)
    {
        // Output pair i comes from source index start + i + 2. X is read at that index plus 0.5
        // and Y at that index plus 1.
        const size_t source = static_cast<size_t>(start) + i + 2;
        const auto& v = snapshot.x;
        EXPECT_NEAR(aligned.x[i], catmullRom(v[source - 1], v[source], v[source + 1], v[source + 2], 0.5), 1e-12);
        EXPECT_NEAR(aligned.x[i], std::sin(0.001 * (static_cast<double>(source) + 0.5)), 1e-9);
        EXPECT_EQ(aligned.y[i], 1.0e6 + static_cast<double>(source) + 1.0);
    }
}

TEST(CaptureAlignmentTest, EqualFractionalLatenciesInterpolateBothSignalsAlike)
{
    Snapshot snapshot;
    for (int i = 0; i < kSnapshot; ++i)
    {
        snapshot.x[static_cast<size_t>(i)] = std::sin(0.002 * i);
        snapshot.y[static_cast<size_t>(i)] = std::tanh(2.0 * std::sin(0.002 * i));
    }
    const auto aligned = alignCapture(snapshot.x, snapshot.y, 32768, 3.25, 3.25);
    // With both latencies at 3.25, X and Y are read at the same fractional point, 0.75 past an
    // integer, starting at start + 2.75.
    ASSERT_EQ(aligned.x.size(), static_cast<size_t>(32768 - 4 - 2 - 4));
    const int start = kSnapshot - 32768;
    for (size_t i = 0; i < aligned.x.size(); i += 1009)
    {
        const double position = start + static_cast<double>(i) + 2.0 + 0.75;
        EXPECT_NEAR(aligned.x[i], std::sin(0.002 * position), 1e-9);
        EXPECT_NEAR(aligned.y[i], std::tanh(2.0 * std::sin(0.002 * position)), 1e-8);
    }
}

TEST(CaptureAlignmentTest, WindowTooShortForTheLatencyGivesNothing)
{
    const std::vector<double> shortSnapshot(8, 1.0);
    // Eight samples cannot cover a latency of 8, and an empty snapshot covers nothing; both give
    // no pairs.
    EXPECT_TRUE(alignCapture(shortSnapshot, shortSnapshot, 16384, 8.0, 0.0).x.empty());
    EXPECT_TRUE(alignCapture({}, {}, 16384, 0.0, 0.0).x.empty());
}

TEST(CaptureAlignmentTest, FractionalDelayKeepsEndsAndShortSequences)
{
    std::vector<double> values { 1.0, 4.0, 9.0, 16.0, 25.0, 36.0, 49.0 };
    const auto original = values;
    // Index i is interpolated from i-1 through i+2, so the first two and last two values are kept
    // unchanged.
    applyFractionalDelayInPlace(values, 0.5);
    EXPECT_EQ(values[0], original[0]);
    EXPECT_EQ(values[1], original[1]);
    EXPECT_EQ(values[5], original[5]);
    EXPECT_EQ(values[6], original[6]);
    for (size_t i = 2; i < 5; ++i)
        EXPECT_NEAR(values[i], catmullRom(original[i - 1], original[i], original[i + 1], original[i + 2], 0.5), 1e-12);

    // With four values every index is one of the kept ends, so the whole sequence is left as it
    // was.
    std::vector<double> four { 1.0, 2.0, 3.0, 5.0 };
    applyFractionalDelayInPlace(four, 0.3);
    EXPECT_EQ(four, (std::vector<double> { 1.0, 2.0, 3.0, 5.0 }));
}
