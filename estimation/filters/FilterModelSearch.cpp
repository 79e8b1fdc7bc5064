/*
 * Searches for the filter, curve, filter structure that explains a located test-signal recording
 * and words a verdict. After reading the harmonics it fits the curve alone, then for each number
 * of sections up to kMaxSections fits every high/low-pass mix to the sweep's linear response. It
 * refines each split of the best mixes between the curve's two sides briefly and the best of those
 * in full, and stops adding sections once the residual nears the noise floor taken from the
 * reference step against its repeat. It then takes the fewest sections within kSectionWorthDb of
 * more, tests whether each section's side matters, and judges the residual against that floor.
 */
#include "estimation/filters/FilterModelSearch.h"

#include "estimation/CaptureLimits.h"
#include "estimation/filters/LevenbergMarquardt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <limits>

namespace Service
{
namespace
{
const double kPi = std::acos(-1.0);
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// The lowest floor trusted: the model's own precision. A noise-free Wiener-Hammerstein device of tanh(3x), run at 4x
// and recorded as 32-bit floats, leaves -110.6 dB in its harmonics (the spline's and the resampling's), its repeat
// nothing.
constexpr double kLowestFloorDb = -100.0;
// The sweep's magnitude carries the curve's compression at each frequency's level, its phase only the filters': the
// magnitude counts less in the start.
constexpr double kMagnitudeWeight = 0.3;
// Four start values per section: fitLinear tries each combination, 4^count of them before ordering
// prunes duplicates.
constexpr std::array<double, 4> kStartCorners { 60.0, 300.0, 1500.0, 7000.0 };
// The evaluation budget of each linear-response fit.
constexpr int kLinearEvaluations = 80;

std::string format(const char* pattern, double a, double b = 0.0, double c = 0.0)
{
    // Takes up to three doubles; text beyond 300 characters is truncated by snprintf.
    char text[300];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

struct LinearFit
{
    FilterChain sections;
    double delay = 0.0;
    // Starts at infinity so any successful fit replaces it; sections stay empty when no start
    // succeeds, and search skips such a mix.
    double cost = std::numeric_limits<double>::infinity();
};

// The sections of one low/high-pass mix fitted to the sweep's linear response (phase and, weighted less, magnitude),
// with a delay beside them: at low frequencies a delay and a low-pass look alike.
LinearFit fitLinear(const FilterModelData& data, int highPasses, int count)
{
    LinearFit best;
    FilterChain shape(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        shape[static_cast<std::size_t>(i)].type = i < highPasses ? FilterSectionType::highPass : FilterSectionType::lowPass;
    // Per sweep point the residual holds the log magnitude ratio, weighted by kMagnitudeWeight,
    // and the ratio's phase, both zero for an exact model; v holds log corners, then the delay in
    // samples.
    const auto residual = [&](const std::vector<double>& v) {
        auto sections = shape;
        for (std::size_t i = 0; i < sections.size(); ++i)
            sections[i].hz = std::exp(v[i]);
        std::vector<double> r;
        for (std::size_t i = 0; i < data.linear.size(); ++i)
        {
            const double hz = data.linearHz[i];
            const auto model = FilterSections::chain(sections, hz, data.rate)
                               * std::polar(1.0, -2.0 * kPi * hz * v.back() / data.rate);
            const auto ratio = data.linear[i] / model;
            r.push_back(kMagnitudeWeight * std::log(std::abs(ratio)));
            r.push_back(std::arg(ratio));
        }
        return r;
    };
    const auto n = static_cast<std::size_t>(count);
    std::vector<double> steps(n + 1, 1e-4), lower(n + 1, std::log(FilterSections::kLowestHz)),
        upper(n + 1, std::log(FilterSections::kHighestShare * data.rate));
    steps.back() = 1e-3;
    // The delay is bounded around zero, not the marker's latency, since the sweep's response has
    // that latency removed already.
    lower.back() = -FilterModelFit::kLatencyRange;
    upper.back() = FilterModelFit::kLatencyRange;
    std::size_t starts = 1;
    for (int i = 0; i < count; ++i)
        starts *= kStartCorners.size();
    // s is read as a base-4 number, one digit choosing each section's start corner; for two
    // low-passes the 16 starts shrink to the 10 with corners not falling.
    for (std::size_t s = 0; s < starts; ++s)
    {
        std::vector<double> v(n + 1, 0.0);
        std::size_t index = s;
        bool ordered = true;
        for (std::size_t i = 0; i < n; ++i)
        {
            v[i] = std::log(kStartCorners[index % kStartCorners.size()]);
            index /= kStartCorners.size();
            // Sections of one type are interchangeable: their starts in rising order only.
            if (i > 0 && shape[i].type == shape[i - 1].type && v[i] < v[i - 1])
                ordered = false;
        }
        if (!ordered)
            continue;
        const auto fit = LevenbergMarquardt::minimise(residual, v, steps, lower, upper, kLinearEvaluations);
        if (fit.success && fit.cost < best.cost)
        {
            best.cost = fit.cost;
            best.sections = shape;
            for (std::size_t i = 0; i < n; ++i)
                best.sections[i].hz = std::exp(fit.parameters[i]);
            best.delay = fit.parameters.back();
        }
    }
    return best;
}

FilterStructure structureOf(const FilterModelParameters& p)
{
    // Filters only before the curve make a Wiener structure, only after it a Hammerstein one.
    if (p.input.empty() && p.output.empty())
        return FilterStructure::staticCurve;
    if (p.output.empty())
        return FilterStructure::wiener;
    if (p.input.empty())
        return FilterStructure::hammerstein;
    return FilterStructure::wienerHammerstein;
}

// A side's corners may be handed to its sections in any order: high-passes (1 - 1/z) and low-passes (1 + 1/z) share
// the poles, and the chain is scaled at 997 Hz. The high-passes take the lowest corners, as an EQ would be set.
FilterChain canonical(FilterChain chain)
{
    std::vector<double> corners;
    std::size_t highPasses = 0;
    for (const auto& s : chain)
    {
        corners.push_back(s.hz);
        highPasses += s.type == FilterSectionType::highPass ? 1 : 0;
    }
    // Sorting hands the lowest corners to the high-passes: a low-pass at 60 Hz and a high-pass at
    // 300 Hz become a high-pass at 60 Hz and a low-pass at 300 Hz.
    std::sort(corners.begin(), corners.end());
    for (std::size_t i = 0; i < chain.size(); ++i)
        chain[i] = { i < highPasses ? FilterSectionType::highPass : FilterSectionType::lowPass, corners[i] };
    return chain;
}

std::vector<double> presetOf(const CoreCurve& core, double amplitude)
{
    // Samples the curve at kCurveGridSize points, g from 0 to kCurveGridLastIndex mapping
    // -amplitude to +amplitude, and scales it to a peak magnitude of one; a curve zero everywhere
    // is left unscaled.
    std::vector<double> curve(static_cast<std::size_t>(kCurveGridSize));
    double peak = 0.0;
    for (int g = 0; g < kCurveGridSize; ++g)
    {
        const double v = core.at(amplitude * (g * 2.0 / kCurveGridLastIndex - 1.0));
        curve[static_cast<std::size_t>(g)] = v;
        peak = std::max(peak, std::fabs(v));
    }
    if (peak > 0.0)
        for (double& v : curve)
            v /= peak;
    return curve;
}
} // namespace

const char* FilterModelResult::name(FilterStructure s)
{
    switch (s)
    {
    case FilterStructure::staticCurve: return "static";
    case FilterStructure::wiener: return "wiener";
    case FilterStructure::hammerstein: return "hammerstein";
    case FilterStructure::wienerHammerstein: return "wiener_hammerstein";
    case FilterStructure::none: break;
    }
    // Reached by none and by any value the switch does not name.
    return "none";
}

std::string FilterModelResult::filterWords() const
{
    if (parameters.input.empty() && parameters.output.empty())
        return "no filters";
    std::string text;
    if (!parameters.input.empty())
        text = "before the curve: " + FilterSections::describe(parameters.input);
    if (!parameters.output.empty())
        text += (text.empty() ? "after the curve: " : "; after it: ") + FilterSections::describe(parameters.output);
    return text;
}

FilterModelResult FilterModelSearch::search(const TestSignalLocation& location, const std::vector<float>& dry,
                                            const std::vector<float>& wet, const std::atomic<bool>* cancelled)
{
    const auto data = FilterModelReader::read(location, dry, wet);
    if (!data.success)
    {
        FilterModelResult r;
        // The locator's own error takes precedence over the generic one.
        r.error = location.error.empty() ? "the recording does not hold every step of the test signal" : location.error;
        return r;
    }
    return search(data, cancelled);
}

FilterModelResult FilterModelSearch::search(const FilterModelData& data, const std::atomic<bool>* cancelled)
{
    FilterModelResult result;
    // A fit takes up to a few hundred milliseconds; the owner of a cancelled search waits for no more than one.
    const auto stopped = [&] {
        // On cancellation the partial result is wiped and carries only kCancelled; it is polled
        // before each refinement but not before the curve-alone fit or the linear fits.
        if (cancelled == nullptr || !cancelled->load())
            return false;
        result = FilterModelResult {};
        result.error = kCancelled;
        return true;
    };
    // Every step must be present: the reference and repeat steps are read by index.
    if (!data.success || data.steps.size() != TestSignal::kSteps.size())
    {
        result.error = "the recording does not hold every step of the test signal";
        return result;
    }
    const double total = data.totalPower();
    if (!(total > 0.0) || !std::isfinite(total))
    {
        result.error = "the wet recording is silent over the steps";
        return result;
    }
    double between = 0.0;
    for (const auto& s : data.steps)
        between += s.between;
    // Both figures are relative to the output's total power and floored at -300 dB; repeatDb
    // counts the repeat's per-step noise once per step.
    result.betweenDb = 10.0 * std::log10(std::max(1e-30, between / total));
    result.repeatDb = 10.0 * std::log10(std::max(1e-30, data.noisePower * data.steps.size() / total));
    // What noise leaves in a least-squares fit: its power in every row but as many as the fit has unknowns.
    const double rowsLeft = static_cast<double>(data.rows()) - (FilterModelFit::kSplineIntervals + 3 + kMaxSections + 1);
    result.floorDb = std::max(kLowestFloorDb, 10.0 * std::log10(std::max(1e-30, data.rowNoise * rowsLeft / total)));

    // The best fit with each number of sections; the curve alone first.
    std::vector<FilterModelFitResult> best(kMaxSections + 1);
    // With no sections, refine moves only the latency.
    FilterModelParameters plain;
    plain.latency = data.markerLatency;
    best[0] = FilterModelFit::refine(data, plain, kRefineEvaluations);
    result.evaluations += best[0].evaluations;
    // best[0] succeeds from here on, so the choice below always finds a model.
    if (!best[0].evaluation.success)
    {
        result.error = "the curve could not be fitted to the steps";
        return result;
    }
    result.staticResidualDb = best[0].residualDb;
    // More sections only while they can still earn their place: no model lowers the residual below the floor.
    for (int count = 1; count <= kMaxSections && data.linear.size() >= 8; ++count)
    {
        const auto& previous = best[static_cast<std::size_t>(count - 1)];
        // A count with no successful candidate leaves previous failed, and the search goes on to
        // the next count.
        if (previous.evaluation.success && previous.residualDb < result.floorDb + kSectionWorthDb)
            break;
        std::vector<LinearFit> mixes;
        // One linear fit per number of high-passes from 0 to count; the cheapest kMixesPerCount
        // are kept, a failed mix sorting last at infinite cost.
        for (int highPasses = 0; highPasses <= count; ++highPasses)
            mixes.push_back(fitLinear(data, highPasses, count));
        std::sort(mixes.begin(), mixes.end(), [](const LinearFit& a, const LinearFit& b) { return a.cost < b.cost; });
        mixes.resize(std::min<std::size_t>(mixes.size(), kMixesPerCount));
        // Every split of every mix is refined briefly; the most promising ones in full.
        std::vector<FilterModelFitResult> screened;
        for (const auto& mix : mixes)
        {
            if (mix.sections.empty())
                continue;
            // Bit i of split sends section i after the curve: for two sections 0 puts both before
            // it, 3 both after, 1 and 2 one on each side.
            for (unsigned split = 0; split < (1u << count); ++split)
            {
                FilterModelParameters start;
                start.latency = data.markerLatency + mix.delay;
                for (std::size_t i = 0; i < mix.sections.size(); ++i)
                    ((split >> i) & 1u ? start.output : start.input).push_back(mix.sections[i]);
                if (stopped())
                    return result;
                auto fit = FilterModelFit::refine(data, start, kScreenEvaluations);
                result.evaluations += fit.evaluations;
                if (fit.evaluation.success)
                    screened.push_back(std::move(fit));
            }
        }
        std::sort(screened.begin(), screened.end(),
                  [](const FilterModelFitResult& a, const FilterModelFitResult& b) { return a.residualDb < b.residualDb; });
        // Only the kRefinedCandidates lowest residuals of the brief refinements are refined in
        // full, and the best becomes this count's model.
        screened.resize(std::min<std::size_t>(screened.size(), kRefinedCandidates));
        auto& bestOfCount = best[static_cast<std::size_t>(count)];
        for (const auto& candidate : screened)
        {
            if (stopped())
                return result;
            auto fit = FilterModelFit::refine(data, candidate.parameters, kRefineEvaluations);
            result.evaluations += fit.evaluations;
            if (fit.evaluation.success && (!bestOfCount.evaluation.success || fit.residualDb < bestOfCount.residualDb))
                bestOfCount = std::move(fit);
        }
    }
    // The fewest sections whose residual lies within kSectionWorthDb of the best with more.
    std::size_t chosen = best.size();
    // Counts go from most to fewest sections; a count replaces the choice when its residual is
    // below the choice's plus kSectionWorthDb, so the bar moves with each choice. With a worth of
    // 3 dB and residuals of -30, -58 and -60 dB for 0, 1 and 2 sections: 2 is chosen, then 1 (-58
    // < -57), but not 0 (-30 > -55).
    for (std::size_t count = best.size(); count-- > 0;)
        if (best[count].evaluation.success
            && (chosen == best.size() || best[count].residualDb < best[chosen].residualDb + kSectionWorthDb))
            chosen = count;
    const auto& model = best[chosen];
    result.parameters = model.parameters;
    // Canonical order is for the report only; the side test below moves the sections as fitted.
    result.parameters.input = canonical(result.parameters.input);
    result.parameters.output = canonical(result.parameters.output);
    result.core = model.evaluation.core;
    result.residualDb = model.residualDb;

    // How firmly each section sits on its side: the residual when it moves across.
    result.splitMarginDb = kNaN;
    for (std::size_t i = 0; i < model.parameters.sections(); ++i)
    {
        if (stopped())
            return result;
        // Each section in turn is appended to the other side's chain and the model refined from
        // there; a failed refinement counts as a margin of 0 dB, and the smallest margin over the
        // sections is kept.
        auto moved = model.parameters;
        if (i < moved.input.size())
        {
            moved.output.push_back(moved.input[i]);
            moved.input.erase(moved.input.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
        {
            const auto j = i - moved.input.size();
            moved.input.push_back(moved.output[j]);
            moved.output.erase(moved.output.begin() + static_cast<std::ptrdiff_t>(j));
        }
        const auto fit = FilterModelFit::refine(data, moved, kRefineEvaluations);
        result.evaluations += fit.evaluations;
        const double margin = fit.evaluation.success ? fit.residualDb - model.residualDb : 0.0;
        result.splitMarginDb = std::isnan(result.splitMarginDb) ? margin : std::min(result.splitMarginDb, margin);
    }
    // With no sections the margin stays NaN and the position counts as determined.
    result.positionDetermined = std::isnan(result.splitMarginDb) || result.splitMarginDb >= kSplitMarginDb;

    // The floor test comes first: above means nothing when the floor itself is too high.
    const double above = result.residualDb - result.floorDb;
    if (result.floorDb > kHighestFloorDb)
    {
        // The yardstick itself is gone: a residual near a floor this high says nothing about the model.
        result.structure = FilterStructure::none;
        result.verdicts.push_back(format("No filter model can be judged: the reference step's harmonics and its "
                                         "repeat's differ by %.1f dB of the output (the device drifts, or the "
                                         "recording is mostly noise), so no residual can show that a model explains "
                                         "the device.",
                                         result.floorDb));
    }
    else if (above > kAcceptAboveFloorDb)
    {
        result.structure = FilterStructure::none;
        result.verdicts.push_back(format("No filter model explains this device: the best model misses the "
                                         "output's harmonics by %.1f dB of its power, %.1f dB above what the "
                                         "recording's noise leaves there (%.1f dB): a curve that depends on level "
                                         "or time, or filters that are not first order.",
                                         result.residualDb, above, result.floorDb));
    }
    else
    {
        result.structure = structureOf(result.parameters);
        // The preset samples the fitted curve over the reference step's input amplitude.
        result.presetCurve = presetOf(result.core, data.steps[TestSignal::kReferenceStep].amplitude);
        if (result.structure == FilterStructure::staticCurve)
            result.verdicts.push_back(format("No filters: the curve alone explains the device, with a residual of "
                                             "%.1f dB against a noise floor of %.1f dB.",
                                             result.residualDb, result.floorDb));
        else
            result.verdicts.push_back("A static curve between filters explains the device (" + result.filterWords()
                                      + format("), with a residual of %.1f dB against a noise floor of %.1f dB; the "
                                               "preset is the curve between them.",
                                               result.residualDb, result.floorDb));
        if (!result.positionDetermined)
            result.verdicts.push_back(format("The filter's position is undetermined: moving a section to the other "
                                             "side of the curve raises the residual by only %.1f dB (the device is "
                                             "linear, or nearly, over the levels played).",
                                             result.splitMarginDb));
    }
    // Reached only when the search ran to its end, a structure of none included; every earlier
    // return leaves success unset here and carries an error instead.
    result.success = true;
    return result;
}
} // namespace Service
