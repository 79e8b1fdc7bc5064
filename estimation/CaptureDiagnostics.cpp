#include "estimation/CaptureDiagnostics.h"

#include "estimation/CaptureLimits.h"
#include "estimation/LocalRegression.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Service
{

namespace
{
using Diagnosis = CaptureDiagnosis;

constexpr double kGridStep = 2.0 / kCurveGridLastIndex;
// A window of the local regression spans twice its bandwidth; a gap wider than that leaves windows with one level.
constexpr double kEstimationWindow = 2.0 * estimation::kBandwidth;
constexpr int kMinMemorySamples = 8; // per side and bin, for a line fit that noise does not dominate
// A branch difference within this many standard errors is what noise alone gives somewhere among 256 bins.
constexpr double kMemoryStandardErrors = 4.0;
// Far above the rounding of a float recording and its interpolation (about 1e-7 of full scale), far below a grid step.
constexpr double kSameLevel = 1e-6;
constexpr int kMaxRepeatPeriod = 16384;
constexpr std::size_t kRepeatProbe = 4096;
constexpr double kMaxSnrDb = 200.0;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kPi = std::acos(-1.0);

double peakOf(const std::vector<double>& values)
{
    double peak = 0.0;
    for (const double v : values)
        peak = std::fabs(v) > peak ? std::fabs(v) : peak;
    return peak;
}

// Divided as the estimation normalises, so that the levels are the ones it saw.
std::vector<double> dividedBy(const std::vector<double>& values, double peak)
{
    std::vector<double> out(values.size());
    for (std::size_t k = 0; k < values.size(); ++k)
        out[k] = values[k] / peak;
    return out;
}

int nearestGridPoint(double x)
{
    return std::clamp(static_cast<int>(std::lround((x + 1.0) * (kCurveGridLastIndex * 0.5))), 0,
                      kCurveGridSize - 1);
}

// The shortest shift after which the input repeats within half a grid step: a test tone whose period is a whole
// number of samples visits only that many levels.
int repeatPeriod(const std::vector<double>& xN)
{
    const std::size_t n = xN.size();
    const auto matches = [&](std::size_t p, std::size_t count) {
        for (std::size_t k = 0; k < count; ++k)
            if (!(std::fabs(xN[k + p] - xN[k]) < 0.5 * kGridStep))
                return false;
        return true;
    };
    for (std::size_t p = 1; p <= static_cast<std::size_t>(kMaxRepeatPeriod) && 2 * p <= n; ++p)
        if (matches(p, std::min(kRepeatProbe, n - p)) && matches(p, n - p))
            return static_cast<int>(p);
    return 0;
}

// The input values the capture holds, those within kSameLevel of their neighbour counted once: a tone that repeats
// after a whole number of samples gives its few levels again and again, while a continuum counts every value it
// visits (chaining neighbours closer than a grid step instead would merge a dense capture into a single level).
int distinctLevels(const std::vector<double>& xN)
{
    std::vector<double> sorted;
    sorted.reserve(xN.size());
    for (const double x : xN)
        if (!std::isnan(x))
            sorted.push_back(x);
    std::sort(sorted.begin(), sorted.end());
    int levels = 0;
    for (std::size_t k = 0; k < sorted.size(); ++k)
        if (k == 0 || sorted[k] - sorted[k - 1] > kSameLevel)
            ++levels;
    return levels;
}

struct LineFit
{
    double value = kNaN;   // at the bin centre
    double variance = 0.0; // of that value, from the scatter of the samples around the line
};

struct LineSums
{
    double count = 0.0, sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0, syy = 0.0;

    void add(double x, double y)
    {
        count += 1.0;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        syy += y * y;
    }

    // The least-squares line through the samples at offset 0 (the bin centre); the mean when x hardly varies.
    LineFit atCentre() const
    {
        LineFit fit;
        if (count < kMinMemorySamples)
            return fit;
        const double d = count * sxx - sx * sx;
        if (std::fabs(d) < 1e-12 * count * count)
        {
            fit.value = sy / count;
            fit.variance = std::max(0.0, syy - sy * fit.value) / (count - 1.0) / count;
            return fit;
        }
        const double slope = (count * sxy - sx * sy) / d;
        fit.value = (sxx * sy - sx * sxy) / d;
        const double scatter = std::max(0.0, syy - fit.value * sy - slope * sxy) / (count - 2.0);
        fit.variance = scatter * sxx / d;
        return fit;
    }
};

std::string format(const char* pattern, double a, double b = 0.0, double c = 0.0)
{
    char text[512];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}
// A low residual names its cause: each calls for a different remedy.
std::string residualVerdict(const Diagnosis::Residual& r)
{
    switch (r.split.cause)
    {
        case ResidualSplit::Cause::Bias:
            return format("The curve misses the capture by only %.1f dB below the signal, yet samples of the same input "
                          "differ by %.1f dB below it: not noise, but a fit that cannot follow this curve's steep parts or "
                          "jumps. The Adaptive algorithm follows them (with Adaptive, lower the smoothing).",
                          r.snrDb, r.split.noiseDb);
        case ResidualSplit::Cause::Variation:
            return format("The capture scatters around the curve, only %.1f dB below the signal, but not from noise "
                          "(%.1f dB within short stretches): the output for the same input changes over the capture, "
                          "a gain that follows the level (a compander) or drift, so no single curve describes it. "
                          "The test signal (ondrel-durud signal) tells level dependence from drift.",
                          r.snrDb, r.split.noiseDb);
        case ResidualSplit::Cause::Noise: break;
    }
    return format("The capture scatters around the curve, only %.1f dB below the signal: noise dominates, so the curve "
                  "is uncertain; record a longer capture or less noise.",
                  r.snrDb);
}
} // namespace

double CaptureDiagnostics::memoryBinCentre(int index)
{
    return (static_cast<double>(index) + 0.5) * 2.0 / kMemoryBins - 1.0;
}

double CaptureDiagnostics::curveAt(const std::vector<double>& curve, double x)
{
    if (curve.empty())
        return kNaN;
    if (curve.size() == 1)
        return curve.front();
    const double last = static_cast<double>(curve.size() - 1);
    const double position = (std::clamp(x, -1.0, 1.0) + 1.0) * 0.5 * last;
    const auto index = std::min(static_cast<std::size_t>(position), curve.size() - 2);
    const double fraction = position - static_cast<double>(index);
    return curve[index] + fraction * (curve[index + 1] - curve[index]);
}

Diagnosis::Coverage CaptureDiagnostics::coverage(const std::vector<double>& xN, double inputPeak)
{
    Diagnosis::Coverage result;
    result.inputPeakDbfs = inputPeak > 0.0 ? 20.0 * std::log10(inputPeak) : -std::numeric_limits<double>::infinity();

    // Per grid point the smallest and largest sample nearest to it: samples sharing a point lie closer than one
    // step, so the levels and the gaps between them follow from neighbouring occupied points alone.
    std::vector<double> lowest(kCurveGridSize, kNaN);
    std::vector<double> highest(kCurveGridSize, kNaN);
    double minimum = 0.0, maximum = 0.0;
    for (const double x : xN)
    {
        if (std::isnan(x))
            continue;
        minimum = std::min(minimum, x);
        maximum = std::max(maximum, x);
        const auto i = static_cast<std::size_t>(nearestGridPoint(x));
        if (std::isnan(lowest[i]))
            lowest[i] = highest[i] = x;
        else
        {
            lowest[i] = std::min(lowest[i], x);
            highest[i] = std::max(highest[i], x);
        }
    }
    result.negative = -minimum;
    result.positive = maximum;

    int filled = 0;
    double previous = kNaN;
    for (std::size_t i = 0; i < lowest.size(); ++i)
    {
        if (std::isnan(lowest[i]))
            continue;
        ++filled;
        if (!std::isnan(previous))
            result.largestGap = std::max(result.largestGap, lowest[i] - previous);
        previous = highest[i];
    }
    result.binsFilled = static_cast<double>(filled) / kCurveGridSize;
    result.distinctLevels = distinctLevels(xN);
    result.repeatPeriod = repeatPeriod(xN);
    return result;
}

Diagnosis::Memory CaptureDiagnostics::memory(const std::vector<double>& xN, const std::vector<double>& yN)
{
    Diagnosis::Memory result;
    result.rising.assign(kMemoryBins, kNaN);
    result.falling.assign(kMemoryBins, kNaN);
    const std::size_t n = std::min(xN.size(), yN.size());
    if (n < 3)
        return result;

    std::vector<LineSums> rising(kMemoryBins), falling(kMemoryBins);
    // A left-out (NaN) output must not become the range.
    double lowY = std::isnan(yN[0]) ? std::numeric_limits<double>::infinity() : yN[0];
    double highY = std::isnan(yN[0]) ? -std::numeric_limits<double>::infinity() : yN[0];
    for (std::size_t k = 1; k + 1 < n; ++k)
    {
        lowY = std::min(lowY, yN[k]);
        highY = std::max(highY, yN[k]);
        // The central difference decides the direction, so a turning sample belongs to neither side.
        const double direction = xN[k + 1] - xN[k - 1];
        if (!(direction != 0.0) || std::isnan(xN[k]) || std::isnan(yN[k]))
            continue;
        const int bin = std::clamp(static_cast<int>((xN[k] + 1.0) * 0.5 * kMemoryBins), 0, kMemoryBins - 1);
        (direction > 0.0 ? rising : falling)[static_cast<std::size_t>(bin)].add(xN[k] - memoryBinCentre(bin), yN[k]);
    }

    const double range = highY - lowY;
    for (std::size_t b = 0; b < static_cast<std::size_t>(kMemoryBins); ++b)
    {
        const LineFit up = rising[b].atCentre(), down = falling[b].atCentre();
        result.rising[b] = up.value;
        result.falling[b] = down.value;
        if (range > 0.0 && !std::isnan(up.value) && !std::isnan(down.value))
        {
            // Only the part of the difference that noise cannot explain counts as memory.
            const double beyondNoise = std::fabs(up.value - down.value)
                                       - kMemoryStandardErrors * std::sqrt(up.variance + down.variance);
            result.gap = std::max(result.gap, beyondNoise / range);
        }
    }
    result.detected = result.gap > kMemoryThreshold;
    return result;
}

Diagnosis::Residual CaptureDiagnostics::residual(const std::vector<double>& xN, const std::vector<double>& yN,
                                                 const std::vector<double>& curve)
{
    double signal = 0.0, error = 0.0;
    const std::size_t n = std::min(xN.size(), yN.size());
    for (std::size_t k = 0; k < n; ++k)
    {
        const double e = yN[k] - curveAt(curve, xN[k]);
        if (std::isnan(e))
            continue;
        signal += yN[k] * yN[k];
        error += e * e;
    }
    Diagnosis::Residual result;
    result.snrDb = error > 0.0 ? std::min(kMaxSnrDb, 10.0 * std::log10(signal / error)) : kMaxSnrDb;
    if (n > 0)
        result.split = ResidualSplit::of(xN, yN, error / static_cast<double>(n), signal / static_cast<double>(n));
    return result;
}

Diagnosis::Harmonics CaptureDiagnostics::harmonics(const std::vector<double>& curve)
{
    constexpr int kHighest = 9;
    std::vector<double> sine(kSinePoints), cosine(kSinePoints);
    for (int k = 0; k < kSinePoints; ++k)
    {
        const double phase = 2.0 * kPi * k / kSinePoints;
        sine[static_cast<std::size_t>(k)] = std::sin(phase);
        cosine[static_cast<std::size_t>(k)] = std::cos(phase);
    }
    // The quarter points are exact, so the sine reaches -1 and +1 and the curve's ends are driven.
    sine[kSinePoints / 4] = 1.0;
    sine[3 * kSinePoints / 4] = -1.0;

    std::array<double, kHighest + 1> re {}, im {};
    for (int k = 0; k < kSinePoints; ++k)
    {
        const double v = curveAt(curve, sine[static_cast<std::size_t>(k)]);
        for (int h = 1; h <= kHighest; ++h)
        {
            const auto index = static_cast<std::size_t>((h * k) % kSinePoints);
            re[static_cast<std::size_t>(h)] += v * cosine[index];
            im[static_cast<std::size_t>(h)] += v * sine[index];
        }
    }

    Diagnosis::Harmonics result;
    result.levelsDb.fill(kHarmonicFloorDb);
    const double fundamental = std::hypot(re[1], im[1]);
    double total = 0.0, strongestLevel = 0.0;
    for (int h = 1; h <= kHighest; ++h)
    {
        const double level = std::hypot(re[static_cast<std::size_t>(h)], im[static_cast<std::size_t>(h)]);
        total += level * level;
        if (level > strongestLevel)
        {
            strongestLevel = level;
            result.strongest = h;
        }
    }
    if (total > 0.0)
    {
        result.fundamentalDb = fundamental > 0.0 ? std::max(kHarmonicFloorDb, 20.0 * std::log10(fundamental / std::sqrt(total)))
                                                 : kHarmonicFloorDb;
        result.fundamentalAbsent = result.fundamentalDb < kFundamentalAbsentDb;
    }
    if (!(fundamental > 0.0))
        return result;
    double power = 0.0;
    for (int h = 2; h <= kHighest; ++h)
    {
        const double ratio = std::hypot(re[static_cast<std::size_t>(h)], im[static_cast<std::size_t>(h)]) / fundamental;
        power += ratio * ratio;
        result.levelsDb[static_cast<std::size_t>(h - 2)] =
            ratio > 0.0 ? std::max(kHarmonicFloorDb, 20.0 * std::log10(ratio)) : kHarmonicFloorDb;
    }
    result.thdPercent = 100.0 * std::sqrt(power);
    return result;
}

Diagnosis::Latency CaptureDiagnostics::latency(const LatencyCheckInput& input)
{
    Diagnosis::Latency result;
    result.appliedX = input.appliedX;
    result.appliedY = input.appliedY;
    result.uncorrelated = !input.found && input.uncorrelated;
    if (!input.found)
        return result;
    result.estimated = true;
    result.estimatedX = input.estimatedX;
    result.estimatedY = input.estimatedY;
    result.inverted = input.inverted;
    result.periodic = input.periodic;
    result.periodSamples = input.periodSamples;
    result.loopBeforeAlignment = input.loopBeforeAlignment;

    // Only the difference of the two latencies aligns anything; a periodic signal fits any whole number of periods.
    double off = (input.estimatedX - input.estimatedY) - (input.appliedX - input.appliedY);
    if (input.periodic && input.periodSamples > 0.0)
        off = std::remainder(off, input.periodSamples);
    result.differs = std::fabs(off) > kLatencyTolerance;
    return result;
}

std::vector<std::string> CaptureDiagnostics::verdicts(const CaptureDiagnosis& d)
{
    std::vector<std::string> out;
    if (!d.success)
        return out;

    // A pair of recordings that cannot be a measurement outweighs everything fitted to it; a clipped one spoils the
    // curve's ends, less than a wrong alignment spoils all of it.
    out = RecordingChecks::pairVerdicts(d.recording);

    if (d.latency.estimated && d.latency.differs)
    {
        const bool yLate = d.latency.estimatedX >= d.latency.estimatedY;
        const auto pattern = "The capture was aligned with latency X %.2f and Y %.2f, but the signals line up at latency "
                             + std::string(yLate ? "X" : "Y") + " %.2f: set that latency and measure again.";
        out.push_back(format(pattern.c_str(), d.latency.appliedX, d.latency.appliedY,
                             yLate ? d.latency.estimatedX : d.latency.estimatedY));
    }

    // The alignment closed a loop that a periodic signal cannot attribute: "looks sound" would be unfounded.
    if (d.latency.estimated && d.latency.periodic && d.latency.loopBeforeAlignment && !d.latency.differs)
        out.push_back("A single tone cannot tell a delay from hysteresis: the unaligned capture shows a loop that the "
                      "latency closes, and a device with memory would show the same loop. Measure with the test signal "
                      "(ondrel-durud signal, then measure --test-signal) to tell them apart.");

    for (auto& verdict : RecordingChecks::clippingVerdicts(d.recording))
        out.push_back(std::move(verdict));

    for (const auto& [name, reach] : { std::pair<const char*, double> { "negative", d.coverage.negative },
                                       std::pair<const char*, double> { "positive", d.coverage.positive } })
        if (reach < kReachThreshold)
            out.push_back("The " + std::string(name) + format(" side reached only %.0f %% of the peak: that part of the "
                                                              "curve is extrapolated.",
                                                              100.0 * std::max(0.0, reach)));

    if (d.coverage.largestGap > kEstimationWindow)
    {
        const auto levels = format("Only %.0f input levels were measured", d.coverage.distinctLevels);
        if (d.coverage.repeatPeriod > 0)
            out.push_back(levels + format(": the test tone repeats every %.0f samples. Use a tone that does not divide "
                                          "the sample rate, such as 997 Hz, or a slow sweep.",
                                          d.coverage.repeatPeriod));
        else
            out.push_back(levels + format(", with gaps up to %.2f of full scale: the curve between them is guessed. "
                                          "Use a signal that passes through every level, such as a 997 Hz sine or a "
                                          "slow sweep.",
                                          d.coverage.largestGap));
    }

    if (d.memory.detected)
        out.push_back(format("The rising and falling curves differ by %.0f %% of the output range: the device has "
                             "memory (hysteresis, filtering or bias shift), so one curve cannot describe it.",
                             100.0 * d.memory.gap));

    // Memory scatters the capture around any single curve too; its own verdict already names that cause.
    if (d.residual.snrDb < kResidualThresholdDb && !d.memory.detected)
        out.push_back(residualVerdict(d.residual));
    return out;
}

bool CaptureDiagnostics::showsLoop(const std::vector<double>& x, const std::vector<double>& y)
{
    const double peakX = peakOf(x), peakY = peakOf(y);
    if (x.size() != y.size() || !(peakX > 0.0) || !(peakY > 0.0))
        return false;
    return memory(dividedBy(x, peakX), dividedBy(y, peakY)).detected;
}

CaptureDiagnosis CaptureDiagnostics::analyse(const std::vector<double>& x, const std::vector<double>& y,
                                             const std::vector<double>& curve, const LatencyCheckInput* latencyInput)
{
    CaptureDiagnosis d;
    if (latencyInput != nullptr)
        d.latency = latency(*latencyInput);
    const double peakX = peakOf(x), peakY = peakOf(y);
    if (x.empty() || x.size() != y.size() || curve.size() < 2 || !(peakX > 0.0) || !(peakY > 0.0))
        return d;

    const auto xN = dividedBy(x, peakX);
    const auto yN = dividedBy(y, peakY);
    d.coverage = coverage(xN, peakX);
    d.memory = memory(xN, yN);
    d.residual = residual(xN, yN, curve);
    d.harmonics = harmonics(curve);
    d.recording = RecordingChecks::check(x, y);
    d.success = true;
    d.verdicts = verdicts(d);
    return d;
}

} // namespace Service
