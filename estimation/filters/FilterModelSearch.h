// Which filters wrap a device's static curve: starting from the marker sweep's linear response, first-order sections
// are fitted in every low/high-pass mix, split every way between input and output, refined, and kept only where they
// earn their place; the model is accepted only when it explains the recording down to its own noise. Plain C++.
#pragma once

#include "estimation/filters/FilterModelFit.h"

#include <atomic>
#include <string>
#include <vector>

namespace Service
{
enum class FilterStructure
{
    none, // no model explains the device
    staticCurve,
    wiener,      // a filter before the curve
    hammerstein, // a filter after it
    wienerHammerstein
};

struct FilterModelResult
{
    bool success = false; // false: the recording could not be read (error says why); a refusal is a success
    std::string error;
    FilterStructure structure = FilterStructure::none;
    FilterModelParameters parameters; // of the best model found, refused or not
    CoreCurve core;
    // The harmonics' misfit and what noise alone would leave there (from the reference step against its repeat), both
    // relative to the steps' output power: the model is judged on these.
    double residualDb = 0.0;
    double floorDb = 0.0;
    double repeatDb = 0.0; // the whole difference between the reference step and its repeat, relative as above
    double staticResidualDb = 0.0; // the curve alone, no filters
    // The part of the residual no model of harmonics can lower: what lies between the tones' harmonics (noise, a
    // device's aliasing, modulation), relative to the output power as residualDb.
    double betweenDb = 0.0;
    // The residual's rise when the section that moves most easily changes side; NaN without sections.
    double splitMarginDb = 0.0;
    bool positionDetermined = true;
    int evaluations = 0; // of the model, over the whole search
    std::vector<std::string> verdicts;

    // The core on the preset's grid: inputs -1..+1 scaled to the reference step's peak, outputs to the curve's peak.
    std::vector<double> presetCurve;

    static const char* name(FilterStructure s);
    // "before the curve: high-pass 720 Hz, low-pass 5.0 kHz; after it: low-pass 3.0 kHz"
    std::string filterWords() const;
};

class FilterModelSearch
{
public:
    static constexpr int kMaxSections = 4;
    static constexpr double kSectionWorthDb = 1.0;  // a section must lower the residual by this much
    static constexpr double kAcceptAboveFloorDb = 6.0;
    // A noise floor above this (harmonics of the repeat 3 % of the output from the reference's) judges nothing.
    static constexpr double kHighestFloorDb = -30.0;
    static constexpr double kSplitMarginDb = 1.0;   // below this the side of the filters is undetermined
    static constexpr int kScreenEvaluations = 25;   // per split of a mix
    static constexpr int kRefinedCandidates = 2;    // per number of sections, refined in full
    static constexpr int kRefineEvaluations = 200;  // per candidate refined in full
    static constexpr int kMixesPerCount = 2;        // the linear response's best mixes carried into the full fit

    // cancelled (may be null) is looked at between fits: once it is set the search ends within one fit, with
    // success false and the error kCancelled.
    static FilterModelResult search(const FilterModelData& data, const std::atomic<bool>* cancelled = nullptr);
    static FilterModelResult search(const TestSignalLocation& location, const std::vector<float>& dry,
                                    const std::vector<float>& wet, const std::atomic<bool>* cancelled = nullptr);
    static constexpr const char* kCancelled = "cancelled";
};
} // namespace Service
