#include "CaptureSignals.h"

#include "estimation/CaptureDiagnostics.h"
#include "estimation/CaptureLimits.h"
#include "estimation/TransferFunctionCaptureService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using Service::CaptureDiagnosis;
using Service::CaptureDiagnostics;
using namespace CaptureSignals;

constexpr std::size_t kLength = 32768;
const double kPi = std::acos(-1.0);

// Clips just below full scale: an output held at exactly full scale reads as a clipped recording.
double clipper(double x) { return std::clamp(1.5 * x, -0.99, 0.99); }

double peakOf(const std::vector<double>& values)
{
    double peak = 0.0;
    for (const double v : values)
        peak = std::max(peak, std::fabs(v));
    return peak;
}

// The device's curve on the grid, on the scale the estimation fits: the output divided by the capture's Y peak
// (by default the curve's own peak, as for a noiseless full-scale capture).
std::vector<double> gridCurve(const Curve& f, double outputPeak = 0.0)
{
    std::vector<double> curve(Service::kCurveGridSize);
    for (int i = 0; i < Service::kCurveGridSize; ++i)
        curve[static_cast<std::size_t>(i)] = f(i * 2.0 / Service::kCurveGridLastIndex - 1.0);
    const double peak = outputPeak > 0.0 ? outputPeak : peakOf(curve);
    for (double& v : curve)
        v /= peak;
    return curve;
}

// Mechanical play of half-width 0.1 in front of the clipper: the output holds still until the input has moved
// across the play, so rising and falling input take paths 0.2 apart.
Capture throughBacklash(const std::vector<double>& x, double halfWidth)
{
    Capture c { x, std::vector<double>(x.size()) };
    double position = 0.0;
    for (std::size_t k = 0; k < x.size(); ++k)
    {
        position = std::clamp(position, x[k] - halfWidth, x[k] + halfWidth);
        c.y[k] = clipper(position);
    }
    return c;
}

bool mentions(const std::vector<std::string>& verdicts, const std::string& text)
{
    return std::any_of(verdicts.begin(), verdicts.end(),
                       [&](const std::string& v) { return v.find(text) != std::string::npos; });
}

TEST(CaptureDiagnostics, MemoryIsDetectedBehindBacklashOnly)
{
    const auto x = sine(997.0, 48000.0, kLength);
    const auto plain = throughDevice(x, clipper);
    const auto backlash = throughBacklash(x, 0.1);

    const auto memoryless = CaptureDiagnostics::analyse(plain.x, plain.y, gridCurve(clipper));
    EXPECT_LT(memoryless.memory.gap, 0.002);
    EXPECT_FALSE(memoryless.memory.detected);
    EXPECT_FALSE(mentions(memoryless.verdicts, "memory"));

    const auto withMemory = CaptureDiagnostics::analyse(backlash.x, backlash.y, gridCurve(clipper));
    // 0.2 of input play at slope 1.5 is 0.3 of output; the output spans 2.
    EXPECT_NEAR(withMemory.memory.gap, 0.15, 0.01);
    EXPECT_TRUE(withMemory.memory.detected);
    EXPECT_TRUE(mentions(withMemory.verdicts, "The rising and falling curves differ by 15 % of the output range"));
    EXPECT_EQ(withMemory.verdicts.size(), 1u); // the residual it causes is not reported as noise

    // The two branches: where the falling path lies above the rising one, by the play times the slope.
    const int centre = CaptureDiagnostics::kMemoryBins / 2;
    EXPECT_NEAR(withMemory.memory.falling[centre] - withMemory.memory.rising[centre], 0.3, 0.02);
}

