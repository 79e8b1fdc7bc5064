#include "estimation/LatencyEstimation.h"

#include "estimation/Bessel.h"
#include "estimation/CrossCorrelation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

namespace Service
{
namespace
{
// Whole lags on each side of a fractional lag that its interpolation reads.
constexpr int kInterpolationReach = 32;
// Kaiser window of the interpolating sinc: with 64 taps it keeps the phase of everything below 0.9 of the Nyquist
// frequency to well under a thousandth of a sample.
constexpr double kKaiserBeta = 8.0;
// ... and is corrected to be exact for polynomials up to this degree (see exactForPolynomials).
constexpr int kExactDegree = 6;
// Each candidate is first scored on a grid of sixteenths of a sample, then by a parabola through the best three
// grid points; the parabola's bias at that spacing is below 1e-4 samples.
constexpr int kPhases = 16;
// Whole-lag peaks below this share of the strongest are not refined: a true peak half a sample off a whole lag keeps
// about 64 % of its height (a white signal's sinc), while a periodic signal's equal peaks all stay above it.
constexpr double kCandidateFloor = 0.5;
// Refined peaks this close to the best are equally good: a periodic signal's peaks differ by window edges and noise,
// under 1e-5 for a tone with -60 dB of noise; real differences in fit are larger.
constexpr double kTieMargin = 1e-3;
// Fewer window samples than this per searched lag give no trustworthy correlation.
constexpr int kWindowPerLag = 2;
// Cosines and sines of the window come from a rotation, recomputed exactly this often to bound its drift.
constexpr std::size_t kRotationResync = 256;

using Complex = std::complex<double>;
using Taps = std::array<double, 2 * kInterpolationReach>;


// Moves the taps for fraction f as little as possible (least squares) so that they interpolate polynomials up to
// kExactDegree exactly: the window alone leaves a gain error of about 1e-7 at low frequencies that varies with the
// fraction, enough to move the flat top of a 100 Hz tone's correlation by 0.04 samples.
void exactForPolynomials(Taps& taps, double f)
{
    constexpr int kTerms = kExactDegree + 1;
    std::array<std::array<double, kTerms>, 2 * kInterpolationReach> powers {};
    for (std::size_t t = 0; t < taps.size(); ++t)
    {
        const double u = (static_cast<double>(t) + 1.0 - kInterpolationReach - f) / kInterpolationReach;
        double power = 1.0;
        for (int k = 0; k < kTerms; ++k, power *= u)
            powers[t][static_cast<std::size_t>(k)] = power;
    }
    // Normal equations (P^T P) c = e0 - P^T taps; the correction is P c.
    std::array<std::array<double, kTerms + 1>, kTerms> system {};
    for (int i = 0; i < kTerms; ++i)
    {
        double moment = 0.0;
        for (std::size_t t = 0; t < taps.size(); ++t)
        {
            moment += powers[t][static_cast<std::size_t>(i)] * taps[t];
            for (int j = 0; j < kTerms; ++j)
                system[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]
                    += powers[t][static_cast<std::size_t>(i)] * powers[t][static_cast<std::size_t>(j)];
        }
        system[static_cast<std::size_t>(i)][kTerms] = (i == 0 ? 1.0 : 0.0) - moment;
    }
    for (int col = 0; col < kTerms; ++col)
    {
        int pivot = col;
        for (int row = col + 1; row < kTerms; ++row)
            if (std::abs(system[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)])
                > std::abs(system[static_cast<std::size_t>(pivot)][static_cast<std::size_t>(col)]))
                pivot = row;
        std::swap(system[static_cast<std::size_t>(col)], system[static_cast<std::size_t>(pivot)]);
        for (int row = 0; row < kTerms; ++row)
        {
            if (row == col)
                continue;
            const double factor = system[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)]
                                  / system[static_cast<std::size_t>(col)][static_cast<std::size_t>(col)];
            for (int k = col; k <= kTerms; ++k)
                system[static_cast<std::size_t>(row)][static_cast<std::size_t>(k)]
                    -= factor * system[static_cast<std::size_t>(col)][static_cast<std::size_t>(k)];
        }
    }
    for (std::size_t t = 0; t < taps.size(); ++t)
        for (int k = 0; k < kTerms; ++k)
            taps[t] += powers[t][static_cast<std::size_t>(k)] * system[static_cast<std::size_t>(k)][kTerms]
                       / system[static_cast<std::size_t>(k)][static_cast<std::size_t>(k)];
}

