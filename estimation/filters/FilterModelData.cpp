#include "estimation/filters/FilterModelData.h"

#include "estimation/filters/FilterSections.h"

#include <algorithm>
#include <cmath>

namespace Service
{
namespace
{
const double kPi = std::acos(-1.0);
using Complex = std::complex<double>;

// The harmonics 0..highest of a window at the tone's phase psi_n = step * n (Hann-weighted: the harmonics of a tone
// of 101 Hz or more lie over a hundred bins apart, far in each other's side lobes).
std::vector<Complex> harmonicsOf(const float* v, std::size_t length, double step, int highest)
{
    std::vector<Complex> sums(static_cast<std::size_t>(highest + 1));
    double weights = 0.0;
    for (std::size_t n = 0; n < length; ++n)
    {
        const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * (static_cast<double>(n) + 0.5) / static_cast<double>(length));
        weights += w;
        const Complex base = std::polar(1.0, -step * static_cast<double>(n));
        Complex rotation = 1.0;
        const double value = w * static_cast<double>(v[n]);
        for (auto& s : sums)
        {
            s += value * rotation;
            rotation *= base;
        }
    }
    for (auto& s : sums)
        s /= weights;
    return sums;
}

double meanSquareWithout(const float* v, std::size_t length, double step, const std::vector<Complex>& harmonics)
{
    double sum = 0.0;
    for (std::size_t n = 0; n < length; ++n)
    {
        const Complex base = std::polar(1.0, step * static_cast<double>(n));
        Complex rotation = base;
        double model = harmonics[0].real();
        for (std::size_t k = 1; k < harmonics.size(); ++k)
        {
            model += 2.0 * (harmonics[k] * rotation).real();
            rotation *= base;
        }
        const double r = static_cast<double>(v[n]) - model;
        sum += r * r;
    }
    return sum / static_cast<double>(length);
}

// The marker's fundamental at hz: the wet signal demodulated at the sweep's phase over 16 of its cycles.
Complex sweepResponse(const std::vector<float>& wet, const TestSignalLocation& location, double hz)
{
    const auto& l = location.layout;
    constexpr double kCycles = 16.0;
    const double centre = l.sweepRate * std::log(hz / TestSignal::kMarkerLowHz);
    const double from = centre - 0.5 * kCycles / hz, to = centre + 0.5 * kCycles / hz;
    const auto first = location.markerStart() + static_cast<long long>(std::ceil(from * l.rate + location.latency));
    const auto last = location.markerStart() + static_cast<long long>(std::floor(to * l.rate + location.latency));
    if (from < 0.0 || first < 0 || last >= static_cast<long long>(wet.size()))
        return 0.0;
    Complex sum = 0.0;
    double weights = 0.0;
    for (long long n = first; n <= last; ++n)
    {
        const double t = (static_cast<double>(n - location.markerStart()) - location.latency) / l.rate;
        const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * (t - from) / (to - from));
        weights += w;
        sum += w * static_cast<double>(wet[static_cast<std::size_t>(n)]) * std::polar(1.0, -TestSignal::markerPhase(l, t));
    }
    // sin(phase) demodulated leaves 1 / 2i of its amplitude.
    return weights > 0.0 && location.markerPeak > 0.0 ? sum * Complex(0.0, 2.0) / (weights * location.markerPeak)
                                                      : Complex(0.0);
}
} // namespace

std::size_t FilterModelData::rows() const
{
    std::size_t n = 0;
    for (const auto& s : steps)
        n += 2 * s.harmonics.size() - 1;
    return n;
}

double FilterModelData::totalPower() const
{
    double sum = 0.0;
    for (const auto& s : steps)
        sum += s.power;
    return sum;
}