TEST(CaptureDiagnostics, CoverageVerdictOnlyForTheOffsetSine)
{
    const auto symmetric = sine(997.0, 48000.0, kLength);
    // A DC offset of 0.35 under a 0.65 sine reaches -0.3 .. +1.0; at half scale, so the peak is also measured.
    auto offset = sine(997.0, 48000.0, kLength, 0.65);
    for (double& v : offset)
        v = 0.5 * (0.35 + v);

    const auto full = CaptureDiagnostics::coverage(symmetric, 1.0);
    EXPECT_NEAR(full.inputPeakDbfs, 0.0, 1e-9);
    EXPECT_NEAR(full.negative, 1.0, 1e-6);
    EXPECT_NEAR(full.positive, 1.0, 1e-6);

    const auto analysed = CaptureDiagnostics::analyse(offset, throughDevice(offset, clipper).y, gridCurve(clipper));
    EXPECT_NEAR(analysed.coverage.inputPeakDbfs, 20.0 * std::log10(0.5), 1e-3);
    EXPECT_NEAR(analysed.coverage.negative, 0.3, 1e-3);
    EXPECT_NEAR(analysed.coverage.positive, 1.0, 1e-12);
    EXPECT_TRUE(mentions(analysed.verdicts, "The negative side reached only 30 % of the peak: that part of the curve "
                                            "is extrapolated."));
    EXPECT_FALSE(mentions(analysed.verdicts, "positive side"));

    const auto sound = CaptureDiagnostics::analyse(symmetric, throughDevice(symmetric, clipper).y, gridCurve(clipper));
    EXPECT_TRUE(sound.verdicts.empty()) << sound.verdicts.front();
}

TEST(CaptureDiagnostics, ToneThatDividesTheSampleRateLeavesGapsBetweenLevels)
{
    struct Case
    {
        double frequency;
        int levels;      // 0: many
        double gap;      // largest gap between neighbouring levels
        int period;      // samples after which the tone repeats, 0 when it does not within the capture
        bool verdict;
    };
    const Case cases[] = {
        { 1000.0, 25, std::sin(kPi / 24.0), 48, true }, // widest step next to zero crossing
        { 3000.0, 9, std::sin(kPi / 8.0), 16, true },
        { 997.0, 0, 0.00013, 0, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.frequency);
        const auto x = sine(c.frequency, 48000.0, 131072);
        const auto d = CaptureDiagnostics::analyse(x, throughDevice(x, [](double v) { return std::tanh(3.0 * v); }).y,
                                                   gridCurve([](double v) { return std::tanh(3.0 * v); }));
        if (c.levels > 0)
            EXPECT_EQ(d.coverage.distinctLevels, c.levels);
        else
            EXPECT_GT(d.coverage.distinctLevels, 5000);
        EXPECT_NEAR(d.coverage.largestGap, c.gap, c.verdict ? 1e-6 : 2e-5);
        EXPECT_EQ(d.coverage.repeatPeriod, c.period);
        EXPECT_EQ(mentions(d.verdicts, "input levels were measured"), c.verdict);
        if (c.verdict)
        {
            EXPECT_TRUE(mentions(d.verdicts, "Only " + std::to_string(c.levels)
                                                 + " input levels were measured: the test tone repeats every "
                                                 + std::to_string(c.period)
                                                 + " samples. Use a tone that does not divide the sample rate, such as "
                                                   "997 Hz, or a slow sweep."));
        }
    }
    const auto d997 = CaptureDiagnostics::coverage(sine(997.0, 48000.0, 131072), 1.0);
    EXPECT_GT(d997.binsFilled, 0.5);
}

TEST(CaptureDiagnostics, ResidualOfACleanAndANoisyCapture)
{
    const auto curve = [](double v) { return std::tanh(3.0 * v); };
    const auto x = sine(997.0, 48000.0, kLength);
    const auto clean = throughDevice(x, curve);
    auto noisy = clean;
    double power = 0.0;
    for (const double v : clean.y)
        power += v * v;
    addNoise(noisy.y, 0.01 * std::sqrt(power / static_cast<double>(clean.y.size())), 40);

    const auto cleanResult = CaptureDiagnostics::analyse(clean.x, clean.y, gridCurve(curve));
    const auto noisyResult = CaptureDiagnostics::analyse(noisy.x, noisy.y, gridCurve(curve, peakOf(noisy.y)));
    EXPECT_GT(cleanResult.residual.snrDb, 100.0);
    EXPECT_NEAR(noisyResult.residual.snrDb, 40.0, 0.5);
    EXPECT_LT(noisyResult.memory.gap, 0.005); // noise alone is no memory

    auto buried = clean;
    addNoise(buried.y, 0.1 * std::sqrt(power / static_cast<double>(clean.y.size())), 20);
    const auto buriedResult = CaptureDiagnostics::analyse(buried.x, buried.y, gridCurve(curve, peakOf(buried.y)));
    EXPECT_NEAR(buriedResult.residual.snrDb, 20.0, 0.5);
    EXPECT_TRUE(mentions(buriedResult.verdicts, "dB below the signal: noise dominates"));
    EXPECT_FALSE(buriedResult.memory.detected);
}

