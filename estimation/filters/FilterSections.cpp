/*
 * Computes the frequency responses of the first-order filter sections and chains that the model
 * search fits, plus their wording for reports, by evaluating each bilinear section at one
 * frequency rather than filtering samples.
 */
#include "estimation/filters/FilterSections.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Service
{
namespace
{
const double kPi = std::acos(-1.0);
}

std::complex<double> FilterSections::section(const FilterSection& s, double hz, double rate)
{
    const double oversampled = rate * kOversampling;
    // The corner is clamped to 10 Hz up to 0.45 of the sample rate, so at 48 kHz a requested 30
    // kHz corner becomes 21.6 kHz.
    const double corner = std::clamp(s.hz, kLowestHz, kHighestShare * rate);
    // Prewarping with tan puts the -3 dB point exactly at the corner after the bilinear transform
    // at the oversampled rate.
    const double k = std::tan(kPi * corner / oversampled);
    const auto delay = std::polar(1.0, -2.0 * kPi * hz / oversampled); // z^-1
    const auto denominator = (1.0 + k) + (k - 1.0) * delay;
    const auto numerator = s.type == FilterSectionType::lowPass ? k * (1.0 + delay) : 1.0 - delay;
    return numerator / denominator;
}

std::complex<double> FilterSections::chain(const FilterChain& c, double hz, double rate)
{
    std::complex<double> response = 1.0, reference = 1.0;
    for (const auto& s : c)
    {
        response *= section(s, hz, rate);
        reference *= section(s, kNormalisationHz, rate);
    }
    // Only the magnitude at 997 Hz is divided out, so the chain keeps its phase there; an empty
    // chain gives 1/1.
    return response / std::abs(reference);
}

double FilterSections::magnitudeDb(const FilterChain& c, double hz, double rate)
{
    // The floor of 1e-12 caps a null at -240 dB instead of taking the log of zero.
    return 20.0 * std::log10(std::max(1e-12, std::abs(chain(c, hz, rate))));
}

std::string FilterSections::frequencyText(double hz)
{
    char text[32];
    // %.0f rounds, so 999.6 Hz prints as "1000 Hz" while 1000 Hz prints as "1.0 kHz".
    if (hz >= 1000.0)
        std::snprintf(text, sizeof text, "%.1f kHz", hz / 1000.0);
    else
        std::snprintf(text, sizeof text, "%.0f Hz", hz);
    return text;
}

std::string FilterSections::describe(const FilterChain& c)
{
    std::string text;
    for (const auto& s : c)
        text += (text.empty() ? "" : ", ") + std::string(s.type == FilterSectionType::lowPass ? "low-pass " : "high-pass ")
                + frequencyText(s.hz);
    return text;
}
} // namespace Service
