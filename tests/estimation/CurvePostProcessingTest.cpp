/*
 * Tests the capture service's post-processing stages on hand-made curves: gap filling, end
 * extrapolation, the half-step Catmull-Rom resampling and applySmoothing. The tests expect
 * applySmoothing to be a Savitzky-Golay pass, then that resampling, then division by the peak
 * magnitude. An independent least-squares filter built from the normal equations is the oracle for
 * the window width and order that applySmoothing picks from its smoothing value and the curve
 * length.
 */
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
// Missing curve values are NaN throughout, and the expected vectors put NaN wherever a value must
// stay missing.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds a straight line over the bin grid, with bin i holding scale times binCentre(i). With
// scale 1 the tests expect its ends to come out at -1 and 1.
std::vector<double> gridLine(double scale)
{
    std::vector<double> v(Capture::kBinCount);
    for (int i = 0; i < Capture::kBinCount; ++i)
        v[static_cast<std::size_t>(i)] = scale * Capture::binCentre(i);
    return v;
}

TEST(InterpolateMissing, FillsInteriorGapsLinearlyAndLeavesTheEnds)
{
    struct Case
    {
        std::vector<double> input;
        std::vector<double> expected;
    };
    // Only gaps between two known values are filled, and leading or trailing NaN stay. A single
    // known value, or none, leaves the curve unchanged. In the third case the values run from 1 at
    // index 2 to 0 at index 6 in steps of -0.25, giving 0.75, 0.5 and 0.25.
    const Case cases[] = {
        {{kNaN, 1, kNaN, kNaN, 4, kNaN}, {kNaN, 1, 2, 3, 4, kNaN}},
        {{1, kNaN, kNaN, kNaN, 5}, {1, 2, 3, 4, 5}},
        {{0, kNaN, 1, kNaN, kNaN, kNaN, 0}, {0, 0.5, 1, 0.75, 0.5, 0.25, 0}},
        {{kNaN, kNaN, 3, kNaN}, {kNaN, kNaN, 3, kNaN}}, // a single estimate: unchanged
        {{kNaN, kNaN}, {kNaN, kNaN}},
        {{}, {}},
    };
    for (const Case& c : cases)
    {
        // A separate copy is passed so the second check can show the argument was not modified.
        const std::vector<double> input = c.input;
        const std::vector<double> result = Capture::interpolateMissing(input);
        EXPECT_EQ(ResultComparison::firstValueDifference(result, c.expected), -1);
        EXPECT_EQ(ResultComparison::firstValueDifference(input, c.input), -1) << "input modified";
    }
}

TEST(InterpolateMissing, AWideGapIsAStraightLine)
{
    // With only the two end bins known, the whole 16384-bin curve is one gap. Bin i must lie on
    // the line from -1 to 3, at -1 + 4 i / 16383.
    std::vector<double> curve(Capture::kBinCount, kNaN);
    curve[0] = -1.0;
    curve[Capture::kBinCount - 1] = 3.0;
    const std::vector<double> filled = Capture::interpolateMissing(curve);
    for (int i = 0; i < Capture::kBinCount; ++i)
        ASSERT_NEAR(filled[static_cast<std::size_t>(i)], -1.0 + 4.0 * i / 16383.0, 1e-12) << i;
}

TEST(ExtrapolateBoundaries, ContinuesTheEndSlopesWithoutClamping)
{
    struct Case
    {
        std::vector<double> input;
        int first;
        int last;
        std::vector<double> expected;
    };
    // first and last are the outermost known indices, and each side continues the slope of its two
    // end values. In the first case the slope is 1 from 1 to 2, giving -1 and 0 before and 3
    // after. In the third case the values step by 0.1 past 1.0 to 1.2, showing there is no clamp
    // to [-1, 1].
    const Case cases[] = {
        {{kNaN, kNaN, 1, 2, kNaN}, 2, 3, {-1, 0, 1, 2, 3}},
        {{kNaN, 0.5, kNaN}, 1, 1, {0.5, 0.5, 0.5}},             // neighbours missing: slope 0
        {{kNaN, 0.9, 1.0, kNaN, kNaN}, 1, 2, {0.8, 0.9, 1.0, 1.1, 1.2}}, // leaves [-1, 1]
        {{kNaN, 2, kNaN}, -1, -1, {kNaN, 2, kNaN}},             // first = -1: unchanged
        {{}, 0, 0, {}},
    };
    for (const Case& c : cases)
    {
        const std::vector<double> result = Capture::extrapolateBoundaries(c.input, c.first, c.last);
        ASSERT_EQ(result.size(), c.expected.size());
        for (std::size_t i = 0; i < result.size(); ++i)
        {
            // NaN never compares equal, so expected gaps are checked with isnan instead of a
            // tolerance.
            if (std::isnan(c.expected[i]))
                EXPECT_TRUE(std::isnan(result[i])) << i;
            else
                EXPECT_NEAR(result[i], c.expected[i], 1e-15) << i;
        }
    }
}

