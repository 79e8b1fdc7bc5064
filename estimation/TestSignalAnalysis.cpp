/*
 * Turns a located recording into the analysis of its staircase. Each step's window is aligned,
 * fitted by a binned least-squares curve on a normalised scale, and diagnosed, and the reference
 * step is also fitted by the capture service to make the preset. The reference curve's jumps are
 * then found and masked out of the later diagnostics and comparisons. Each level and frequency
 * step's curve is compared with the reference, and the repeat step gives the drift; these
 * distances set the flags and verdicts. The sweep's harmonics are read last, against the reference
 * curve, and any failing step or reference fit stops the analysis with an error and success false.
 */
#include "estimation/TestSignalAnalysis.h"

#include "estimation/SincDelay.h"
#include "estimation/TransferFunctionCaptureService.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Service
{
namespace
{
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// A distance of exactly zero (identical curves) is reported as this.
constexpr double kFloorDb = -200.0;

// Builds text from up to three doubles; a pattern may use fewer of them, and snprintf cuts
// anything past 399 characters.
std::string format(const char* pattern, double a, double b = 0.0, double c = 0.0)
{
    char text[400];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

// Largest magnitude, or 0 for an empty vector; NaN values are passed over because std::max keeps
// its first argument when the comparison with NaN is false, which lets analyse measure outputs it
// has masked with NaN.
double peakOf(const std::vector<double>& values)
{
    double peak = 0.0;
    for (const double v : values)
        peak = std::max(peak, std::fabs(v));
    return peak;
}

// The step's curve on the normalised scale, on the 16384-point grid: per bin of kStepBins the least-squares line
// through its samples, read at the bin's centre, and straight lines between the centres. A quick and nearly
// unbiased fit for comparing steps with each other; the preset is fitted by the estimation proper.
std::vector<double> binnedCurve(const std::vector<double>& xN, const std::vector<double>& yN)
{
    constexpr int kBins = TestSignalAnalyser::kStepBins;
    constexpr int kMinSamples = 8;
    std::vector<double> n(kBins), sx(kBins), sy(kBins), sxx(kBins), sxy(kBins);
    const auto centre = [](int b) { return (b + 0.5) * 2.0 / kBins - 1.0; };
    for (std::size_t k = 0; k < xN.size(); ++k)
    {
        // Bin of x on [-1, 1]: x = -1 gives bin 0, and x = 1 would give 512, which is clamped into
        // the last bin. dx is measured from the bin's centre, so the line's intercept is its value
        // at the centre.
        const int b = std::clamp(static_cast<int>((xN[k] + 1.0) * 0.5 * kBins), 0, kBins - 1);
        const auto i = static_cast<std::size_t>(b);
        const double dx = xN[k] - centre(b);
        n[i] += 1.0;
        sx[i] += dx;
        sy[i] += yN[k];
        sxx[i] += dx * dx;
        sxy[i] += dx * yN[k];
    }
    std::vector<double> centres, values;
    for (int b = 0; b < kBins; ++b)
    {
        const auto i = static_cast<std::size_t>(b);
        // Bins with fewer than 8 samples are left out rather than fitted from a handful of points;
        // the line between their neighbours' centres bridges them.
        if (n[i] < kMinSamples)
            continue;
        const double d = n[i] * sxx[i] - sx[i] * sx[i];
        // Intercept of the least-squares line in dx, (Sxx Sy - Sx Sxy) / (n Sxx - Sx²); when the
        // samples' dx nearly coincide the determinant vanishes and the bin's mean is used instead.
        const double value = std::fabs(d) > 1e-12 * n[i] * n[i] ? (sxx[i] * sy[i] - sx[i] * sxy[i]) / d : sy[i] / n[i];
        centres.push_back(centre(b));
        values.push_back(value);
    }
    std::vector<double> curve(static_cast<std::size_t>(kCurveGridSize), kNaN);
    // With fewer than two fitted bins no line can be drawn, so the whole grid stays NaN, which
    // analyseStep reads as failure.
    if (centres.size() < 2)
        return curve;
    std::size_t segment = 0;
    for (int g = 0; g < kCurveGridSize; ++g)
    {
        const double x = g * 2.0 / kCurveGridLastIndex - 1.0;
        // Centres ascend, so the segment only moves forward as x grows; it stops at the last pair,
        // which also serves every x beyond the last centre.
        while (segment + 2 < centres.size() && x > centres[segment + 1])
            ++segment;
        // Beyond the outermost centres the end lines continue: a sine's peak lies half a bin past them.
        const double t = (x - centres[segment]) / (centres[segment + 1] - centres[segment]);
        curve[static_cast<std::size_t>(g)] = values[segment] + t * (values[segment + 1] - values[segment]);
    }
    return curve;
}

TestSignalStepResult analyseStep(const TestSignalStep& step, const TestSignalAnalyser::AlignedStep& aligned)
{
    TestSignalStepResult result;
    result.step = step;
    result.invarianceDb = kNaN;
    // Any non-finite sample in either half fails the step before its peaks are taken, leaving
    // success false and invarianceDb NaN.
    for (std::size_t k = 0; k < std::min(aligned.x.size(), aligned.y.size()); ++k)
        if (!std::isfinite(aligned.x[k]) || !std::isfinite(aligned.y[k]))
            return result;
    result.peakX = peakOf(aligned.x);
    result.peakY = peakOf(aligned.y);
    if (aligned.x.empty() || aligned.x.size() != aligned.y.size() || !(result.peakX > 0.0) || !(result.peakY > 0.0))
        return result;
    std::vector<double> xN(aligned.x.size()), yN(aligned.y.size());
    for (std::size_t k = 0; k < xN.size(); ++k)
    {
        // Dividing by each half's own peak puts both on [-1, 1], so steps at -24 and 0 dBFS are
        // binned on the same grid and brought back to scale through at.
        xN[k] = aligned.x[k] / result.peakX;
        yN[k] = aligned.y[k] / result.peakY;
    }
    result.curve = binnedCurve(xN, yN);
    // Only the first point is checked: from finite samples binnedCurve fills either every grid
    // point or none of them.
    if (std::isnan(result.curve.front()))
        return result;
    result.diagnosis = CaptureDiagnostics::analyse(aligned.x, aligned.y, result.curve);
    // Taken from the step's own binned fit; analyse later replaces the reference's diagnosis, but
    // not this value.
    result.stepFitSnrDb = result.diagnosis.residual.snrDb;
    result.success = true;
    return result;
}

// "-24 to -12" or "-6"
std::string range(double low, double high)
{
    return low == high ? format("%.0f", low) : format("%.0f to %.0f", low, high);
}
} // namespace

double TestSignalStepResult::at(double x) const
{
    // x is scaled into the normalised input, read from the curve and scaled back by the output
    // peak; a step with no input peak has no scale and gives NaN.
    return peakX > 0.0 ? peakY * CaptureDiagnostics::curveAt(curve, x / peakX) : kNaN;
}

std::vector<double> TestSignalAnalyser::findJumps(const TestSignalStepResult& step)
{
    constexpr int kBins = kStepBins;
    constexpr int kAway = 3; // bins to the steps compared with: beyond the smear of a jump inside one bin
    std::vector<double> values(kBins);
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (int b = 0; b < kBins; ++b)
    {
        // The curve is read at each bin's centre, the same centres binnedCurve fitted.
        const double v = CaptureDiagnostics::curveAt(step.curve, (b + 0.5) * 2.0 / kBins - 1.0);
        values[static_cast<std::size_t>(b)] = v;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    std::vector<double> jumps;
    // A flat curve, or one whose values compare false, has no range to measure jumps against.
    if (!(high > low))
        return jumps;
    const auto difference = [&](int b) {
        // Differences beyond either end count as 0, so near the edges the contrast test compares
        // only with the side that exists.
        return b < 0 || b + 1 >= kBins ? 0.0
                                       : std::fabs(values[static_cast<std::size_t>(b + 1)] - values[static_cast<std::size_t>(b)]);
    };
    for (int b = 0; b + 1 < kBins; ++b)
    {
        const double d = difference(b);
        // Example: with a range of 2, a step of 0.05 between two bins passes the 1 % share (0.02),
        // and it is a jump if the steps three bins on either side are both below 0.0125.
        if (d > kJumpShare * (high - low) && d > kJumpContrast * std::max(difference(b - kAway), difference(b + kAway)))
            jumps.push_back(step.peakX * (b + 1) * 2.0 / kBins - step.peakX); // the edge between the two bins
    }
    return jumps;
}

double TestSignalAnalyser::distanceDb(const TestSignalStepResult& a, const TestSignalStepResult& b,
                                      const std::vector<double>& jumps, double band)
{
    return largestDistance(a, b, jumps, band).db;
}

TestSignalAnalyser::Distance TestSignalAnalyser::largestDistance(const TestSignalStepResult& a,
                                                                 const TestSignalStepResult& b,
                                                                 const std::vector<double>& jumps, double band)
{
    double low = std::numeric_limits<double>::infinity(), high = -low;
    // b's output range over its own full input is the scale for the distance.
    for (int i = 0; i < kComparisonPoints; ++i)
    {
        const double v = b.at(b.peakX * (2.0 * i / (kComparisonPoints - 1) - 1.0));
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // Only inputs that both curves reach are compared, trimmed to 95 % because the outermost bins
    // hold few samples.
    const double reach = kSharedRange * std::min(a.peakX, b.peakX);
    double largest = 0.0;
    double where = kNaN;
    for (int i = 0; i < kComparisonPoints; ++i)
    {
        const double x = reach * (2.0 * i / (kComparisonPoints - 1) - 1.0);
        if (std::any_of(jumps.begin(), jumps.end(), [&](double jump) { return std::fabs(x - jump) < band; }))
            continue;
        const double distance = std::fabs(a.at(x) - b.at(x));
        if (distance > largest) // a NaN distance (an input a curve does not reach) is passed over
        {
            largest = distance;
            where = x;
        }
    }
    // A flat or unreadable output range for b gives 0 dB with no position.
    if (!(high > low) || std::isnan(largest))
        return { 0.0, kNaN };
    // Relative to b's range: a largest distance of 2 % of it gives 20 log10(0.02) ≈ -33.98 dB,
    // just above kInvarianceThresholdDb. Exact agreement at every input gives kFloorDb, with x
    // left NaN.
    return { largest > 0.0 ? std::max(kFloorDb, 20.0 * std::log10(largest / (high - low))) : kFloorDb, where };
}

TestSignalAnalyser::AlignedStep TestSignalAnalyser::align(const TestSignalLocation& location,
                                                          const std::vector<float>& dry, const std::vector<float>& wet,
                                                          std::size_t step)
{
    AlignedStep aligned;
    const long long first = location.windowStart(step);
    const auto length = static_cast<long long>(TestSignal::kCaptureLength);
    // A window outside either recording leaves both halves empty, which analyseStep then rejects
    // as a failed step.
    if (first < 0 || first + length > static_cast<long long>(std::min(dry.size(), wet.size())))
        return aligned;
    // x is read from the dry signal by SincDelay::read at the located latency, and y is copied
    // straight from the wet one over the same indices, so sample k of each half belongs with the
    // other.
    aligned.x = SincDelay::read(dry, first, TestSignal::kCaptureLength, location.latency);
    aligned.y.assign(wet.begin() + first, wet.begin() + first + length);
    return aligned;
}

TestSignalAnalysis TestSignalAnalyser::analyse(const TestSignalLocation& location, const std::vector<float>& dry,
                                               const std::vector<float>& wet, std::uint8_t strategyCode, int smoothing)
{
    TestSignalAnalysis a;
    if (!location.complete)
    {
        a.error = location.error.empty() ? "the recording does not hold every step" : location.error;
        return a;
    }
    std::vector<AlignedStep> steps;
    std::vector<double> referenceFit;
    // Every step is aligned first; the steps are then analysed in order, and the first failure
    // ends the analysis, its step numbered from 1 in the error.
    for (std::size_t s = 0; s < TestSignal::kSteps.size(); ++s)
        steps.push_back(align(location, dry, wet, s));
    for (std::size_t s = 0; s < steps.size(); ++s)
    {
        a.steps.push_back(analyseStep(TestSignal::kSteps[s], steps[s]));
        if (!a.steps.back().success)
        {
            a.error = format("no curve could be fitted to step %.0f: is the wet recording silent there, or damaged?",
                             static_cast<double>(s + 1));
            return a;
        }
        if (s == TestSignal::kReferenceStep)
        {
            // Only the reference step is also fitted by the capture service with the asked
            // strategy and smoothing; its smoothed bins become the preset and must fill the whole
            // grid.
            const auto capture = TransferFunctionCaptureService::capture(steps[s].x, steps[s].y, strategyCode, smoothing);
            if (!capture.success || capture.smoothedBins.size() < static_cast<std::size_t>(kCurveGridSize))
            {
                a.error = "the reference step's curve could not be fitted";
                return a;
            }
            a.presetCurve.assign(capture.smoothedBins.begin(), capture.smoothedBins.begin() + kCurveGridSize);
            // The reference's diagnostics judge the preset's own fit, as an ordinary capture's do.
            referenceFit = capture.rawBins;
            a.presetRawFit = capture.rawBins;
            // Replaces the diagnosis that analyseStep made from the binned fit; stepFitSnrDb keeps
            // the value from that binned fit.
            a.steps.back().diagnosis = CaptureDiagnostics::analyse(steps[s].x, steps[s].y, referenceFit);
        }
    }

    // Read only after the loop, once all nine step results exist.
    const auto& reference = a.reference();
    a.jumps = findJumps(reference);
    // Three reference bins in recording units: one bin spans 2 peakX / 512, so a peak of 1.0 gives
    // a band of about 0.0117 on either side of each jump.
    a.jumpBand = kJumpBandBins * 2.0 * reference.peakX / kStepBins;
    if (!a.jumps.empty())
    {
        // Beside a jump a misalignment far below a sample moves samples across it, which the rising and falling
        // curves would show as a loop: the diagnostics leave those samples out.
        for (std::size_t s = 0; s < steps.size(); ++s)
        {
            // A copy, so the unmasked windows are left whole; only the diagnostics see the NaN
            // outputs.
            auto masked = steps[s];
            for (std::size_t k = 0; k < masked.x.size(); ++k)
                if (std::any_of(a.jumps.begin(), a.jumps.end(),
                                [&](double jump) { return std::fabs(masked.x[k] - jump) < a.jumpBand; }))
                    masked.y[k] = kNaN;
            // The fits are on the scale of the whole step's output peak, the diagnostics divide by the peak of what
            // is left: the peak of a curve that jumps may lie in the band.
            const double left = peakOf(masked.y);
            // When masking leaves no nonzero output, the step keeps its earlier diagnosis.
            if (!(left > 0.0))
                continue;
            // The reference is diagnosed again against the preset's raw fit, and every other step
            // against its binned curve, each rescaled to the remaining peak.
            auto fit = s == TestSignal::kReferenceStep ? referenceFit : a.steps[s].curve;
            for (double& v : fit)
                v *= a.steps[s].peakY / left;
            a.steps[s].diagnosis = CaptureDiagnostics::analyse(masked.x, masked.y, fit);
        }
    }
    double worstLevelDb = kFloorDb, worstFrequencyDb = kFloorDb;
    // These are read only when some level step passed the threshold, by which point both have been
    // set; all level steps are at or below 0 dBFS, so starting low at 0 loses nothing.
    double dependentLow = 0.0, dependentHigh = -1000.0;
    std::string dependentFrequencies;
    for (std::size_t s = 0; s < TestSignal::kLevelSteps; ++s)
    {
        if (s == TestSignal::kReferenceStep)
            continue;
        auto& step = a.steps[s];
        // The reference step is skipped by the loop and keeps its NaN invarianceDb.
        step.invarianceDb = distanceDb(step, reference, a.jumps, a.jumpBand);
        worstLevelDb = std::max(worstLevelDb, step.invarianceDb);
        if (step.invarianceDb > kInvarianceThresholdDb)
        {
            dependentLow = std::min(dependentLow, step.step.dbfs);
            dependentHigh = std::max(dependentHigh, step.step.dbfs);
        }
    }
    for (const std::size_t s : TestSignal::kFrequencySteps)
    {
        auto& step = a.steps[s];
        step.invarianceDb = distanceDb(step, reference, a.jumps, a.jumpBand);
        worstFrequencyDb = std::max(worstFrequencyDb, step.invarianceDb);
        if (step.invarianceDb > kInvarianceThresholdDb)
            dependentFrequencies += (dependentFrequencies.empty() ? "" : " and ") + format("%.0f", step.step.frequency);
    }
    // The repeat step's distance is kept only as driftDb, so its invarianceDb stays NaN.
    a.driftDb = distanceDb(a.steps[TestSignal::kRepeatStep], reference, a.jumps, a.jumpBand);

    double memoryGap = 0.0;
    for (std::size_t s = 0; s < a.steps.size(); ++s)
        if (a.steps[s].step.frequency == TestSignal::kToneHz && a.steps[s].diagnosis.memory.detected)
        {
            // Memory is judged on the 997 Hz steps only, the level staircase and the repeat, and
            // the verdict reports the largest gap among them.
            a.memory = true;
            memoryGap = std::max(memoryGap, a.steps[s].diagnosis.memory.gap);
        }
    a.levelDependent = worstLevelDb > kInvarianceThresholdDb;
    a.frequencyDependent = worstFrequencyDb > kInvarianceThresholdDb;
    a.drifting = a.driftDb > kDriftThresholdDb;
    a.isStatic = !(a.memory || a.levelDependent || a.frequencyDependent || a.drifting);
    a.staticWithinDb = std::max({ worstLevelDb, worstFrequencyDb, a.driftDb });

    if (a.memory)
        a.verdicts.push_back(format("At the marker's latency of %.2f samples the rising and falling curves of the 997 Hz "
                                    "tone still differ by %.0f %% of the output range: the device has memory "
                                    "(hysteresis, or filtering that no delay removes), so no single curve describes it.",
                                    location.latency, 100.0 * memoryGap));
    if (a.levelDependent)
        a.verdicts.push_back("The curve depends on level: at " + range(dependentLow, dependentHigh)
                             + format(" dBFS it lies up to %.1f dB of the output range from the 0 dBFS curve "
                                      "(compression, bias shift or sag); the preset is right only at 0 dBFS.",
                                      worstLevelDb));
    if (a.frequencyDependent)
        a.verdicts.push_back("The curve depends on frequency: at " + dependentFrequencies
                             + format(" Hz it lies up to %.1f dB of the output range from the 997 Hz curve, the mark "
                                      "of filtering before or after the shaper; the preset is right only near 997 Hz.",
                                      worstFrequencyDb));
    if (a.drifting)
        a.verdicts.push_back(format("The device drifts: the first and last 0 dBFS 997 Hz curves lie %.1f dB of the "
                                    "output range apart; let it settle and record again.",
                                    a.driftDb));
    // A recording that cannot be a measurement (clipped, the same signal twice, swapped) outweighs every comparison
    // of its steps, and nothing measured from it is called trustworthy.
    const auto& recording = a.reference().diagnosis.recording.verdicts;
    // The reference's recording verdicts go first, and any of them denies isStatic whatever the
    // comparisons say.
    a.verdicts.insert(a.verdicts.begin(), recording.begin(), recording.end());
    a.isStatic = a.isStatic && recording.empty();
    if (a.isStatic)
        a.verdicts.push_back(format("The device is static within %.1f dB of its output range across level, frequency "
                                    "and time: the preset is trustworthy.",
                                    a.staticWithinDb));

    // The harmonics are predicted from the reference curve on the recording's scale, at the
    // located marker's peak; an analysis that reaches this point succeeds even when its verdicts
    // warn.
    a.harmonics = SweepHarmonics::analyse(
        wet, location.layout, location.markerStart(), location.latency,
        [&reference](double x) { return reference.at(x); }, location.markerPeak);
    a.success = true;
    return a;
}
} // namespace Service
