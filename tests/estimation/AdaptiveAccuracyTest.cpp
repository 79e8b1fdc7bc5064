#include "CaptureSignals.h"

#include "estimation/TransferFunctionCaptureService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// The adaptive algorithm against the true curves of known devices, through the whole worker job, with the other two
// algorithms' errors on the same captures printed beside it (one table row per case).
namespace
{
using Capture = Service::TransferFunctionCaptureService;

// A corner of a device: where the slope jumps, on which side the curve runs flat or less steep, and which way the
// flat side's output would move if a fit overshot the corner.
struct Corner
{
    double input;
    int flatSide;      // -1: inputs below the corner, +1: above
    int overshootSign; // +1: overshoot raises the output, -1: lowers it
};

struct Device
{
    const char* name;
    double (*curve)(double);
    std::vector<Corner> corners; // empty for a smooth device
};

const Device& device(int index)
{
    static const Device kDevices[] = {
        {"tanh", [](double v) { return std::tanh(2.5 * v); }, {}},
        {"hard clip", [](double v) { return std::clamp(2.0 * v, -1.0, 1.0); }, {{-0.5, -1, -1}, {0.5, +1, +1}}},
        // A series diode that conducts above 0.6, with a gain that brings its output to full scale: zero below 0.6,
        // rising with slope 2.5 above.
        {"diode", [](double v) { return 2.5 * std::max(0.0, v - 0.6); }, {{0.6, -1, -1}}},
    };
    return kDevices[index];
}

// The other two algorithms are only printed beside the adaptive one, never checked here (their own accuracy tests do
// that); under a sanitizer they would take most of a minute, so the table there has the adaptive column alone.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// On clean captures the default smoothing alone dips 2.2e-4 below the flat side of the diode's corner (slope 2.5).
constexpr double kSmoothingDip = 2.5e-4;

enum class Source
{
    Sine,
    Triangle
};

struct Case
{
    Source source;
    int device;
    std::size_t length;
    double noise; // deviation of the noise added to the device's output
};

std::string caseName(const Case& c)
{
    char text[96];
    std::snprintf(text, sizeof text, "%-8s %-9s %3zuk noise %-6g", c.source == Source::Sine ? "sine" : "triangle",
                  device(c.device).name, c.length / 1024, c.noise);
    return text;
}

struct Score
{
    double worst = 0.0;        // largest |curve - true curve| over the grid
    double overshoot = 0.0;    // largest step of the curve past a corner's flat level, 0 when none
    double bandCoverage = 0.0; // share of covered grid points whose true value lies inside the band
};

Score score(const Capture::CaptureResult& result, const Device& d, const std::vector<double>& truth)
{
    Score s;
    std::size_t inside = 0;
    std::size_t banded = 0;
    for (int i = 0; i < Capture::kBinCount; ++i)
    {
        const auto k = static_cast<std::size_t>(i);
        const double error = result.smoothedBins[k] - truth[k];
        s.worst = std::max(s.worst, std::fabs(error));
        for (const Corner& corner : d.corners)
        {
            const double distance = (Capture::binCentre(i) - corner.input) * corner.flatSide;
            if (distance >= 0.0 && distance <= 0.12)
                s.overshoot = std::max(s.overshoot, error * corner.overshootSign);
        }
        if (k < result.band.size() && !std::isnan(result.band[k]))
        {
            ++banded;
            if (std::fabs(error) <= result.band[k])
                ++inside;
        }
    }
    s.bandCoverage = banded > 0 ? static_cast<double>(inside) / static_cast<double>(banded) : 0.0;
    return s;
}

class AdaptiveAccuracy : public ::testing::TestWithParam<Case>
{
};

TEST_P(AdaptiveAccuracy, FollowsTheDeviceCloselyAtCornersAndItsBandHoldsTheTrueCurve)
{
    const Case& c = GetParam();
    const Device& d = device(c.device);
    SCOPED_TRACE(caseName(c));
    const std::vector<double> x = c.source == Source::Sine ? CaptureSignals::sine(997.0, 48000.0, c.length)
                                                           : CaptureSignals::triangle(97.31, c.length);
    CaptureSignals::Capture capture = CaptureSignals::throughDevice(x, d.curve);
    if (c.noise > 0.0)
        CaptureSignals::addNoise(capture.y, c.noise, 11);

    // The true curve on the grid in normalised input, scaled to a peak magnitude of 1 as the job scales its result.
    double peakX = 0.0;
    for (double v : capture.x)
        peakX = std::max(peakX, std::fabs(v));
    std::vector<double> truth(Capture::kBinCount);
    double peak = 0.0;
    for (int i = 0; i < Capture::kBinCount; ++i)
    {
        truth[static_cast<std::size_t>(i)] = d.curve(Capture::binCentre(i) * peakX);
        peak = std::max(peak, std::fabs(truth[static_cast<std::size_t>(i)]));
    }
    for (double& v : truth)
        v /= peak;

    const Capture::CaptureResult adaptive = Capture::capture(capture.x, capture.y, Capture::kStrategyAdaptive, 50);
    ASSERT_TRUE(adaptive.success);
    ASSERT_EQ(adaptive.band.size(), static_cast<std::size_t>(Capture::kBinCount));
    const Score a = score(adaptive, d, truth);
    std::string others = "  (ODR and Mean not run under sanitizers)";
    if (!kSanitized)
    {
        const Score odr = score(Capture::capture(capture.x, capture.y, Capture::kStrategyODR, 50), d, truth);
        const Score mean = score(Capture::capture(capture.x, capture.y, Capture::kStrategyMean, 50), d, truth);
        char text[64];
        std::snprintf(text, sizeof text, "  ODR %.1e  Mean %.1e", odr.worst, mean.worst);
        others = text;
    }
    std::printf("[ accuracy ] %s  Adaptive %.1e (overshoot %.1e, band holds %5.1f %%)%s\n", caseName(c).c_str(),
                a.worst, a.overshoot, 100.0 * a.bandCoverage, others.c_str());

    const bool corners = !d.corners.empty();
    const double tolerance = c.noise < 5e-3 ? (corners ? 3e-3 : 5e-4) : (corners ? 8e-3 : 2e-3);
    EXPECT_LE(a.worst, tolerance);
    if (corners)
    {
        EXPECT_LE(a.overshoot, c.noise + kSmoothingDip) << "the curve steps past the corner by more than the noise";
    }
    if (c.noise > 0.0)
    {
        EXPECT_GE(a.bandCoverage, 0.9);
    }
}

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (Source source : {Source::Sine, Source::Triangle})
        for (int d = 0; d < 3; ++d)
            for (std::size_t length : {std::size_t { 16384 }, std::size_t { 65536 }})
                for (double noise : {0.0, 1e-3, 1e-2})
                    all.push_back({source, d, length, noise});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Devices, AdaptiveAccuracy, ::testing::ValuesIn(cases()));

