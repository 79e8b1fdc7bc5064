// The fit of one filter structure y = G f(H x) to a test-signal recording: for given filters and latency the static
// curve f, a cubic B-spline, is the linear least-squares fit to the steps' harmonics (variable projection), and the
// corners and latency are refined by Levenberg-Marquardt on what is left. Plain C++, any thread.
#pragma once

#include "estimation/filters/FilterModelData.h"
#include "estimation/filters/FilterSections.h"

#include <vector>

namespace Service
{
// The static curve between the filters, in recording units over -limit..+limit (beyond, its end values).
struct CoreCurve
{
    double limit = 1.0;
    std::vector<double> coefficients; // of the uniform cubic B-spline basis
    double at(double v) const;
};

struct FilterModelParameters
{
    FilterChain input;  // H
    FilterChain output; // G
    double latency = 0.0; // samples the output is late, as TestSignalLocation::latency

    std::size_t sections() const { return input.size() + output.size(); }
};

struct FilterModelEvaluation
{
    bool success = false;
    std::vector<double> residual; // weighted so that its sum of squares is the harmonics' misfit power
    double misfitPower = 0.0;     // summed over the steps, mean square units
    CoreCurve core;
};

struct FilterModelFitResult
{
    FilterModelParameters parameters;
    FilterModelEvaluation evaluation;
    double residualDb = 0.0;
    int evaluations = 0;
};

class FilterModelFit
{
public:
    static constexpr int kSplineIntervals = 32;
    static constexpr int kPhasePoints = 512; // samples of one period of f(u sin t): harmonics up to 255
    static constexpr double kLatencyRange = 4.0; // samples either side of the marker's latency

    static FilterModelEvaluation evaluate(const FilterModelData& data, const FilterModelParameters& p);

    // The harmonics' misfit relative to the output power, in dB. What lies between the harmonics (noise, a device's
    // aliases) no model of them can lower: it is reported apart and not judged.
    static double residualDb(const FilterModelData& data, double misfitPower);

    // Corners and latency refined from start, within maxEvaluations evaluations of the model.
    static FilterModelFitResult refine(const FilterModelData& data, const FilterModelParameters& start,
                                       int maxEvaluations);
};
} // namespace Service
