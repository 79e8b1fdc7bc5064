// What the filter model is fitted to, read from a located test-signal recording: each step's harmonics relative to
// the phase of its input tone (whole periods, Hann-weighted), the power between them, the noise from the reference
// step against its repeat, and the marker sweep's linear response, which starts the search. Plain C++, any thread.
#pragma once

#include "estimation/TestSignalLocation.h"

#include <complex>
#include <vector>

namespace Service
{
struct FilterModelStep
{
    double hz = 0.0;
    double amplitude = 0.0; // of the input tone, recording units
    // Output harmonics 0..K (K * hz at most kBandHz), relative to the input's phase: y = Y0 + sum 2 Re(Yk e^{ik psi})
    // where x = amplitude sin(psi).
    std::vector<std::complex<double>> harmonics;
    double power = 0.0;   // mean square of the output
    double between = 0.0; // mean square of what no harmonic of the tone holds (noise, modulation, aliasing)
};

struct FilterModelData
{
    bool success = false;
    double rate = 0.0;
    double markerLatency = 0.0;
    std::vector<FilterModelStep> steps;
    double noisePower = 0.0; // per step, from the reference step against its repeat
    // The noise in one weighted row of the harmonics' fit (half of 2 |Yk|^2), from the reference step's harmonics
    // against its repeat's: what an exact model still leaves in each row.
    double rowNoise = 0.0;
    std::size_t rows() const; // of the harmonics' fit: the DC term and the real and imaginary part of each harmonic
    std::vector<double> linearHz;
    std::vector<std::complex<double>> linear; // the sweep's fundamental response, latency removed, unit at 997 Hz

    double totalPower() const;
};

class FilterModelReader
{
public:
    // The model is compared with the output up to here: the harmonics above it lie where an anti-aliasing filter may
    // already act.
    static constexpr double kBandHz = 15000.0;
    static constexpr int kLinearPoints = 48;
    static constexpr double kLinearLowHz = 40.0;
    static constexpr double kLinearHighHz = 12000.0;

    static FilterModelData read(const TestSignalLocation& location, const std::vector<float>& dry,
                                const std::vector<float>& wet);
};
} // namespace Service