TEST(ApplyCatmullRom, PlacesTheSplineMidpointAtEachInteriorIndex)
{
    // Curves with fewer than five values pass unchanged. In {0, 0, 1, 0, 0}, index 2 becomes (-0 +
    // 9·0 + 9·1 - 0) / 16 = 0.5625.
    EXPECT_EQ(Capture::applyCatmullRom({}), std::vector<double>{});
    EXPECT_EQ(Capture::applyCatmullRom({1, 5, -2, 7}), (std::vector<double>{1, 5, -2, 7}));
    EXPECT_EQ(Capture::applyCatmullRom({0, 0, 1, 0, 0}), (std::vector<double>{0, 0, 0.5625, 0, 0}));

    // Only indices 2 to n-3 are resampled, each to the Catmull-Rom value halfway between j-1 and
    // j. The two samples at each end pass through as they are.
    const std::vector<double> v = {0.3, -0.7, 1.9, 2.5, -3.1, 0.25, 0.8, -0.4};
    const std::vector<double> out = Capture::applyCatmullRom(v);
    ASSERT_EQ(out.size(), v.size());
    EXPECT_EQ(out[0], v[0]);
    EXPECT_EQ(out[1], v[1]);
    EXPECT_EQ(out[6], v[6]);
    EXPECT_EQ(out[7], v[7]);
    for (std::size_t j = 2; j + 2 < v.size(); ++j)
        EXPECT_NEAR(out[j], (-v[j - 2] + 9.0 * v[j - 1] + 9.0 * v[j] - v[j + 1]) / 16.0, 1e-14) << j;
}

TEST(ApplySmoothing, WithoutAFilterPassIsTheHalfBinMidpointOfALine)
{
    const std::vector<double> line = gridLine(1.0);
    // A smoothing of 2 or less, negatives included, runs no filter. On a line the cubic midpoint
    // reduces to the plain average of neighbours, and the peak is already 1, so scaling changes
    // nothing.
    for (int smoothing : {-5, 0, 1, 2})
    {
        SCOPED_TRACE(smoothing);
        const std::vector<double> out = Capture::applySmoothing(line, smoothing);
        ASSERT_EQ(out.size(), line.size());
        EXPECT_EQ(out[0], -1.0);
        EXPECT_NEAR(out[1], line[1], 1e-15);
        EXPECT_NEAR(out[16382], line[16382], 1e-15);
        EXPECT_EQ(out[16383], 1.0);
        for (std::size_t j = 2; j <= 16381; ++j)
            ASSERT_NEAR(out[j], (line[j - 1] + line[j]) / 2.0, 1e-15) << j;
    }
}

TEST(ApplySmoothing, ZerosStayZerosAndEmptyStaysEmpty)
{
    // An all-zero curve has peak 0, yet the test expects zeros back rather than the NaN a plain
    // division would give.
    EXPECT_TRUE(Capture::applySmoothing({}, 50).empty());
    const std::vector<double> zeros(Capture::kBinCount, 0.0);
    EXPECT_EQ(Capture::applySmoothing(zeros, 50), zeros);
}

TEST(ApplySmoothing, DividesByThePeakEvenWhenItLiesOnAnExtrapolatedEnd)
{
    // Scale 1.2 puts the line's ends at ±1.2, and the output's largest magnitude must then be
    // exactly 1 even though it sits on an end.
    const std::vector<double> line = gridLine(1.2);
    const std::vector<double> out = Capture::applySmoothing(line, 50);
    double peak = 0.0;
    for (double v : out)
        peak = std::max(peak, std::fabs(v));
    EXPECT_EQ(peak, 1.0);
    // The cubic filter keeps a line away from the mirrored ends, so the interior is the half-bin midpoint
    // of the line times one common factor: about 1 / 1.2 (the mirrored ends bend slightly inward).
    const double factor = out[8000] / ((line[7999] + line[8000]) / 2.0);
    EXPECT_NEAR(factor, 1.0 / 1.2, 0.01);
    for (std::size_t j = 100; j < 16300; j += 97)
        EXPECT_NEAR(out[j], factor * (line[j - 1] + line[j]) / 2.0, 1e-12) << j;
}

