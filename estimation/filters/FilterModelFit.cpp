/*
 * Fits the static curve of a filter, curve, filter model and refines the filters around it.
 * evaluate takes the corners and latency as given, predicts each step's output harmonics as a
 * linear function of the spline coefficients, and solves regularised normal equations for them.
 * The weighted residual rows it returns are what refine hands to Levenberg-Marquardt, which moves
 * log corners and latency and calls evaluate again for each trial. The spline's span, limit, is
 * set anew by each evaluation, so a CoreCurve is read with the limit it was fitted on.
 */
#include "estimation/filters/FilterModelFit.h"

#include "estimation/filters/LevenbergMarquardt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>

namespace Service
{
namespace
{
const double kPi = std::acos(-1.0);
using Complex = std::complex<double>;

struct BasisPoint
{
    int first = 0; // index of the first of the four basis functions that are not zero here
    std::array<double, 4> weights {};
};

// Maps v from -limit..+limit onto t in 0..kSplineIntervals, clamping outside, and returns the four
// uniform cubic B-spline weights, which sum to one. At v = 0, t = 16, s = 0 and the weights are
// 1/6, 4/6, 1/6, 0; at v = +limit, first is held at 31 so s = 1, reaching coefficient 34, the last
// of 35.
BasisPoint basisAt(double v, double limit)
{
    constexpr int kIntervals = FilterModelFit::kSplineIntervals;
    const double t = std::clamp((v + limit) / (2.0 * limit) * kIntervals, 0.0, static_cast<double>(kIntervals));
    BasisPoint b;
    b.first = std::min(static_cast<int>(t), kIntervals - 1);
    const double s = t - b.first, s2 = s * s, s3 = s2 * s;
    b.weights = { (1.0 - s) * (1.0 - s) * (1.0 - s) / 6.0, (3.0 * s3 - 6.0 * s2 + 4.0) / 6.0,
                  (-3.0 * s3 + 3.0 * s2 + 3.0 * s + 1.0) / 6.0, s3 / 6.0 };
    return b;
}

// Builds the 512 phasors e^{-2 pi i m / 512} once, as a function-local static whose initialisation
// C++ makes thread-safe.
const std::vector<Complex>& roots()
{
    static const std::vector<Complex> table = [] {
        std::vector<Complex> t(FilterModelFit::kPhasePoints);
        for (int m = 0; m < FilterModelFit::kPhasePoints; ++m)
            t[static_cast<std::size_t>(m)] = std::polar(1.0, -2.0 * kPi * m / FilterModelFit::kPhasePoints);
        return t;
    }();
    return table;
}

bool hasHighPass(const FilterChain& c)
{
    return std::any_of(c.begin(), c.end(), [](const FilterSection& s) { return s.type == FilterSectionType::highPass; });
}

// The parameters LM moves: log corner frequencies, then the latency.
std::vector<double> packed(const FilterModelParameters& p)
{
    // Corners are moved as logarithms so that steps and bounds act relatively; unpacked reads this
    // order back.
    std::vector<double> v;
    for (const auto& s : p.input)
        v.push_back(std::log(s.hz));
    for (const auto& s : p.output)
        v.push_back(std::log(s.hz));
    v.push_back(p.latency);
    return v;
}

// Section types and sides come from shape; v must hold one value per section plus the latency.
FilterModelParameters unpacked(const FilterModelParameters& shape, const std::vector<double>& v)
{
    auto p = shape;
    std::size_t i = 0;
    for (auto& s : p.input)
        s.hz = std::exp(v[i++]);
    for (auto& s : p.output)
        s.hz = std::exp(v[i++]);
    p.latency = v[i];
    return p;
}
} // namespace

double CoreCurve::at(double v) const
{
    // Gives NaN unless the coefficients number kSplineIntervals + 3, as evaluate leaves them;
    // beyond ±limit basisAt clamps, so the curve holds its end values.
    if (coefficients.size() != static_cast<std::size_t>(FilterModelFit::kSplineIntervals + 3))
        return std::numeric_limits<double>::quiet_NaN();
    const auto b = basisAt(v, limit);
    double sum = 0.0;
    for (std::size_t q = 0; q < 4; ++q)
        sum += b.weights[q] * coefficients[static_cast<std::size_t>(b.first) + q];
    return sum;
}

double FilterModelFit::residualDb(const FilterModelData& data, double misfitPower)
{
    const double total = data.totalPower();
    // The ratio is floored at 1e-30, so an exact fit reads -300 dB; silent data reads 0 dB.
    return total > 0.0 ? 10.0 * std::log10(std::max(1e-30, misfitPower / total)) : 0.0;
}

FilterModelEvaluation FilterModelFit::evaluate(const FilterModelData& data, const FilterModelParameters& p)
{
    FilterModelEvaluation e;
    constexpr std::size_t kBasis = kSplineIntervals + 3;
    constexpr int kPoints = kPhasePoints;
    const auto& root = roots();

    // limit is the largest peak at the curve's input over the steps: each tone's amplitude times
    // the input chain's gain at its frequency. A zero, infinite or NaN peak leaves the evaluation
    // failed.
    double limit = 0.0;
    std::vector<Complex> input;
    for (const auto& s : data.steps)
    {
        input.push_back(FilterSections::chain(p.input, s.hz, data.rate));
        limit = std::max(limit, std::abs(input.back()) * s.amplitude);
    }
    if (!(limit > 0.0) || !std::isfinite(limit))
        return e;
    // Widening by 0.01% keeps the largest peak just inside the span rather than on its clamped
    // end.
    limit *= 1.0001;

    // Rows of the weighted design: per harmonic its real and imaginary parts, weighted by sqrt 2 so that the sum of
    // squares is the time-domain mean square (the DC term once).
    std::vector<double> design, target;
    std::vector<Complex> c(kBasis);
    for (std::size_t s = 0; s < data.steps.size(); ++s)
    {
        const auto& step = data.steps[s];
        const double u = std::abs(input[s]) * step.amplitude;
        const double phase = std::arg(input[s]);
        const std::size_t harmonics = step.harmonics.size();
        // basis holds, per basis function j and harmonic k, the k-th Fourier coefficient of B_j(u
        // sin t) over one period sampled at 512 points: the tone reaches the curve with peak u, so
        // the curve's output harmonics are these times the coefficients.
        std::vector<Complex> basis(kBasis * harmonics);
        for (int m = 0; m < kPoints; ++m)
        {
            const auto b = basisAt(u * std::sin(2.0 * kPi * m / kPoints), limit);
            for (std::size_t q = 0; q < 4; ++q)
            {
                const double w = b.weights[q] / kPoints;
                Complex* row = &basis[(static_cast<std::size_t>(b.first) + q) * harmonics];
                std::size_t index = 0;
                // index runs through k * m modulo 512, so root[index] is e^{-2 pi i k m / 512}
                // with no multiplication per harmonic.
                const auto stride = static_cast<std::size_t>(m);
                for (std::size_t k = 0; k < harmonics; ++k)
                {
                    row[k] += w * root[index];
                    index = (index + stride) % static_cast<std::size_t>(kPoints);
                }
            }
        }
        for (std::size_t k = 0; k < harmonics; ++k)
        {
            // Harmonic k passes the output chain at k times the tone's frequency and turns by k
            // times the input chain's phase, which shifted the tone at the curve, and by the
            // latency's delay at that frequency.
            const double hz = static_cast<double>(k) * step.hz;
            const Complex factor = FilterSections::chain(p.output, hz, data.rate)
                                   * std::polar(1.0, static_cast<double>(k) * phase
                                                         - 2.0 * kPi * hz * p.latency / data.rate);
            const double weight = k == 0 ? 1.0 : std::sqrt(2.0);
            for (int part = 0; part < (k == 0 ? 1 : 2); ++part)
            {
                for (std::size_t j = 0; j < kBasis; ++j)
                {
                    const Complex v = factor * basis[j * harmonics + k];
                    design.push_back(weight * (part == 0 ? v.real() : v.imag()));
                }
                target.push_back(weight * (part == 0 ? step.harmonics[k].real() : step.harmonics[k].imag()));
            }
        }
    }

    const std::size_t rows = target.size();
    std::vector<double> normal(kBasis * kBasis), rhs(kBasis);
    // Only the lower triangle (j <= i) is accumulated, and every term added below keeps to it.
    for (std::size_t r = 0; r < rows; ++r)
    {
        const double* a = &design[r * kBasis];
        for (std::size_t i = 0; i < kBasis; ++i)
        {
            rhs[i] += a[i] * target[r];
            for (std::size_t j = 0; j <= i; ++j)
                normal[i * kBasis + j] += a[i] * a[j];
        }
    }
    double trace = 0.0;
    for (std::size_t i = 0; i < kBasis; ++i)
        trace += normal[i * kBasis + i];
    // A touch of curvature penalty holds the coefficients that few harmonics see (near the widest step's peak).
    const double smoothing = 1e-9 * trace / kBasis;
    for (std::size_t j = 1; j + 1 < kBasis; ++j)
    {
        const std::array<std::size_t, 3> at { j - 1, j, j + 1 };
        const std::array<double, 3> d { 1.0, -2.0, 1.0 };
        for (std::size_t a = 0; a < 3; ++a)
            for (std::size_t b = 0; b < 3; ++b)
                if (at[b] <= at[a])
                    normal[at[a] * kBasis + at[b]] += smoothing * d[a] * d[b];
    }
    // A high-pass after the curve hides its constant: it is set to pass through zero.
    if (hasHighPass(p.output))
    {
        const auto b = basisAt(0.0, limit);
        // Adds w2 times f(0) squared, via its four basis weights at zero, pulling the curve
        // through zero.
        const double w2 = 1e-6 * trace / kBasis;
        for (std::size_t a = 0; a < 4; ++a)
            for (std::size_t q = 0; q <= a; ++q)
                normal[(static_cast<std::size_t>(b.first) + a) * kBasis + static_cast<std::size_t>(b.first) + q]
                    += w2 * b.weights[a] * b.weights[q];
    }
    // A ridge of 1e-14 of the mean diagonal keeps a coefficient that no row sees from making the
    // matrix singular.
    for (std::size_t i = 0; i < kBasis; ++i)
        normal[i * kBasis + i] += 1e-14 * trace / kBasis;
    if (!LevenbergMarquardt::solveSymmetric(normal, rhs, kBasis))
        return e;

    // rhs is read as the solved coefficients from here; each residual is prediction minus
    // measurement, so misfitPower is the weighted misfit summed over the steps.
    e.residual.resize(rows);
    for (std::size_t r = 0; r < rows; ++r)
    {
        double v = -target[r];
        for (std::size_t j = 0; j < kBasis; ++j)
            v += design[r * kBasis + j] * rhs[j];
        e.residual[r] = v;
        e.misfitPower += v * v;
    }
    e.core.limit = limit;
    e.core.coefficients = rhs;
    e.success = std::isfinite(e.misfitPower);
    return e;
}

FilterModelFitResult FilterModelFit::refine(const FilterModelData& data, const FilterModelParameters& start,
                                            int maxEvaluations)
{
    FilterModelFitResult result;
    auto v = packed(start);
    const std::size_t count = v.size();
    // Log corners run from kLowestHz to kHighestShare of the rate; the latency may move
    // kLatencyRange samples either side of the marker's. Initial steps are 1e-4 in log and 1e-3
    // samples.
    std::vector<double> steps(count, 1e-4), lower(count, std::log(FilterSections::kLowestHz)),
        upper(count, std::log(FilterSections::kHighestShare * data.rate));
    steps.back() = 1e-3;
    lower.back() = data.markerLatency - kLatencyRange;
    upper.back() = data.markerLatency + kLatencyRange;
    const auto fitted = LevenbergMarquardt::minimise(
        [&](const std::vector<double>& at) {
            auto e = evaluate(data, unpacked(start, at));
            // A failed evaluation hands the minimiser an empty residual.
            return e.success ? e.residual : std::vector<double> {};
        },
        v, steps, lower, upper, maxEvaluations);
    // The extra one counts the final evaluate below.
    result.evaluations = fitted.evaluations + 1;
    // On failure the result keeps default parameters and an unsuccessful evaluation, which callers
    // test.
    if (!fitted.success)
        return result;
    result.parameters = unpacked(start, fitted.parameters);
    result.evaluation = evaluate(data, result.parameters);
    result.residualDb = residualDb(data, result.evaluation.misfitPower);
    return result;
}
} // namespace Service