TEST(CaptureDiagnostics, HarmonicsOfClosedFormCurves)
{
    // x + 0.1x^2 on sin: 0.05 of second harmonic. x - x^3/3: 3/4 of fundamental and 1/12 of third.
    const auto quadratic = CaptureDiagnostics::harmonics(gridCurve([](double v) { return v + 0.1 * v * v; }));
    EXPECT_NEAR(quadratic.levelsDb[0], 20.0 * std::log10(0.05), 0.01);
    EXPECT_NEAR(quadratic.thdPercent, 5.0, 0.01);
    for (std::size_t h = 1; h < quadratic.levelsDb.size(); ++h)
        EXPECT_LT(quadratic.levelsDb[h], -120.0) << "H" << h + 2;

    const auto cubic = CaptureDiagnostics::harmonics(gridCurve([](double v) { return v - v * v * v / 3.0; }));
    EXPECT_NEAR(cubic.levelsDb[1], 20.0 * std::log10(1.0 / 9.0), 0.01);
    EXPECT_NEAR(cubic.thdPercent, 100.0 / 9.0, 0.01);
    EXPECT_LT(cubic.levelsDb[0], -120.0);
    for (std::size_t h = 2; h < cubic.levelsDb.size(); ++h)
        EXPECT_LT(cubic.levelsDb[h], -120.0) << "H" << h + 2;

    const auto identity = CaptureDiagnostics::harmonics(gridCurve([](double v) { return v; }));
    for (const double level : identity.levelsDb)
        EXPECT_LT(level, -120.0);
    EXPECT_LT(identity.thdPercent, 1e-4);
}

TEST(CaptureDiagnostics, LatencyVerdictWhenTheAlignmentIsOffByMoreThanHalfASample)
{
    struct Case
    {
        Service::LatencyCheckInput input;
        bool differs;
    };
    const Case cases[] = {
        { { true, 2.5, 0.0, false, false, 0.0, 0.0, 0.0 }, true },
        { { true, 2.5, 0.0, false, false, 0.0, 2.5, 0.0 }, false },
        { { true, 2.5, 0.0, false, false, 0.0, 2.1, 0.0 }, false },
        { { true, 2.5, 0.0, false, false, 0.0, 1.9, 0.0 }, true },
        { { true, 0.0, 7.5, true, false, 0.0, 0.0, 7.5 }, false },
        { { true, 0.0, 7.5, false, false, 0.0, 7.5, 0.0 }, true },
        { { true, 2.5, 0.0, false, true, 48.0, 50.5, 0.0 }, false }, // one period later fits a periodic tone
        { { true, 2.5, 0.0, false, true, 48.0, 26.5, 0.0 }, true },
        { { false, 0.0, 0.0, false, false, 0.0, 3.0, 0.0 }, false },
    };
    const auto x = sine(997.0, 48000.0, 4096);
    const auto y = throughDevice(x, clipper).y;
    for (const auto& c : cases)
    {
        const auto d = CaptureDiagnostics::analyse(x, y, gridCurve(clipper), &c.input);
        EXPECT_EQ(d.latency.differs, c.differs) << c.input.estimatedX << " " << c.input.appliedX;
        EXPECT_EQ(d.latency.estimated, c.input.found);
        EXPECT_EQ(d.latency.inverted, c.input.inverted);
        EXPECT_EQ(d.latency.appliedX, c.input.appliedX);
        EXPECT_EQ(mentions(d.verdicts, "the signals line up at latency"), c.differs);
    }
    const Service::LatencyCheckInput late { true, 2.5, 0.0, false, false, 0.0, 0.0, 0.0 };
    EXPECT_EQ(CaptureDiagnostics::analyse(x, y, gridCurve(clipper), &late).verdicts.front(),
              "The capture was aligned with latency X 0.00 and Y 0.00, but the signals line up at latency X 2.50: "
              "set that latency and measure again.");
}

