#include "estimation/SincDelay.h"

#include "estimation/Bessel.h"

#include <cmath>

namespace Service
{
namespace
{
const double kPi = std::acos(-1.0);
} // namespace

std::vector<double> SincDelay::read(const std::vector<float>& signal, long long first, std::size_t count, double delay)
{
    // The point read is base + fraction with base = first + n - whole and 0 <= fraction < 1: one set of taps serves all.
    const double whole = std::ceil(delay);
    const double fraction = whole - delay;
    std::array<double, 2 * kReach> taps {};
    double sum = 0.0;
    for (int k = 0; k < 2 * kReach; ++k)
    {
        // Tap k multiplies signal[base + k - kReach + 1], which lies t samples from the point read.
        const double t = static_cast<double>(k - kReach + 1) - fraction;
        const double u = t / (kReach + 1.0);
        const double window = besselI0(kKaiserBeta * std::sqrt(std::max(0.0, 1.0 - u * u))) / besselI0(kKaiserBeta);
        taps[static_cast<std::size_t>(k)] = (t == 0.0 ? 1.0 : std::sin(kPi * t) / (kPi * t)) * window;
        sum += taps[static_cast<std::size_t>(k)];
    }
    // Unity gain at DC, so that a curve's offset is not scaled.
    for (double& tap : taps)
        tap /= sum;

    std::vector<double> out(count, 0.0);
    const auto size = static_cast<long long>(signal.size());
    for (std::size_t n = 0; n < count; ++n)
    {
        const long long base = first + static_cast<long long>(n) - static_cast<long long>(whole);
        double value = 0.0;
        for (int k = 0; k < 2 * kReach; ++k)
        {
            const long long index = base + k - kReach + 1;
            if (index >= 0 && index < size)
                value += taps[static_cast<std::size_t>(k)] * static_cast<double>(signal[static_cast<std::size_t>(index)]);
        }
        out[n] = value;
    }
    return out;
}
} // namespace Service
