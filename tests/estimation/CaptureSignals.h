#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Test captures: X signals as a sine or triangle generator would feed them to a device, and the device
// models the estimation is meant to recover.
namespace CaptureSignals
{
struct Capture
{
    std::vector<double> x;
    std::vector<double> y;
};

std::vector<double> sine(double frequency, double sampleRate, std::size_t count, double amplitude = 1.0,
                         double phase = 0.0);
// Triangle sweeping between -amplitude and +amplitude, period in samples (not necessarily whole).
std::vector<double> triangle(double periodSamples, std::size_t count, double amplitude = 1.0);

// A memoryless device: y[k] = curve(x[k]).
using Curve = std::function<double(double)>;
Capture throughDevice(const std::vector<double>& x, const Curve& curve);
// A device whose output follows one curve while X rises and another while it falls.
Capture throughHysteresis(const std::vector<double>& x, const Curve& rising, const Curve& falling);

// Adds zero-mean Gaussian noise of the given deviation (fixed seed per call site).
void addNoise(std::vector<double>& values, double deviation, std::uint64_t seed);

// Uniform random values in [-1, 1].
std::vector<double> uniform(std::size_t count, std::uint64_t seed);
} // namespace CaptureSignals
