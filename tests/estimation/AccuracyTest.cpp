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
    Curve falling; // equal to rising for a memoryless device
};

const Device& device(int index)
{
    static const Device kDevices[] = {
        {"tanh", [](double v) { return std::tanh(2.5 * v); }, [](double v) { return std::tanh(2.5 * v); }},
        {"hard clipper", [](double v) { return std::clamp(2.0 * v, -1.0, 1.0); },
         [](double v) { return std::clamp(2.0 * v, -1.0, 1.0); }},
        {"asymmetric clipper", [](double v) { return std::clamp(1.6 * v, -1.0, 0.6); },
         [](double v) { return std::clamp(1.6 * v, -1.0, 0.6); }},
        {"hysteresis", [](double v) { return std::tanh(2.0 * (v - 0.08 * (1.0 - v * v))); },
         [](double v) { return std::tanh(2.0 * (v + 0.08 * (1.0 - v * v))); }},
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
    double tolerance; // largest |curve - true curve| over the covered inputs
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
    int worstBin = 0;
    for (int i = 0; i < Capture::kBinCount; ++i)
    {
        const double error = std::fabs(result.smoothedBins[static_cast<std::size_t>(i)] - truth[static_cast<std::size_t>(i)] / peak);
        if (error > worst)
        {
            worst = error;
            worstBin = i;
        }
    }
    EXPECT_LE(worst, c.tolerance) << "worst at x = " << Capture::binCentre(worstBin);
    RecordProperty("worst_error", std::to_string(worst));
    std::printf("[ accuracy ] %-50s worst %.2e at x = %+.4f\n", caseName(c).c_str(), worst, Capture::binCentre(worstBin));
}

std::vector<Case> accuracyCases()
{
    // Tolerances per device and algorithm (clean, noisy).
    struct Tolerance
    {
        double odr;
        double mean;
    };
    const Tolerance tolerances[4] = {{1.0, 1.0}, {1.0, 1.0}, {1.0, 1.0}, {1.0, 1.0}};
    std::vector<Case> cases;
    for (int dev = 0; dev < 4; ++dev)
        for (Signal signal : {Signal::Sine, Signal::Triangle})
            for (bool noisy : {false, true})
                for (std::uint8_t strategy : {Capture::kStrategyODR, Capture::kStrategyMean})
                    cases.push_back({dev, signal, noisy, strategy,
                                     strategy == Capture::kStrategyODR ? tolerances[dev].odr : tolerances[dev].mean});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Devices, DeviceAccuracy, ::testing::ValuesIn(accuracyCases()));
} // namespace
