#include "support/FilteredDevice.h"

#include <cmath>
#include <complex>
#include <random>

namespace FilteredDevices
{
namespace
{
const double kPi = std::acos(-1.0);
constexpr int kFactor = 4;
constexpr int kTaps = 257; // the two filters together delay by kTaps - 1 = 256 high-rate samples, 64 at the base rate
constexpr double kKaiserBeta = 11.0; // about -110 dB in the stop band
constexpr double kCutoffShare = 0.40; // of the base rate: flat to 15 kHz at 48 kHz, closed by 24 kHz

double besselI0(double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 50; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

std::vector<double> lowPassTaps()
{
    std::vector<double> taps(kTaps);
    const double centre = (kTaps - 1) / 2.0;
    const double cutoff = kCutoffShare / kFactor; // cycles per high-rate sample
    for (int n = 0; n < kTaps; ++n)
    {
        const double t = n - centre;
        const double sinc = t == 0.0 ? 2.0 * cutoff : std::sin(2.0 * kPi * cutoff * t) / (kPi * t);
        const double r = t / centre;
        taps[static_cast<std::size_t>(n)] = sinc * besselI0(kKaiserBeta * std::sqrt(std::max(0.0, 1.0 - r * r)))
                                            / besselI0(kKaiserBeta);
    }
    double sum = 0.0;
    for (const double t : taps)
        sum += t;
    for (double& t : taps)
        t /= sum;
    return taps;
}

struct FirstOrder
{
    double b0 = 1.0, b1 = 0.0, a1 = 0.0, x1 = 0.0, y1 = 0.0;
    double process(double x)
    {
        const double y = b0 * x + b1 * x1 - a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }
};

// Bilinear with the corner prewarped, at the high rate, scaled by gain.
FirstOrder design(const Section& s, double highRate, double gain)
{
    const double k = std::tan(kPi * s.hz / highRate);
    FirstOrder f;
    f.a1 = (k - 1.0) / (k + 1.0);
    f.b0 = gain * (s.highPass ? 1.0 : k) / (k + 1.0);
    f.b1 = s.highPass ? -f.b0 : f.b0;
    return f;
}

std::complex<double> responseOf(const FirstOrder& f, double hz, double highRate)
{
    const auto z1 = std::polar(1.0, -2.0 * kPi * hz / highRate);
    return (f.b0 + f.b1 * z1) / (1.0 + f.a1 * z1);
}

std::vector<FirstOrder> chainOf(const std::vector<Section>& sections, double highRate)
{
    std::vector<FirstOrder> chain;
    double gain = 1.0;
    for (const auto& s : sections)
    {
        chain.push_back(design(s, highRate, 1.0));
        gain *= std::abs(responseOf(chain.back(), 997.0, highRate));
    }
    if (!chain.empty())
    {
        chain.front().b0 /= gain;
        chain.front().b1 /= gain;
    }
    return chain;
}
} // namespace

double chainDb(const std::vector<Section>& sections, double hz, double rate)
{
    std::complex<double> r = 1.0;
    for (const auto& f : chainOf(sections, kFactor * rate))
        r *= responseOf(f, hz, kFactor * rate);
    return 20.0 * std::log10(std::abs(r));
}

std::vector<float> run(const Device& device, const std::vector<float>& in, double rate, double noise)
{
    static const auto taps = lowPassTaps();
    const double highRate = kFactor * rate;
    auto input = chainOf(device.input, highRate);
    auto output = chainOf(device.output, highRate);
    const std::size_t length = in.size() * kFactor;
    std::vector<double> high(length, 0.0);
    // Upsampling: zeros between the samples, then the low-pass (with the gain of the factor).
    for (std::size_t m = 0; m < length; ++m)
    {
        double sum = 0.0;
        // Only every kFactor-th input of the stuffed signal is non-zero.
        const long long first = static_cast<long long>(m) - (kTaps - 1);
        long long j = first + ((kFactor - (first % kFactor)) % kFactor + kFactor) % kFactor;
        for (; j <= static_cast<long long>(m); j += kFactor)
            if (j >= 0)
                sum += taps[static_cast<std::size_t>(static_cast<long long>(m) - j)] * in[static_cast<std::size_t>(j / kFactor)];
        double v = kFactor * sum;
        for (auto& f : input)
            v = f.process(v);
        v = device.shape(v);
        for (auto& f : output)
            v = f.process(v);
        high[m] = v;
    }
    // Both resampling filters delay by (kTaps - 1) / 2 high-rate samples: together a whole number of base samples.
    const long long filterDelay = (kTaps - 1) / kFactor;
    std::mt19937 random(20261213);
    std::normal_distribution<double> gauss(0.0, noise > 0.0 ? noise : 1.0); // drawn only when noise > 0
    std::vector<float> out(in.size(), 0.0f);
    for (std::size_t n = 0; n < in.size(); ++n)
    {
        const long long source = static_cast<long long>(n) + filterDelay - device.latency;
        double sum = 0.0;
        const long long centre = source * kFactor;
        for (int t = 0; t < kTaps; ++t)
        {
            const long long m = centre - t;
            if (m >= 0 && m < static_cast<long long>(length))
                sum += taps[static_cast<std::size_t>(t)] * high[static_cast<std::size_t>(m)];
        }
        out[n] = static_cast<float>(sum + (noise > 0.0 ? gauss(random) : 0.0));
    }
    return out;
}
} // namespace FilteredDevices