// Curves that jump: the fit and its smoothing must not reach across the jump, so that beside it the curve is as right
// as on any smooth stretch.
struct JumpCase
{
    const char* name;
    double (*curve)(double);
    std::vector<double> jumps; // inputs where the curve jumps
    Source source;
    double noise;
};

void PrintTo(const JumpCase& c, std::ostream* os) { *os << c.name; }

class AdaptiveJump : public ::testing::TestWithParam<JumpCase>
{
};

TEST_P(AdaptiveJump, KeepsTheJumpSharp)
{
    const JumpCase& c = GetParam();
    const std::vector<double> x = c.source == Source::Sine ? CaptureSignals::sine(997.0, 48000.0, 65536)
                                                           : CaptureSignals::triangle(97.31, 65536);
    CaptureSignals::Capture capture = CaptureSignals::throughDevice(x, c.curve);
    if (c.noise > 0.0)
        CaptureSignals::addNoise(capture.y, c.noise, 12);
    double peakX = 0.0;
    for (double v : capture.x)
        peakX = std::max(peakX, std::fabs(v));
    std::vector<double> truth(Capture::kBinCount);
    double peak = 0.0;
    for (int i = 0; i < Capture::kBinCount; ++i)
    {
        truth[static_cast<std::size_t>(i)] = c.curve(Capture::binCentre(i) * peakX);
        peak = std::max(peak, std::fabs(truth[static_cast<std::size_t>(i)]));
    }

    const auto result = Capture::capture(capture.x, capture.y, Capture::kStrategyAdaptive, 50);
    ASSERT_TRUE(result.success);
    const double step = 2.0 / (Capture::kBinCount - 1);
    double worst = 0.0, worstAt = 0.0;
    for (int i = 0; i < Capture::kBinCount; ++i)
    {
        const double input = Capture::binCentre(i) * peakX;
        if (std::any_of(c.jumps.begin(), c.jumps.end(), [&](double j) { return std::fabs(input - j) <= 2.0 * step; }))
            continue;
        const double error = std::fabs(result.smoothedBins[static_cast<std::size_t>(i)] - truth[static_cast<std::size_t>(i)] / peak);
        if (error > worst)
        {
            worst = error;
            worstAt = input;
        }
    }
    std::printf("[ accuracy ] %-28s Adaptive %.1e at input %.4f\n", c.name, worst, worstAt);
    EXPECT_LE(worst, 5e-3) << "at input " << worstAt;
}

double crossover(double v) { return (v < 0.0 ? -0.055 : 0.055) + 0.945 * v; } // jumps by 11 % of its peak at 0
double wrapper(double v)                                                          // 2.5 v wrapped into -1..+1
{
    const double u = 2.5 * v;
    return u - 2.0 * std::round(u / 2.0);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, AdaptiveJump,
    ::testing::Values(JumpCase { "crossover, sine", crossover, { 0.0 }, Source::Sine, 0.0 },
                      JumpCase { "crossover, triangle", crossover, { 0.0 }, Source::Triangle, 0.0 },
                      JumpCase { "crossover, sine, noise 1e-3", crossover, { 0.0 }, Source::Sine, 1e-3 },
                      JumpCase { "wave-wrapper, sine", wrapper, { -0.4, 0.4 }, Source::Sine, 0.0 },
                      JumpCase { "wave-wrapper, triangle", wrapper, { -0.4, 0.4 }, Source::Triangle, 0.0 }));
} // namespace
