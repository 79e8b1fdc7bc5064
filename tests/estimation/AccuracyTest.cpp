#include "CaptureSignals.h"

#include "estimation/TransferFunctionCaptureService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

// Captures of known devices through the whole worker job: the finished curve must match the device's
// true curve, peak-normalised as the job normalises, within a tolerance per device and algorithm.
namespace
{
using Capture = Service::TransferFunctionCaptureService;
using Curve = std::function<double(double)>;

struct Device
{
    const char* name;
    Curve rising;
    Curve falling;             // equal to rising for a memoryless device
    std::vector<double> kinks; // inputs where the slope jumps
};

const Device& device(int index)
{
    static const Device kDevices[] = {
        {"tanh", [](double v) { return std::tanh(2.5 * v); }, [](double v) { return std::tanh(2.5 * v); }, {}},
        {"hard clipper", [](double v) { return std::clamp(2.0 * v, -1.0, 1.0); },
         [](double v) { return std::clamp(2.0 * v, -1.0, 1.0); }, {-0.5, 0.5}},
        {"asymmetric clipper", [](double v) { return std::clamp(1.6 * v, -1.0, 0.6); },
         [](double v) { return std::clamp(1.6 * v, -1.0, 0.6); }, {-0.625, 0.375}},
        {"hysteresis", [](double v) { return std::tanh(2.0 * (v - 0.08 * (1.0 - v * v))); },
         [](double v) { return std::tanh(2.0 * (v + 0.08 * (1.0 - v * v))); }, {}},
    };
    return kDevices[index];
}

enum class Signal
{
    Sine,
    Triangle
};

struct Case
{
    int device;
    Signal signal;
    bool noisy;
    std::uint8_t strategy;
    double tolerance;     // largest |curve - true curve| over the covered inputs
    double awayFromKinks; // the same, more than 0.12 from any kink (the kink itself is rounded off)
};

std::string caseName(const Case& c)
{
    std::string name = device(c.device).name;
    name += c.signal == Signal::Sine ? ", 997 Hz sine" : ", triangle sweep";
    name += c.noisy ? ", noise" : ", clean";
    name += c.strategy == Capture::kStrategyODR ? ", ODR" : ", Mean";
    return name;
}

class DeviceAccuracy : public ::testing::TestWithParam<Case>
{
};

TEST_P(DeviceAccuracy, TheFinishedCurveFollowsTheDevice)
{
    const Case& c = GetParam();
    SCOPED_TRACE(caseName(c));
    const Device& d = device(c.device);
    const std::size_t n = 32768;
    const std::vector<double> x = c.signal == Signal::Sine ? CaptureSignals::sine(997.0, 48000.0, n)
                                                           : CaptureSignals::triangle(96.7, n);
    CaptureSignals::Capture capture = CaptureSignals::throughHysteresis(x, d.rising, d.falling);
    if (c.noisy)
        CaptureSignals::addNoise(capture.y, 1e-3, 5);

    const Capture::CaptureResult result = Capture::capture(capture.x, capture.y, c.strategy, 50);
    ASSERT_TRUE(result.success);

    // The true curve on the grid in normalised input (the job divides X by its peak), midway between the
    // branches, scaled to a peak magnitude of 1 as the job scales its result.
    double peakX = 0.0;
    for (double v : capture.x)
        peakX = std::max(peakX, std::fabs(v));
    std::vector<double> truth(Capture::kBinCount);
    double peak = 0.0;
    for (int i = 0; i < Capture::kBinCount; ++i)
    {
        const double input = Capture::binCentre(i) * peakX;
        truth[static_cast<std::size_t>(i)] = 0.5 * (d.rising(input) + d.falling(input));
        peak = std::max(peak, std::fabs(truth[static_cast<std::size_t>(i)]));
    }

    double worst = 0.0;
    double worstAway = 0.0;
    int worstBin = 0;
    for (int i = 0; i < Capture::kBinCount; ++i)
    {
        const double error = std::fabs(result.smoothedBins[static_cast<std::size_t>(i)] - truth[static_cast<std::size_t>(i)] / peak);
        if (error > worst)
        {
            worst = error;
            worstBin = i;
        }
        const bool nearKink = std::any_of(d.kinks.begin(), d.kinks.end(),
                                          [&](double kink) { return std::fabs(Capture::binCentre(i) - kink) <= 0.12; });
        if (!nearKink)
            worstAway = std::max(worstAway, error);
    }
    EXPECT_LE(worst, c.tolerance) << "worst at x = " << Capture::binCentre(worstBin);
    EXPECT_LE(worstAway, c.awayFromKinks);
    RecordProperty("worst_error", std::to_string(worst));
    std::printf("[ accuracy ] %-50s worst %.2e at x = %+.4f, away from kinks %.2e\n", caseName(c).c_str(), worst,
                Capture::binCentre(worstBin), worstAway);
}

std::vector<Case> accuracyCases()
{
    // Largest errors per device, signal and algorithm, with and without noise (standard deviation 1e-3 on
    // the output). The segment mean interpolates linearly between neighbouring samples of each run, so
    // with a sine (up to 0.13 between samples at 48 samples per period) it bends curved parts and cuts
    // corners more than with the denser triangle; the local regression rounds corners over its bandwidth.
    struct Tolerance
    {
        int device;
        Signal signal;
        std::uint8_t strategy;
        double overall;
        double awayFromKinks;
    };
    const Tolerance kTolerances[] = {
        {0, Signal::Sine, Capture::kStrategyODR, 1.5e-3, 1.5e-3},  {0, Signal::Sine, Capture::kStrategyMean, 8e-3, 8e-3},
        {0, Signal::Triangle, Capture::kStrategyODR, 1.5e-3, 1.5e-3}, {0, Signal::Triangle, Capture::kStrategyMean, 1.5e-3, 1.5e-3},
        {1, Signal::Sine, Capture::kStrategyODR, 2e-2, 5e-4},      {1, Signal::Sine, Capture::kStrategyMean, 5e-2, 5e-4},
        {1, Signal::Triangle, Capture::kStrategyODR, 2e-2, 5e-4},  {1, Signal::Triangle, Capture::kStrategyMean, 2e-2, 5e-4},
        {2, Signal::Sine, Capture::kStrategyODR, 1.5e-2, 5e-4},    {2, Signal::Sine, Capture::kStrategyMean, 4e-2, 5e-4},
        {2, Signal::Triangle, Capture::kStrategyODR, 1.5e-2, 5e-4}, {2, Signal::Triangle, Capture::kStrategyMean, 1.5e-2, 5e-4},
        {3, Signal::Sine, Capture::kStrategyODR, 1.5e-3, 1.5e-3},  {3, Signal::Sine, Capture::kStrategyMean, 5e-3, 5e-3},
        {3, Signal::Triangle, Capture::kStrategyODR, 1e-3, 1e-3},  {3, Signal::Triangle, Capture::kStrategyMean, 1e-3, 1e-3},
    };
    std::vector<Case> cases;
    for (const Tolerance& t : kTolerances)
        for (bool noisy : {false, true})
            cases.push_back({t.device, t.signal, noisy, t.strategy, t.overall, t.awayFromKinks});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Devices, DeviceAccuracy, ::testing::ValuesIn(accuracyCases()));
} // namespace