// taps[p][m + kInterpolationReach - 1] weighs whole lag b + m for the lag b + p / kPhases, m = 1 - reach .. reach.
const std::array<Taps, kPhases>& interpolationTaps()
{
    static const auto kTaps = [] {
        std::array<Taps, kPhases> taps {};
        const double pi = std::acos(-1.0);
        const double norm = besselI0(kKaiserBeta);
        for (int p = 0; p < kPhases; ++p)
        {
            const double f = static_cast<double>(p) / kPhases;
            for (int m = 1 - kInterpolationReach; m <= kInterpolationReach; ++m)
            {
                const double t = f - m;
                const double u = t / kInterpolationReach;
                const double sinc = t == 0.0 ? 1.0 : std::sin(pi * t) / (pi * t);
                const double v = sinc * besselI0(kKaiserBeta * std::sqrt(std::max(0.0, 1.0 - u * u))) / norm;
                taps[static_cast<std::size_t>(p)][static_cast<std::size_t>(m + kInterpolationReach - 1)] = v;
            }
            exactForPolynomials(taps[static_cast<std::size_t>(p)], f);
        }
        return taps;
    }();
    return kTaps;
}

struct Peak
{
    double position = 0.0; // signed lag: positive when Y is late
    double score = 0.0;    // signed normalised correlation
};

// The weighted correlation at every whole lag within reach, and its sub-sample interpolation.
//
// Y's window is weighted by a Hann window: against a plain window the end effects of a low tone shift its peak by
// a few hundredths of a sample at 32768 samples. X is normalised over the same weights at each lag, so a pure tone
// correlates exactly 1 at its true lag (Cauchy-Schwarz) and a DC offset on either side cancels.
class Correlation
{
public:
    Correlation(const std::vector<double>& x, const std::vector<double>& y, int lagReach)
        : reach(lagReach), windowStart(static_cast<std::size_t>(lagReach)),
          windowLength(x.size() - 2 * static_cast<std::size_t>(lagReach)),
          sums(static_cast<std::size_t>(2 * reach + 1)), xVariances(sums.size())
    {
        const std::size_t n = x.size();
        double meanX = 0.0;
        for (double v : x)
            meanX += v;
        meanX /= static_cast<double>(n);

        // The Hann weight of window sample j is (1 - cos(theta (j + 1/2))) / 2; the sines serve the sliding sums.
        const double theta = 2.0 * std::acos(-1.0) / static_cast<double>(windowLength);
        const Complex step = std::polar(1.0, theta);
        const auto phasor = [theta, step](std::size_t j, Complex previous) {
            return j % kRotationResync == 0 ? std::polar(1.0, theta * (static_cast<double>(j) + 0.5)) : previous * step;
        };

        std::vector<double> yTerms(windowLength);
        double weightSum = 0.0, weightedY = 0.0;
        Complex rotation;
        for (std::size_t j = 0; j < windowLength; ++j)
        {
            rotation = phasor(j, rotation);
            yTerms[j] = 0.5 - 0.5 * rotation.real();
            weightSum += yTerms[j];
            weightedY += yTerms[j] * y[windowStart + j];
        }
        const double meanY = weightedY / weightSum;
        for (std::size_t j = 0; j < windowLength; ++j)
        {
            const double centred = y[windowStart + j] - meanY;
            yTerms[j] *= centred;
            yEnergy += yTerms[j] * centred;
        }

        // The weighted Y terms sum to zero, so X's own mean drops out of the sums.
        estimation::correlateAllLags(x.data(), n, yTerms.data(), windowStart, windowLength, reach, sums.data());

        // X's weighted mean and energy at each lag, sliding the window one sample per lag from lag -reach, where it
        // starts at windowStart + reach. Moving a Hann-weighted sum by one sample is one rotation and one edge change.
        std::size_t first = windowStart + static_cast<std::size_t>(reach);
        double plain = 0.0, plainSquares = 0.0;
        Complex turned, turnedSquares;
        for (std::size_t j = 0; j < windowLength; ++j)
        {
            rotation = phasor(j, rotation);
            const double v = x[first + j] - meanX;
            plain += v;
            plainSquares += v * v;
            turned += rotation * v;
            turnedSquares += rotation * (v * v);
        }
        const Complex halfStep = std::polar(1.0, 0.5 * theta);
        for (int i = 0; i <= 2 * reach; ++i)
        {
            const double weightedSum = 0.5 * (plain - turned.real());
            const double weightedSquares = 0.5 * (plainSquares - turnedSquares.real());
            xVariances[static_cast<std::size_t>(i)] = std::max(0.0, weightedSquares - weightedSum * weightedSum / weightSum);
            if (i == 2 * reach)
                break;
            const double entering = x[first - 1] - meanX;
            const double leaving = x[first + windowLength - 1] - meanX;
            plain += entering - leaving;
            plainSquares += entering * entering - leaving * leaving;
            turned = step * turned + halfStep * (entering - leaving);
            turnedSquares = step * turnedSquares + halfStep * (entering * entering - leaving * leaving);
            --first;
        }
    }

