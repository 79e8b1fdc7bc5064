/*
 * Simulates a tanh soft clipper fed a repeating full-scale sine, and measures how far a fitted
 * curve lies from the clipper's normalised curve.
 */
#include "DemoDevice.h"

#include <cmath>

namespace ondrel_cli
{
double DemoDevice::process(double x) { return std::tanh(kDrive * x); }

double DemoDevice::trueCurve(double x) { return process(x) / process(1.0); }

void DemoDevice::record(std::vector<float>& x, std::vector<float>& y)
{
    x.resize(kSamples);
    y.resize(kSamples);
    for (int n = 0; n < kSamples; ++n)
    {
        // Taking n modulo the period makes the phase repeat exactly every 480 samples, so sample
        // 120 of each period has phase pi/2 and the input peak is 1.
        const double phase = 2.0 * M_PI * static_cast<double>(n % kPeriod) / kPeriod;
        const double input = std::sin(phase);
        x[static_cast<size_t>(n)] = static_cast<float>(input);
        y[static_cast<size_t>(n)] = static_cast<float>(process(input));
    }
}

CurveError DemoDevice::compare(const std::vector<double>& curve)
{
    CurveError error;
    if (curve.size() < 2)
        return error;
    // The grid runs from -1 at index 0 to +1 at the last index. A curve with fewer than 2 points
    // returns the zeroed error.
    const double last = static_cast<double>(curve.size() - 1);
    double sumSquares = 0.0;
    for (size_t i = 0; i < curve.size(); ++i)
    {
        const double difference = std::abs(curve[i] - trueCurve(static_cast<double>(i) * 2.0 / last - 1.0));
        sumSquares += difference * difference;
        if (difference > error.maximum)
        {
            error.maximum = difference;
            error.worstIndex = static_cast<int>(i);
        }
    }
    error.rms = std::sqrt(sumSquares / static_cast<double>(curve.size()));
    return error;
}
} // namespace ondrel_cli
