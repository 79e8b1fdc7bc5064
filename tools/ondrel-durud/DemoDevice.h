// The built-in demonstration: a full-scale sine through a soft clipper, and the clipper's true curve to compare with.
#pragma once

#include <vector>

namespace ondrel_cli
{
struct CurveError
{
    double maximum = 0.0; // largest |measured - true| over the grid
    double rms = 0.0;
    int worstIndex = 0;
};

class DemoDevice
{
public:
    static constexpr double kSampleRate = 48000.0;
    static constexpr int kPeriod = 480;       // 100 Hz: a whole number of samples, so the sine reaches exactly +-1
    static constexpr double kDrive = 2.0;     // the clipper is tanh(kDrive * x)
    static constexpr int kSamples = 131072;   // enough for the longest capture

    // The device: y = tanh(2 x).
    static double process(double x);

    // Its curve as the measurement normalises it: X and Y by their peaks, so y = tanh(2x) / tanh(2) on -1..+1.
    static double trueCurve(double x);

    // A full-scale sine (X) and the device's output (Y), as a 32-bit recording would hold them.
    static void record(std::vector<float>& x, std::vector<float>& y);

    // How far a measured curve on the 16384-point grid is from the true curve.
    static CurveError compare(const std::vector<double>& curve);
};
} // namespace ondrel_cli