    bool usable() const { return yEnergy > 0.0 && std::isfinite(yEnergy); }

    // The normalised correlation at a whole lag.
    double at(int lag) const { return normalised(sums[index(lag)], xVariances[index(lag)]); }

    // The normalised correlation at lag grid / kPhases; the lag's interpolation must stay within reach.
    double atGrid(int grid) const
    {
        const int whole = grid >= 0 ? grid / kPhases : -((-grid + kPhases - 1) / kPhases);
        const int phase = grid - whole * kPhases;
        if (phase == 0)
            return at(whole);
        const auto& taps = interpolationTaps()[static_cast<std::size_t>(phase)];
        double sum = 0.0;
        const double* around = sums.data() + index(whole) - (kInterpolationReach - 1);
        for (std::size_t t = 0; t < taps.size(); ++t)
            sum += taps[t] * around[t];
        // X's energy changes by one sample per lag: linear in between is exact to rounding for the score.
        const double f = static_cast<double>(phase) / kPhases;
        const double variance = (1.0 - f) * xVariances[index(whole)] + f * xVariances[index(whole + 1)];
        return normalised(sum, variance);
    }

private:
    std::size_t index(int lag) const { return static_cast<std::size_t>(lag + reach); }

    double normalised(double sum, double xVariance) const
    {
        // Not clamped to 1: rounding above it must not flatten the top of a perfect match before the parabola.
        return xVariance > 0.0 ? sum / std::sqrt(xVariance * yEnergy) : 0.0;
    }

    int reach;
    std::size_t windowStart;
    std::size_t windowLength;
    std::vector<double> sums;
    std::vector<double> xVariances;
    double yEnergy = 0.0;
};

// The best position within a sample of a whole-lag peak, on the sixteenth-sample grid and then a parabola.
Peak refine(const Correlation& correlation, int lag, int maxLag)
{
    const double sign = correlation.at(lag) < 0.0 ? -1.0 : 1.0;
    const int lowest = std::max(-maxLag * kPhases, (lag - 1) * kPhases);
    const int highest = std::min(maxLag * kPhases, (lag + 1) * kPhases);
    std::array<double, 2 * kPhases + 1> scores {};
    int best = lowest;
    for (int g = lowest; g <= highest; ++g)
    {
        scores[static_cast<std::size_t>(g - lowest)] = sign * correlation.atGrid(g);
        if (scores[static_cast<std::size_t>(g - lowest)] > scores[static_cast<std::size_t>(best - lowest)])
            best = g;
    }
    double centre = scores[static_cast<std::size_t>(best - lowest)];
    double offset = 0.0;
    if (best > lowest && best < highest)
    {
        const double before = scores[static_cast<std::size_t>(best - 1 - lowest)];
        const double after = scores[static_cast<std::size_t>(best + 1 - lowest)];
        const double curvature = before - 2.0 * centre + after;
        if (curvature < 0.0)
        {
            offset = std::clamp(0.5 * (before - after) / curvature, -0.5, 0.5);
            centre -= 0.25 * (before - after) * offset;
        }
    }
    return { (best + offset) / kPhases, sign * centre };
}

