// Reads a band-limited signal between its samples with a Kaiser-windowed sinc, for aligning a clean test signal to a
// fractional latency. The plug-in's Catmull-Rom alignment bends a 5 kHz tone by about 1 % at 48 kHz, which would
// read as a frequency dependence; this keeps every frequency below 0.45 of the sample rate within 1e-4.
#pragma once

#include <array>
#include <vector>

namespace Service
{
class SincDelay
{
public:
    static constexpr int kReach = 32; // taps on each side
    static constexpr double kKaiserBeta = 9.0;

    // out[n] = the signal at (first + n - delay) for n in 0..count-1; samples outside the signal count as 0.
    static std::vector<double> read(const std::vector<float>& signal, long long first, std::size_t count, double delay);
};
} // namespace Service
