/*
 * Builds repeatable test captures. sine, triangle and the seeded uniform generator produce X.
 * throughDevice or throughHysteresis pairs each X sample with the device's Y in a Capture.
 * addNoise then adds seeded Gaussian noise to either vector in place.
 */
#include "CaptureSignals.h"

#include <cmath>
#include <random>

namespace CaptureSignals
{
namespace
{
const double kPi = std::acos(-1.0);
}

std::vector<double> sine(double frequency, double sampleRate, std::size_t count, double amplitude, double phase)
{
    std::vector<double> x(count);
    for (std::size_t k = 0; k < count; ++k)
        x[k] = amplitude * std::sin(2.0 * kPi * frequency * static_cast<double>(k) / sampleRate + phase);
    return x;
}

std::vector<double> triangle(double periodSamples, std::size_t count, double amplitude)
{
    std::vector<double> x(count);
    for (std::size_t k = 0; k < count; ++k)
    {
        // phase is the position within the current period, from 0 to 1. The first half ramps from
        // -amplitude up to +amplitude and the second half back down. With periodSamples 4, k 1
        // gives phase 0.25 and a value of 0, and k 2 gives phase 0.5 and a value of +amplitude.
        const double phase = std::fmod(static_cast<double>(k) / periodSamples, 1.0);
        x[k] = amplitude * (phase < 0.5 ? -1.0 + 4.0 * phase : 3.0 - 4.0 * phase);
    }
    return x;
}

Capture throughDevice(const std::vector<double>& x, const Curve& curve)
{
    Capture capture{x, std::vector<double>(x.size())};
    for (std::size_t k = 0; k < x.size(); ++k)
        capture.y[k] = curve(x[k]);
    return capture;
}

Capture throughHysteresis(const std::vector<double>& x, const Curve& rising, const Curve& falling)
{
    Capture capture{x, std::vector<double>(x.size())};
    // The first step sets the starting direction, so sample 0 already uses the branch X is heading
    // along. A capture of fewer than two samples starts on the rising branch.
    bool up = x.size() < 2 || x[1] >= x[0];
    for (std::size_t k = 0; k < x.size(); ++k)
    {
        // Equal neighbours keep the previous direction, so a held value stays on the branch it was
        // on.
        if (k > 0 && x[k] != x[k - 1])
            up = x[k] > x[k - 1];
        capture.y[k] = up ? rising(x[k]) : falling(x[k]);
    }
    return capture;
}

void addNoise(std::vector<double>& values, double deviation, std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::normal_distribution<double> noise(0.0, deviation);
    for (double& v : values)
        v += noise(random);
}

std::vector<double> uniform(std::size_t count, std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> distribution(-1.0, 1.0);
    std::vector<double> values(count);
    for (double& v : values)
        v = distribution(random);
    return values;
}
} // namespace CaptureSignals