// The repetition period of peaks that all fit equally well: their spacing fitted by least squares, doubled when
// neighbours alternate in sign (the signal repeats inverted after half its period).
double periodOf(const std::vector<Peak>& tied)
{
    double spacing = tied.back().position - tied.front().position;
    for (std::size_t i = 1; i < tied.size(); ++i)
        spacing = std::min(spacing, tied[i].position - tied[i - 1].position);
    double sumM = 0.0, sumP = 0.0, sumMM = 0.0, sumMP = 0.0;
    bool halfPeriods = false;
    std::vector<long> steps(tied.size());
    for (std::size_t i = 0; i < tied.size(); ++i)
    {
        steps[i] = std::lround((tied[i].position - tied.front().position) / spacing);
        const double m = static_cast<double>(steps[i]);
        sumM += m;
        sumP += tied[i].position;
        sumMM += m * m;
        sumMP += m * tied[i].position;
        if (i > 0 && (steps[i] - steps[i - 1]) % 2 == 1 && (tied[i].score < 0.0) != (tied[i - 1].score < 0.0))
            halfPeriods = true;
    }
    const double count = static_cast<double>(tied.size());
    const double denominator = count * sumMM - sumM * sumM;
    const double fitted = denominator > 0.0 ? (count * sumMP - sumM * sumP) / denominator : spacing;
    return halfPeriods ? 2.0 * fitted : fitted;
}
} // namespace

LatencyEstimate LatencyEstimation::estimate(const std::vector<double>& x, const std::vector<double>& y, int maxLag)
{
    LatencyEstimate result;
    maxLag = std::clamp(maxLag, 0, kMaxLag);
    const int reach = maxLag + kInterpolationReach + 1;
    if (x.size() != y.size() || x.size() < 2 * static_cast<std::size_t>(reach)
        || x.size() - 2 * static_cast<std::size_t>(reach) < static_cast<std::size_t>(kWindowPerLag * (2 * reach + 1)))
        return result;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
            return result;

    const Correlation correlation(x, y, reach);
    if (!correlation.usable())
        return result;

    double strongest = 0.0;
    for (int lag = -maxLag; lag <= maxLag; ++lag)
        strongest = std::max(strongest, std::abs(correlation.at(lag)));
    if (!(strongest > 0.0))
        return result;
    const auto window = static_cast<double>(x.size() - 2 * static_cast<std::size_t>(reach));
    if (strongest < std::max(kWeakCorrelation, kWeakNoiseMultiple / std::sqrt(window)))
    {
        result.weak = true;
        result.score = strongest;
        return result;
    }

    // Every whole-lag peak of some height is refined before any is compared: a periodic signal's later peak can sit
    // nearer a whole sample than the true one and look better until both are refined.
    std::vector<Peak> peaks;
    for (int lag = -maxLag; lag <= maxLag; ++lag)
    {
        const double here = std::abs(correlation.at(lag));
        if (here < kCandidateFloor * strongest || here < std::abs(correlation.at(lag - 1))
            || here < std::abs(correlation.at(lag + 1)))
            continue;
        const Peak peak = refine(correlation, lag, maxLag);
        // Two whole lags equally high either side of a half-sample peak refine to the same place.
        if (!peaks.empty() && peak.position - peaks.back().position < 0.5)
        {
            if (std::abs(peak.score) > std::abs(peaks.back().score))
                peaks.back() = peak;
            continue;
        }
        peaks.push_back(peak);
    }
    if (peaks.empty())
        return result;

    double best = 0.0;
    for (const auto& peak : peaks)
        best = std::max(best, std::abs(peak.score));
    std::vector<Peak> tied;
    bool anyUpright = false;
    for (const auto& peak : peaks)
        if (std::abs(peak.score) >= best * (1.0 - kTieMargin))
        {
            tied.push_back(peak);
            anyUpright = anyUpright || peak.score > 0.0;
        }

    // The sign of the correlation is the sign of the straight-line fit's slope. An anti-phase match counts only when
    // no upright one fits as well: then the device itself inverts.
    const Peak* chosen = nullptr;
    for (const auto& peak : tied)
    {
        if ((peak.score > 0.0) != anyUpright)
            continue;
        // The shortest lag; of two equally short, Y late.
        if (chosen == nullptr || std::abs(peak.position) < std::abs(chosen->position)
            || (std::abs(peak.position) == std::abs(chosen->position) && peak.position > 0.0))
            chosen = &peak;
    }

    result.found = true;
    result.latencyX = std::max(0.0, chosen->position);
    result.latencyY = std::max(0.0, -chosen->position);
    result.inverted = chosen->score < 0.0;
    result.score = std::min(1.0, std::abs(chosen->score));
    result.periodic = tied.size() > 1;
    result.periodSamples = result.periodic ? periodOf(tied) : 0.0;
    return result;
}
} // namespace Service