// An independent Savitzky-Golay filter: the least-squares polynomial through the window, evaluated at its
// centre, from the normal equations solved in long double; ends mirrored without repeating the end sample.
std::vector<double> independentSavitzkyGolay(const std::vector<double>& v, int width, int order)
{
    // half is the window's reach on each side, so width 51 gives 25. m holds the normal matrix of
    // sums of t^(r+c) over the window, plus a right-hand column. Its fixed 4 by 5 size allows
    // orders up to 3.
    const int half = (width - 1) / 2;
    const int size = order + 1;
    long double m[4][5] = {};
    for (int r = 0; r < size; ++r)
    {
        for (int c = 0; c < size; ++c)
            for (int t = -half; t <= half; ++t)
                m[r][c] += std::pow(static_cast<long double>(t), r + c);
        m[r][size] = r == 0 ? 1.0L : 0.0L; // solve M a = e0: a is the first row of M^-1 (M symmetric)
    }
    // Gauss-Jordan elimination without pivoting clears column j from every other row. This leaves
    // m diagonal, so coefficient q of the solution is m[q][size] / m[q][q].
    for (int j = 0; j < size; ++j)
        for (int r = 0; r < size; ++r)
            if (r != j)
            {
                const long double f = m[r][j] / m[j][j];
                for (int c = 0; c <= size; ++c)
                    m[r][c] -= f * m[j][c];
            }
    std::vector<long double> coefficients(static_cast<std::size_t>(width));
    // The weight of the sample at offset k - half is the sum over q of a_q times that offset to
    // the power q. This is how much that sample contributes to the fit's value at the window
    // centre.
    for (int k = 0; k < width; ++k)
        for (int q = 0; q < size; ++q)
            coefficients[static_cast<std::size_t>(k)] += m[q][size] / m[q][q] * std::pow(static_cast<long double>(k - half), q);

    const long n = static_cast<long>(v.size());
    std::vector<double> out(v.size());
    for (long i = 0; i < n; ++i)
    {
        long double sum = 0.0L;
        for (int k = 0; k < width; ++k)
        {
            // Reflects about the end samples without repeating them: index -1 reads index 1, and
            // index n reads index n-2.
            long j = i - half + k;
            if (j < 0)
                j = -j;
            if (j >= n)
                j = 2 * n - j - 2;
            sum += coefficients[static_cast<std::size_t>(k)] * v[static_cast<std::size_t>(j)];
        }
        out[static_cast<std::size_t>(i)] = static_cast<double>(sum);
    }
    return out;
}

// Divides every value by the largest magnitude. An all-zero vector would give NaN here, so it is
// only given nonzero curves.
std::vector<double> peakNormalised(std::vector<double> v)
{
    double peak = 0.0;
    for (double x : v)
        peak = std::max(peak, std::fabs(x));
    for (double& x : v)
        x /= peak;
    return v;
}

TEST(ApplySmoothing, ChoosesTheWindowAndOrderFromTheSmoothingAndTheCurveLength)
{
    struct Case
    {
        std::size_t n;
        int smoothing;
        int width;
        int order;
    };
    // Each case gives the width and order applySmoothing must pick. An even smoothing value rounds
    // up to odd (4 to 5, 98 to 99). Width is capped at 99 and at the largest odd width not above
    // n: n 50 gives 49, while n 9 allows 9. Width 3 takes order 2 and every other case order 3.
    const Case cases[] = {
        {16384, 50, 51, 3}, {16384, 100, 99, 3}, {16384, 250, 99, 3}, {16384, 3, 3, 2}, {16384, 5, 5, 3},
        {16384, 4, 5, 3},   {16384, 99, 99, 3},  {16384, 98, 99, 3},  {50, 60, 49, 3},  {50, 100, 49, 3},
        {40, 41, 39, 3},    {4, 3, 3, 2},        {6, 7, 5, 3},        {9, 8, 9, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("n " + std::to_string(c.n) + " smoothing " + std::to_string(c.smoothing));
        std::vector<double> v(c.n);
        // An irregular but deterministic curve, so every filter weight affects the result.
        for (std::size_t i = 0; i < c.n; ++i)
            v[i] = std::sin(0.37 * static_cast<double>(i)) + 0.3 * std::cos(1.9 * static_cast<double>(i * i % 7));
        const std::vector<double> expected =
            peakNormalised(Capture::applyCatmullRom(independentSavitzkyGolay(v, c.width, c.order)));
        const std::vector<double> actual = Capture::applySmoothing(v, c.smoothing);
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < c.n; ++i)
            ASSERT_NEAR(actual[i], expected[i], 1e-11) << i;
    }
}

TEST(ApplySmoothing, ShortCurvesWithoutAWindowAreOnlyResampledAndScaled)
{
    // Two samples are too few for the smallest window, so only the peak division applies. With a
    // peak of 0.5, {0.5, -0.25} becomes {1, -0.5}.
    const std::vector<double> two = {0.5, -0.25};
    EXPECT_EQ(Capture::applySmoothing(two, 5), (std::vector<double>{1.0, -0.5}));
    const std::vector<double> one = {-0.2};
    EXPECT_EQ(Capture::applySmoothing(one, 100), (std::vector<double>{-1.0}));
}

TEST(ApplySmoothing, TheFivePointCubicHasTheClassicCoefficients)
{
    // An impulse in the middle of a long zero curve: the filter output around it is the coefficient set.
    std::vector<double> impulse(64, 0.0);
    // 35 is the five-point cubic's normaliser, so the impulse response around index 32 reads the
    // whole-number coefficients directly.
    impulse[32] = 35.0;
    const std::vector<double> filtered = independentSavitzkyGolay(impulse, 5, 3);
    const double expected[] = {-3, 12, 17, 12, -3};
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(filtered[static_cast<std::size_t>(30 + k)], expected[k], 1e-12);
    // The service's filter agrees with it on the impulse (after its resampling and scaling).
    const std::vector<double> actual = Capture::applySmoothing(impulse, 5);
    const std::vector<double> reference = peakNormalised(Capture::applyCatmullRom(filtered));
    for (std::size_t i = 0; i < impulse.size(); ++i)
        EXPECT_NEAR(actual[i], reference[i], 1e-13) << i;
}
} // namespace