FilterModelData FilterModelReader::read(const TestSignalLocation& location, const std::vector<float>& dry,
                                        const std::vector<float>& wet)
{
    FilterModelData data;
    data.rate = location.layout.rate;
    data.markerLatency = location.latency;
    // A latency the marker's quarters disagree on is still a start: filters spread the sweep's delay over frequency,
    // and the model fits its own latency around it.
    if (!location.stepsInPlace || !std::isfinite(location.latency) || !(data.rate > 0.0))
        return data;
    const auto length = static_cast<std::size_t>(TestSignal::kCaptureLength);
    std::vector<std::size_t> starts;
    for (std::size_t s = 0; s < TestSignal::kSteps.size(); ++s)
    {
        const long long first = location.windowStart(s);
        if (first < 0 || static_cast<std::size_t>(first) + length > std::min(dry.size(), wet.size()))
            return data;
        starts.push_back(static_cast<std::size_t>(first));
        const double hz = TestSignal::kSteps[s].frequency;
        const double step = 2.0 * kPi * hz / data.rate;
        // Every harmonic below Nyquist is measured, so that "between" holds only what none of them explains; the
        // model is compared with those up to kBandHz.
        const int highest = std::max(1, static_cast<int>(std::floor(0.5 * data.rate / hz - 1e-9)));
        const int modelled = std::max(1, static_cast<int>(std::floor(kBandHz / hz)));
        const auto x = harmonicsOf(dry.data() + first, length, step, 1);
        const auto y = harmonicsOf(wet.data() + first, length, step, highest);
        FilterModelStep result;
        result.hz = hz;
        result.amplitude = 2.0 * std::abs(x[1]);
        if (!(result.amplitude > 0.0))
            return data;
        // x = A sin(psi + theta): its first harmonic is A / 2 e^{i (theta - pi / 2)}.
        const double theta = std::arg(x[1]) + 0.5 * kPi;
        result.harmonics.resize(static_cast<std::size_t>(std::min(highest, modelled) + 1));
        for (std::size_t k = 0; k < result.harmonics.size(); ++k)
            result.harmonics[k] = y[k] * std::polar(1.0, -static_cast<double>(k) * theta);
        double power = 0.0;
        for (std::size_t n = 0; n < length; ++n)
            power += static_cast<double>(wet[static_cast<std::size_t>(first) + n]) * wet[static_cast<std::size_t>(first) + n];
        result.power = power / static_cast<double>(length);
        // The harmonics above the band are left out of the model and of the residual alike.
        result.between = meanSquareWithout(wet.data() + first, length, step, y);
        data.steps.push_back(result);
    }
    // The repeat plays the reference's samples again: what differs is noise (and drift), twice.
    double difference = 0.0;
    const std::size_t a = starts[TestSignal::kReferenceStep], b = starts[TestSignal::kRepeatStep];
    for (std::size_t n = 0; n < length; ++n)
    {
        const double d = static_cast<double>(wet[a + n]) - static_cast<double>(wet[b + n]);
        difference += d * d;
    }
    data.noisePower = 0.5 * difference / static_cast<double>(length);
    // |Y5k - Y8k|^2 holds the noise of both: twice the 2 |nk|^2 a harmonic's two rows carry, so once one row's.
    const auto& first = data.steps[TestSignal::kReferenceStep].harmonics;
    const auto& again = data.steps[TestSignal::kRepeatStep].harmonics;
    double harmonicDifference = 0.0;
    for (std::size_t k = 1; k < first.size(); ++k)
        harmonicDifference += std::norm(first[k] - again[k]);
    data.rowNoise = first.size() > 1 ? 0.5 * harmonicDifference / static_cast<double>(first.size() - 1) : 0.0;

    const Complex reference = sweepResponse(wet, location, FilterSections::kNormalisationHz);
    for (int i = 0; i < kLinearPoints; ++i)
    {
        const double hz = kLinearLowHz * std::pow(kLinearHighHz / kLinearLowHz, i / (kLinearPoints - 1.0));
        if (hz > 0.45 * data.rate)
            break;
        const auto r = sweepResponse(wet, location, hz);
        if (std::abs(reference) > 0.0 && std::abs(r) > 0.0)
        {
            data.linearHz.push_back(hz);
            data.linear.push_back(r / std::abs(reference));
        }
    }
    data.success = true;
    return data;
}
} // namespace Service
