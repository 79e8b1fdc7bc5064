/*
 * Simulates three devices by running a whole input buffer, known in advance, through a
 * fractional-sample delay and then a nonlinearity. `delayed` builds one 128-tap Kaiser-windowed
 * sinc for the fractional part and shifts by the whole part. The other three functions each delay
 * first and then apply `softClip`, alone or after a per-sample state: a compressor's envelope or a
 * one-pole low-pass. Every output has the input's length.
 */
#include "TestSignalDevices.h"

#include <algorithm>
#include <cmath>

namespace test_signal_devices
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr int kHalfTaps = 64;
constexpr double kKaiserBeta = 9.0;

// Power series of I0: each term is the previous one times (x/2k)^2, summed over 39 terms.
double besselI0(double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 40; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

// At t = 0 this returns the limit 1 instead of dividing 0 by 0.
double sinc(double t) { return std::abs(t) < 1e-12 ? 1.0 : std::sin(kPi * t) / (kPi * t); }
} // namespace

std::vector<float> delayed(const std::vector<float>& in, double samples)
{
    // floor keeps the fraction in [0, 1) even for negative delays: 2.3 gives whole 2 and fraction
    // 0.3, while -0.5 gives whole -1 and fraction 0.5.
    const auto whole = static_cast<long>(std::floor(samples));
    const double fraction = samples - static_cast<double>(whole);
    // Taps k = -kHalfTaps + 1 .. kHalfTaps around the fractional point: out[n] = sum in[n - whole - k] h(k).
    std::vector<double> taps;
    for (int k = -kHalfTaps + 1; k <= kHalfTaps; ++k)
    {
        const double t = static_cast<double>(k) - fraction;
        const double w = t / kHalfTaps;
        const double window = std::abs(w) >= 1.0 ? 0.0 : besselI0(kKaiserBeta * std::sqrt(1.0 - w * w)) / besselI0(kKaiserBeta);
        taps.push_back(sinc(t) * window);
    }
    std::vector<float> out(in.size(), 0.0f);
    const auto length = static_cast<long>(in.size());
    for (long n = 0; n < length; ++n)
    {
        double sum = 0.0;
        for (int k = -kHalfTaps + 1; k <= kHalfTaps; ++k)
        {
            const long source = n - whole - k;
            // Samples before the start or past the end count as zero, and output past the input's
            // end is cut off.
            if (source >= 0 && source < length)
                sum += in[static_cast<size_t>(source)] * taps[static_cast<size_t>(k + kHalfTaps - 1)];
        }
        out[static_cast<size_t>(n)] = static_cast<float>(sum);
    }
    return out;
}

double softClip(double x) { return 0.9 * std::tanh(3.0 * x); }

std::vector<float> softClipper(const std::vector<float>& in, double latency)
{
    auto out = delayed(in, latency);
    for (auto& v : out)
        v = static_cast<float>(softClip(v));
    return out;
}

std::vector<float> compressor(const std::vector<float>& in, double latency, double rate)
{
    auto out = delayed(in, latency);
    // One-pole smoothing with a time constant of 0.1·rate samples: at 48000 Hz that is 4800
    // samples, giving a coefficient of about 2.08e-4.
    const double coefficient = 1.0 - std::exp(-1.0 / (0.1 * rate));
    const double fullScale = 2.0 / kPi; // the mean of |sin|: unity gain for a 0 dBFS sine
    double envelope = fullScale;
    for (auto& v : out)
    {
        envelope += coefficient * (std::abs(v) - envelope);
        // The exponent -1/8 lowers gain by 3 dB for every 24 dB rise in level; the 1e-3 floor caps
        // the gain at about 2.24.
        const double gain = std::pow(std::max(envelope, 1e-3) / fullScale, -3.0 / 24.0);
        v = static_cast<float>(softClip(gain * v));
    }
    return out;
}

std::vector<float> lowPassClipper(const std::vector<float>& in, double latency, double rate)
{
    auto out = delayed(in, latency);
    // At 48000 Hz, a is about 0.770.
    const double a = std::exp(-2.0 * kPi * 2000.0 / rate);
    double state = 0.0;
    for (auto& v : out)
    {
        state = (1.0 - a) * v + a * state;
        v = static_cast<float>(softClip(state));
    }
    return out;
}
} // namespace test_signal_devices