TEST(CaptureDiagnostics, SilentOrMismatchedCapturesGiveNoFigures)
{
    const std::vector<double> silent(1000, 0.0), tone = sine(997.0, 48000.0, 1000), shorter(999, 0.5);
    const auto curve = gridCurve([](double v) { return v; });
    for (const auto& [x, y] : { std::pair { silent, tone }, std::pair { tone, silent }, std::pair { tone, shorter } })
    {
        const auto d = CaptureDiagnostics::analyse(x, y, curve);
        EXPECT_FALSE(d.success);
        EXPECT_TRUE(d.verdicts.empty());
    }
}
} // namespace

namespace
{
// A wave-wrapper: 2.5 x wrapped into -1..+1, jumps of 2 at x = +-0.4.
double wrapper(double v)
{
    const double u = 2.5 * v;
    return u - 2.0 * std::round(u / 2.0);
}

// A compander in front of tanh(2x), fed a sine whose level rises from -10 dB to 0 dB over the capture: an envelope
// of 5 ms sets a gain that halves the level changes, so the same input gives a different output early and late.
Capture throughCompander(std::size_t count)
{
    auto x = sine(997.0, 48000.0, count);
    for (std::size_t k = 0; k < count; ++k)
        x[k] *= std::pow(10.0, (-10.0 + 10.0 * static_cast<double>(k) / static_cast<double>(count)) / 20.0);
    Capture c { x, std::vector<double>(count) };
    const double coefficient = 1.0 - std::exp(-1.0 / (0.005 * 48000.0));
    double envelope = 2.0 / kPi;
    for (std::size_t k = 0; k < count; ++k)
    {
        envelope += coefficient * (std::fabs(x[k]) - envelope);
        c.y[k] = std::tanh(2.0 * x[k] * std::pow(std::max(envelope, 1e-3) / (2.0 / kPi), -0.5));
    }
    return c;
}

struct CauseCase
{
    const char* name;
    std::function<Capture()> capture;
    Service::ResidualSplit::Cause cause;
    const char* verdict; // a phrase the residual verdict must hold
};

void PrintTo(const CauseCase& c, std::ostream* os) { *os << c.name; }

class ResidualCauseTest : public ::testing::TestWithParam<CauseCase>
{
};
} // namespace

// The residual verdict blames what the capture shows: noise where samples of the same input differ within short
// stretches, change over the capture where they differ only between stretches far apart, the fit where they agree.
TEST_P(ResidualCauseTest, NamesTheCauseOfALowResidual)
{
    const auto& c = GetParam();
    const auto capture = c.capture();
    // The fit the tool writes with Mean, as the residual judges it (the estimation's rawBins).
    const auto fitted = Service::TransferFunctionCaptureService::capture(
        capture.x, capture.y, Service::TransferFunctionCaptureService::kStrategyMean, 50);
    ASSERT_TRUE(fitted.success);
    const auto d = CaptureDiagnostics::analyse(capture.x, capture.y, fitted.rawBins);
    ASSERT_TRUE(d.success);
    EXPECT_LT(d.residual.snrDb, CaptureDiagnostics::kResidualThresholdDb);
    EXPECT_EQ(static_cast<int>(d.residual.split.cause), static_cast<int>(c.cause))
        << "noise " << d.residual.split.noiseDb << " dB, variation " << d.residual.split.variationDb << " dB, bias "
        << d.residual.split.biasDb << " dB, residual " << d.residual.snrDb << " dB";
    EXPECT_TRUE(mentions(d.verdicts, c.verdict)) << (d.verdicts.empty() ? "(no verdict)" : d.verdicts.front());
}

INSTANTIATE_TEST_SUITE_P(
    Devices, ResidualCauseTest,
    ::testing::Values(
        CauseCase { "WaveWrapperThroughMean", [] { return throughDevice(sine(997.0, 48000.0, kLength), wrapper); },
                    Service::ResidualSplit::Cause::Bias, "a fit that cannot follow this curve's steep parts" },
        CauseCase { "CompanderWithoutNoise", [] { return throughCompander(kLength); },
                    Service::ResidualSplit::Cause::Variation, "not from noise" },
        CauseCase { "TanhUnderNoise",
                    [] {
                        auto c = throughDevice(sine(997.0, 48000.0, kLength), [](double v) { return std::tanh(3.0 * v); });
                        addNoise(c.y, 0.1, 41);
                        return c;
                    },
                    Service::ResidualSplit::Cause::Noise, "noise dominates" }),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });
