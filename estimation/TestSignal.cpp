#include "estimation/TestSignal.h"

#include <cmath>

namespace Service
{
namespace
{
const double kPi = std::acos(-1.0);

std::size_t samplesOf(double seconds, double rate) { return static_cast<std::size_t>(std::llround(seconds * rate)); }

double fadeGain(std::size_t n, std::size_t length, std::size_t fade)
{
    const std::size_t fromEdge = std::min(n, length - 1 - n);
    if (fromEdge >= fade)
        return 1.0;
    return 0.5 - 0.5 * std::cos(kPi * static_cast<double>(fromEdge) / static_cast<double>(fade));
}
} // namespace

TestSignal::Layout TestSignal::layout(double rate, double stepSeconds)
{
    Layout l;
    l.rate = rate;
    // Synchronised as Novak et al. (2010): L a whole number of periods of the lowest frequency, so that every
    // harmonic's phase is exactly k times the fundamental's and its response can be read at a known phase.
    const double octaves = std::log(kMarkerHighHz / kMarkerLowHz);
    l.sweepRate = std::round(kMarkerLowHz * kMarkerNominalSeconds / octaves) / kMarkerLowHz;
    l.markerStart = samplesOf(kLeadSeconds, rate);
    l.markerLength = samplesOf(l.sweepRate * octaves, rate);
    l.stepLength = samplesOf(stepSeconds, rate);
    const std::size_t gap = samplesOf(kGapSeconds, rate);
    std::size_t position = l.markerStart + l.markerLength + samplesOf(kAfterMarkerSeconds, rate);
    for (std::size_t s = 0; s < kSteps.size(); ++s)
    {
        l.stepStart[s] = position;
        position += l.stepLength + gap;
    }
    l.total = position - gap + samplesOf(kTailSeconds, rate);
    return l;
}

double TestSignal::markerPhase(const Layout& l, double t)
{
    return 2.0 * kPi * kMarkerLowHz * l.sweepRate * (std::exp(t / l.sweepRate) - 1.0);
}

std::vector<float> TestSignal::marker(const Layout& l)
{
    std::vector<float> out(l.markerLength);
    // It starts at phase 0 and ends at a whole number of cycles: no fade needed.
    for (std::size_t n = 0; n < l.markerLength; ++n)
        out[n] = static_cast<float>(kMarkerAmplitude * std::sin(markerPhase(l, static_cast<double>(n) / l.rate)));
    return out;
}

std::vector<float> TestSignal::generate(const Layout& l)
{
    std::vector<float> out(l.total, 0.0f);
    const auto sweep = marker(l);
    std::copy(sweep.begin(), sweep.end(), out.begin() + static_cast<std::ptrdiff_t>(l.markerStart));
    const std::size_t fade = samplesOf(kFadeSeconds, l.rate);
    for (std::size_t s = 0; s < kSteps.size(); ++s)
    {
        const double amplitude = std::pow(10.0, kSteps[s].dbfs / 20.0);
        const double step = 2.0 * kPi * kSteps[s].frequency / l.rate;
        for (std::size_t n = 0; n < l.stepLength; ++n)
            out[l.stepStart[s] + n] = static_cast<float>(amplitude * fadeGain(n, l.stepLength, fade)
                                                         * std::sin(step * static_cast<double>(n)));
    }
    return out;
}
} // namespace Service
