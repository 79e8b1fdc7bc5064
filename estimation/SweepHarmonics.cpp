#include "estimation/SweepHarmonics.h"

#include "estimation/CaptureDiagnostics.h"
#include "estimation/CaptureLimits.h"

#include <cmath>
#include <complex>
#include <limits>

namespace Service
{
namespace
{
const double kPi = std::acos(-1.0);
constexpr double kNyquistShare = 0.45;
constexpr int kHighest = 5;

double levelDb(double ratio)
{
    return ratio > 0.0 ? std::max(SweepHarmonics::kFloorDb, 20.0 * std::log10(ratio)) : SweepHarmonics::kFloorDb;
}
} // namespace

std::vector<SweepHarmonicBand> SweepHarmonics::analyse(const std::vector<float>& wet, const TestSignal::Layout& l,
                                                       long long markerStart, double latency,
                                                       const std::function<double(double)>& curve, double amplitude)
{
    // The static prediction: the curve over the sweep's swing, as a full-scale curve for the diagnostics' harmonics.
    std::vector<double> swing(kCurveGridSize);
    for (int i = 0; i < kCurveGridSize; ++i)
        swing[static_cast<std::size_t>(i)] = curve(amplitude * (i * 2.0 / kCurveGridLastIndex - 1.0));
    const auto predicted = CaptureDiagnostics::harmonics(swing);

    std::vector<SweepHarmonicBand> bands;
    for (const double f : kBands)
    {
        // The sweep passes f at t = L ln(f / f1); the window holds kCycles of it, Hann-weighted, so that the other
        // harmonics, at least one fundamental away after demodulation, fall far into its side lobes.
        const double centre = l.sweepRate * std::log(f / TestSignal::kMarkerLowHz);
        const double half = 0.5 * kCycles / f;
        const double from = centre - half, to = centre + half;
        const double markerSeconds = static_cast<double>(l.markerLength) / l.rate;
        const auto first = markerStart + static_cast<long long>(std::ceil((from * l.rate) + latency));
        const auto last = markerStart + static_cast<long long>(std::floor((to * l.rate) + latency));
        if (from < 0.0 || to > markerSeconds || first < 0 || last >= static_cast<long long>(wet.size()))
            continue;

        std::array<std::complex<double>, kHighest + 1> sums {};
        for (long long n = first; n <= last; ++n)
        {
            // The dry time this wet sample answers.
            const double t = (static_cast<double>(n - markerStart) - latency) / l.rate;
            const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * (t - from) / (to - from));
            const double phase = TestSignal::markerPhase(l, t);
            const double v = w * static_cast<double>(wet[static_cast<std::size_t>(n)]);
            for (int k = 1; k <= kHighest; ++k)
                sums[static_cast<std::size_t>(k)] += v * std::polar(1.0, -k * phase);
        }
        SweepHarmonicBand band;
        band.frequency = f;
        const double fundamental = std::abs(sums[1]);
        for (int k = 2; k <= kHighest; ++k)
        {
            const auto h = static_cast<std::size_t>(k - 2);
            band.predictedDb[h] = predicted.levelsDb[h] < kFloorDb ? kFloorDb : predicted.levelsDb[h];
            band.measuredDb[h] = k * f < kNyquistShare * l.rate && fundamental > 0.0
                                     ? levelDb(std::abs(sums[static_cast<std::size_t>(k)]) / fundamental)
                                     : std::numeric_limits<double>::quiet_NaN();
        }
        bands.push_back(band);
    }
    return bands;
}
} // namespace Service
