/*
 * Finds the samples a measurement must not use. A first pass counts the non-finite values and
 * gathers the finite magnitudes. A quantile of those magnitudes, kept no lower than a floor, is
 * scaled into a glitch threshold. A second pass counts the glitches. isBad applies the screen to
 * one value, silenceBad zeroes what it flags, and markBad flags a neighbourhood around each bad
 * sample.
 */
#include "SampleScreening.h"

#include <algorithm>
#include <cmath>

namespace Service
{
namespace
{
template <typename Sample>
SampleScreen screenSamples(const Sample* samples, std::size_t count)
{
    SampleScreen result;
    std::vector<double> magnitudes;
    magnitudes.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        // float input is widened to double, so both overloads share one threshold arithmetic.
        const double value = static_cast<double>(samples[i]);
        if (std::isfinite(value))
            magnitudes.push_back(std::abs(value));
        else if (result.nonFinite++ == 0)
            result.firstNonFinite = i;
    }
    if (magnitudes.empty())
    {
        // With no finite sample at all, an infinite threshold makes isBad flag only the non-finite
        // ones.
        result.glitchThreshold = std::numeric_limits<double>::infinity();
        return result;
    }

    // With 101 magnitudes, floor(0.999 * 100) = 99 selects the second largest.
    const auto rank = static_cast<std::size_t>(std::floor(SampleScreening::kReferenceQuantile
                                                          * static_cast<double>(magnitudes.size() - 1)));
    std::nth_element(magnitudes.begin(), magnitudes.begin() + static_cast<std::ptrdiff_t>(rank), magnitudes.end());
    // The floor keeps the threshold at least 1e-4.
    const double reference = std::max(magnitudes[rank], SampleScreening::kQuietestReference);
    result.glitchThreshold = SampleScreening::kGlitchFactor * reference;

    // The samples are read again because nth_element reordered magnitudes.
    for (std::size_t i = 0; i < count; ++i)
    {
        const double value = static_cast<double>(samples[i]);
        if (std::isfinite(value) && std::abs(value) > result.glitchThreshold && result.glitches++ == 0)
            result.firstGlitch = i;
    }
    return result;
}
} // namespace

SampleScreen SampleScreening::screen(const float* samples, std::size_t count) { return screenSamples(samples, count); }

SampleScreen SampleScreening::screen(const double* samples, std::size_t count) { return screenSamples(samples, count); }

bool SampleScreening::isBad(double sample, const SampleScreen& screen)
{
    return ! std::isfinite(sample) || std::abs(sample) > screen.glitchThreshold;
}

std::size_t SampleScreening::silenceBad(std::vector<double>& samples)
{
    const auto found = screen(samples);
    // A sound signal is left untouched.
    if (found.sound())
        return 0;
    for (auto& sample : samples)
        if (isBad(sample, found))
            sample = 0.0;
    return found.bad();
}

void SampleScreening::markBad(const double* samples, std::size_t count, const SampleScreen& screen, std::size_t reach,
                              std::vector<bool>& bad)
{
    // Entries are only ever set, never cleared, so marks from earlier calls remain.
    if (screen.sound())
        return;
    for (std::size_t i = 0; i < count; ++i)
    {
        if (! isBad(samples[i], screen))
            continue;
        // Clamped at both ends without unsigned underflow; reach 2 around i = 1 with count 10
        // marks indices 0 to 3.
        const std::size_t first = i > reach ? i - reach : 0;
        const std::size_t last = std::min(count - 1, i + reach);
        for (std::size_t j = first; j <= last; ++j)
            bad[j] = true;
    }
}

} // namespace Service
