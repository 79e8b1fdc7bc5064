/*
 * Judges whether an X/Y recording pair can be a measurement at all. check rejects empty, unequal
 * or silent pairs, then measures the largest sample difference and the runs held at digital full
 * scale and at each signal's own peak. For a pair that is not identical, it fits a sinusoid to
 * each signal and compares what each fit leaves. The swap decision comes from that comparison or
 * from X alone being held flat at its peak. verdicts then turns the filled diagnosis into
 * messages, pair problems before clipping.
 */
#include "estimation/RecordingChecks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>

namespace Service
{
namespace
{
const double kPi = std::acos(-1.0);
// Upward zero crossings needed to call a signal periodic: a few periods.
constexpr int kMinCrossings = 4;
// Lowest distortion reported, used when the fit leaves nothing or nearly nothing.
constexpr double kFloorDb = -200.0;
// Multiplying by the step rotation gathers rounding error, so the rotation is recomputed exactly
// at every multiple of this many samples.
constexpr std::size_t kRotationResync = 256;

// A NaN never replaces the peak, because std::max keeps its first argument when the comparison is
// false; an empty vector gives 0.
double peakOf(const std::vector<double>& values)
{
    double peak = 0.0;
    for (const double v : values)
        peak = std::max(peak, std::fabs(v));
    return peak;
}

// Any text beyond 599 characters is cut off; the spare arguments default to 0 and are ignored by
// patterns with fewer conversions.
std::string format(const char* pattern, double a, double b = 0.0, double c = 0.0, double d = 0.0)
{
    char text[600];
    std::snprintf(text, sizeof text, pattern, a, b, c, d);
    return text;
}

// Solves the 3x3 system in place by Gaussian elimination with pivoting; false when singular.
bool solve3(std::array<std::array<double, 4>, 3>& m)
{
    // Gauss-Jordan: each pivot column is cleared in every other row, above and below, so the left
    // 3x3 ends up diagonal.
    for (int col = 0; col < 3; ++col)
    {
        int pivot = col;
        for (int row = col + 1; row < 3; ++row)
            if (std::fabs(m[row][col]) > std::fabs(m[pivot][col]))
                pivot = row;
        // Written with a negation so that a NaN pivot also counts as singular.
        if (!(std::fabs(m[pivot][col]) > 0.0))
            return false;
        std::swap(m[col], m[pivot]);
        for (int row = 0; row < 3; ++row)
            if (row != col)
            {
                const double factor = m[row][col] / m[col][col];
                for (int k = col; k < 4; ++k)
                    m[row][k] -= factor * m[col][k];
            }
    }
    // Each row now reads m[row][row] * unknown = m[row][3], so column 3 becomes the solution:
    // sine, cosine and offset, in the basis order below.
    for (int row = 0; row < 3; ++row)
        m[row][3] /= m[row][row];
    return true;
}
} // namespace

// Splits values into runs of equal neighbours; e.g. {0.5,1,1,1,1,0.2} at level 0.999 gives one run
// of 4 samples, below the 8 needed for clipped. NaN never equals itself, so it forms runs of one.
RecordingDiagnosis::Clipping RecordingChecks::clipping(const std::vector<double>& values, double level)
{
    RecordingDiagnosis::Clipping result;
    std::size_t start = 0;
    while (start < values.size())
    {
        std::size_t end = start + 1;
        while (end < values.size() && values[end] == values[start])
            ++end;
        const auto length = static_cast<long>(end - start);
        if (length >= kHeldRun && std::fabs(values[start]) >= level)
        {
            ++result.runs;
            result.samples += length;
            result.longest = std::max(result.longest, length);
        }
        start = end;
    }
    result.clipped = result.samples >= kClippedSamples;
    return result;
}

RecordingDiagnosis::Tone RecordingChecks::tone(const std::vector<double>& values)
{
    RecordingDiagnosis::Tone result;
    const std::size_t n = values.size();
    // Too short: the default frequency of 0 means no tone to check.
    if (n < 16)
        return result;
    double mean = 0.0;
    for (const double v : values)
        mean += v;
    mean /= static_cast<double>(n);

    // The period from the upward zero crossings, each placed between its samples by a straight line.
    int crossings = 0;
    double firstCrossing = 0.0, lastCrossing = 0.0;
    for (std::size_t k = 1; k < n; ++k)
    {
        const double a = values[k - 1] - mean, b = values[k] - mean;
        if (a < 0.0 && b >= 0.0)
        {
            // a < 0 <= b, so a / (a - b) lies in (0, 1]; a = -1, b = 1 places the crossing midway,
            // at k - 0.5.
            const double at = static_cast<double>(k - 1) + a / (a - b);
            if (crossings == 0)
                firstCrossing = at;
            lastCrossing = at;
            ++crossings;
        }
    }
    if (crossings < kMinCrossings || !(lastCrossing > firstCrossing))
        return result;
    // The crossings span crossings - 1 periods; 5 crossings at 10.0 and 50.0 give 4 / 40 = 0.1
    // cycles per sample.
    const double frequency = (crossings - 1) / (lastCrossing - firstCrossing);

    // The least-squares sinusoid (and offset) at that frequency; what it leaves is the distortion and noise. The
    // sine and cosine come from a rotation, recomputed exactly every kRotationResync samples.
    const double omega = 2.0 * kPi * frequency;
    const std::complex<double> step = std::polar(1.0, omega);
    // k = 0 always resyncs, so z's value before each pass never matters and both passes see the
    // same rotations.
    const auto rotation = [&](std::size_t k, std::complex<double> previous) {
        return k % kRotationResync == 0 ? std::polar(1.0, omega * static_cast<double>(k)) : previous * step;
    };
    // Normal equations: columns 0-2 collect the sums of basis products, column 3 the sums of basis
    // times sample.
    std::array<std::array<double, 4>, 3> m {};
    double energy = 0.0;
    std::complex<double> z;
    for (std::size_t k = 0; k < n; ++k)
    {
        z = rotation(k, z);
        const std::array<double, 3> basis { z.imag(), z.real(), 1.0 };
        for (int i = 0; i < 3; ++i)
        {
            for (int j = 0; j < 3; ++j)
                m[i][j] += basis[i] * basis[j];
            m[i][3] += basis[i] * values[k];
        }
        // Energy about the mean, so the offset is not counted as signal and the ratio compares the
        // residual with the varying part only.
        energy += (values[k] - mean) * (values[k] - mean);
    }
    // A constant signal has no energy and is reported as no tone.
    if (!(energy > 0.0) || !solve3(m))
        return result;
    double left = 0.0;
    for (std::size_t k = 0; k < n; ++k)
    {
        z = rotation(k, z);
        const double e = values[k] - (m[0][3] * z.imag() + m[1][3] * z.real() + m[2][3]);
        left += e * e;
    }
    result.frequency = frequency;
    // E.g. left / energy = 1e-3 gives -30 dB.
    result.distortionDb = left > 0.0 ? std::max(kFloorDb, 10.0 * std::log10(left / energy)) : kFloorDb;
    return result;
}

RecordingDiagnosis RecordingChecks::check(const std::vector<double>& x, const std::vector<double>& y)
{
    RecordingDiagnosis d;
    const double peakX = peakOf(x), peakY = peakOf(y);
    // The default diagnosis (difference 1, no verdicts) answers pairs that cannot be compared.
    if (x.empty() || x.size() != y.size() || !(peakX > 0.0) || !(peakY > 0.0))
        return d;
    double largest = 0.0;
    for (std::size_t k = 0; k < x.size(); ++k)
        largest = std::max(largest, std::fabs(x[k] - y[k]));
    // Peaks 0.5 and 1 with a largest difference of 1e-7 give 1e-7, within kIdenticalShare, so
    // identical.
    d.difference = largest / std::max(peakX, peakY);
    d.identical = d.difference <= kIdenticalShare;
    d.x = clipping(x, kFullScale);
    d.y = clipping(y, kFullScale);
    // A clipper's output sits exactly at its own peak, whatever level that is, so the level is
    // taken from each signal.
    d.flatX = clipping(x, kPeakShare * peakX);
    d.flatY = clipping(y, kPeakShare * peakY);
    if (!d.identical)
    {
        d.toneX = tone(x);
        d.toneY = tone(y);
        // Y at -60 dB and X at -30 dB: -30 > -60 + 20, so X carries the harmonics.
        const bool harmonicsOnX = d.toneX.frequency > 0.0 && d.toneY.frequency > 0.0
                                  && d.toneY.distortionDb < kPureToneDb
                                  && d.toneX.distortionDb > d.toneY.distortionDb + kSwapMarginDb;
        // X held at digital full scale has its own verdict: the recorder may have clipped the input alone.
        d.swapped = harmonicsOnX || (d.flatX.clipped && !d.flatY.clipped && !d.x.clipped);
    }
    d.verdicts = verdicts(d);
    return d;
}

std::vector<std::string> RecordingChecks::verdicts(const RecordingDiagnosis& d)
{
    // Pair verdicts come first because they void the measurement.
    auto out = pairVerdicts(d);
    for (auto& verdict : clippingVerdicts(d))
        out.push_back(std::move(verdict));
    return out;
}

std::vector<std::string> RecordingChecks::pairVerdicts(const RecordingDiagnosis& d)
{
    std::vector<std::string> out;
    // Identical signals get this one verdict only; the tone and swap fields stay unset for them.
    if (d.identical)
    {
        const auto equal = d.difference > 0.0 ? format("they differ by at most %.1g of the peak", d.difference)
                                               : std::string("equal sample for sample");
        out.push_back("X and Y are the same signal (" + equal
                      + "): nothing was measured unless the device is a plain wire. Give the device's input as X and "
                        "its output as Y, from different files or channels.");
        return out;
    }
    if (d.swapped)
    {
        // When X is flat at its peak and Y is not, the flat-peak reason is given even if the tone
        // comparison also found harmonics.
        if (d.flatX.clipped && !d.flatY.clipped)
            out.push_back(format("X is held flat at its peak over %.0f runs (%.0f samples) where Y is not: X looks "
                                 "like a clipping device's output. Are the files swapped? X must be the device's "
                                 "input, Y its output.",
                                 static_cast<double>(d.flatX.runs), static_cast<double>(d.flatX.samples)));
        else
            out.push_back(format("X strays from its best sinusoid by %.1f dB (harmonics or noise) where Y is a pure "
                                 "tone (%.1f dB): X looks like the device's output. Are the files swapped? X must be "
                                 "the device's input, Y its output.",
                                 d.toneX.distortionDb, d.toneY.distortionDb));
    }
    return out;
}

std::vector<std::string> RecordingChecks::clippingVerdicts(const RecordingDiagnosis& d)
{
    std::vector<std::string> out;
    // The same signal twice is all there is to say.
    if (d.identical)
        return out;
    const auto held = [](const RecordingDiagnosis::Clipping& c) {
        return format(" is held at digital full scale over %.0f runs (%.0f samples, the longest %.0f): ",
                      static_cast<double>(c.runs), static_cast<double>(c.samples), static_cast<double>(c.longest));
    };
    if (d.y.clipped)
        out.push_back("Y" + held(d.y)
                      + "the recording clipped, so the curve's ends show the recorder's limit, not the device's. "
                        "Record with less gain (unless the device itself clips exactly at full scale).");
    // When Y is also held, at full scale or at its own peak, a swap would not explain the pattern,
    // so only the input's gain is blamed.
    if (d.x.clipped)
        out.push_back("X" + held(d.x)
                      + (d.y.clipped || d.flatY.clipped
                             ? std::string("the input's recording clipped, so X is not what the device received. "
                                           "Record with less gain.")
                             : std::string("the input's recording clipped, or the files are swapped and Y is the "
                                           "input. X must be the device's input, Y its output, recorded with less "
                                           "gain.")));
    return out;
}
} // namespace Service
