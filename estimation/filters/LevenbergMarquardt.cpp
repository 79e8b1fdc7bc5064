/*
 * Minimises a sum of squared residuals within per-parameter bounds. Each outer step takes a
 * forward-difference Jacobian from the current best point, forms the normal equations, and tries
 * Levenberg-Marquardt steps of growing damping until one lowers the cost. The damped system is
 * solved by Cholesky factorisation. Bounds are kept by clamping every start and trial point, and
 * every residual call counts against one evaluation budget.
 */
#include "estimation/filters/LevenbergMarquardt.h"

#include <algorithm>
#include <cmath>

namespace Service
{
namespace
{
double sumOfSquares(const std::vector<double>& r)
{
    double s = 0.0;
    for (const double v : r)
        s += v * v;
    return s;
}
} // namespace

// Cholesky factorisation in place: the lower triangle of n becomes L with n = L Lᵀ, and the upper
// triangle is never read.
bool LevenbergMarquardt::solveSymmetric(std::vector<double>& n, std::vector<double>& r, std::size_t size)
{
    for (std::size_t j = 0; j < size; ++j)
    {
        double d = n[j * size + j];
        for (std::size_t k = 0; k < j; ++k)
            d -= n[j * size + k] * n[j * size + k];
        // Written as !(d > 0) so that a NaN pivot fails as well as a zero or negative one; the
        // caller then raises the damping.
        if (!(d > 0.0))
            return false;
        d = std::sqrt(d);
        n[j * size + j] = d;
        for (std::size_t i = j + 1; i < size; ++i)
        {
            double s = n[i * size + j];
            for (std::size_t k = 0; k < j; ++k)
                s -= n[i * size + k] * n[j * size + k];
            n[i * size + j] = s / d;
        }
    }
    for (std::size_t i = 0; i < size; ++i)
    {
        double s = r[i];
        for (std::size_t k = 0; k < i; ++k)
            s -= n[i * size + k] * r[k];
        r[i] = s / n[i * size + i];
    }
    // Back substitution with Lᵀ, reading L's column through n[k * size + i] instead of a stored
    // transpose.
    for (std::size_t i = size; i-- > 0;)
    {
        double s = r[i];
        for (std::size_t k = i + 1; k < size; ++k)
            s -= n[k * size + i] * r[k];
        r[i] = s / n[i * size + i];
    }
    return true;
}

LevenbergMarquardt::Result LevenbergMarquardt::minimise(const Residual& residual, std::vector<double> start,
                                                        const std::vector<double>& steps,
                                                        const std::vector<double>& lower,
                                                        const std::vector<double>& upper, int maxEvaluations)
{
    Result result;
    const std::size_t count = start.size();
    const auto bounded = [&](std::vector<double>& v) {
        for (std::size_t i = 0; i < count; ++i)
            v[i] = std::clamp(v[i], lower[i], upper[i]);
    };
    const auto run = [&](const std::vector<double>& v) {
        ++result.evaluations;
        return residual(v);
    };
    bounded(start);
    auto current = run(start);
    // An unevaluable start returns with success false and no parameters.
    if (current.empty())
        return result;
    result.parameters = start;
    result.cost = sumOfSquares(current);
    result.success = true;
    double lambda = 1e-3;
    // Each pass needs count evaluations for the Jacobian and at least one for a trial, so it
    // starts only if count + 1 remain.
    while (count > 0 && result.evaluations + static_cast<int>(count) + 1 <= maxEvaluations)
    {
        const std::size_t rows = current.size();
        std::vector<double> jacobian(rows * count);
        for (std::size_t i = 0; i < count; ++i)
        {
            auto probe = result.parameters;
            // The probe steps downward when stepping up would pass the upper bound; h below is
            // taken from the actual difference, so its sign follows.
            probe[i] += probe[i] + steps[i] > upper[i] ? -steps[i] : steps[i];
            const auto shifted = run(probe);
            // A probe that cannot be evaluated ends the search, keeping the best point so far.
            if (shifted.size() != rows)
                return result;
            const double h = probe[i] - result.parameters[i];
            for (std::size_t r = 0; r < rows; ++r)
                jacobian[r * count + i] = (shifted[r] - current[r]) / h;
        }
        std::vector<double> jtj(count * count), jtr(count);
        for (std::size_t r = 0; r < rows; ++r)
            for (std::size_t i = 0; i < count; ++i)
            {
                jtr[i] += jacobian[r * count + i] * current[r];
                // Only the lower triangle of JᵀJ is filled, which is all solveSymmetric reads.
                for (std::size_t j = 0; j <= i; ++j)
                    jtj[i * count + j] += jacobian[r * count + i] * jacobian[r * count + j];
            }
        bool improved = false;
        double gain = 0.0;
        while (lambda < 1e10 && result.evaluations < maxEvaluations)
        {
            auto damped = jtj;
            std::vector<double> step(count);
            for (std::size_t i = 0; i < count; ++i)
            {
                // Damping scales each diagonal entry by 1 + lambda; the 1e-300 keeps the pivot
                // positive for a parameter that has no effect on the residuals.
                damped[i * count + i] += lambda * jtj[i * count + i] + 1e-300;
                step[i] = -jtr[i];
            }
            if (!solveSymmetric(damped, step, count))
            {
                lambda *= 10.0;
                continue;
            }
            auto trial = result.parameters;
            for (std::size_t i = 0; i < count; ++i)
                trial[i] += step[i];
            bounded(trial);
            auto candidate = run(trial);
            // A trial that cannot be evaluated costs the same as the best, so it counts as a
            // failure and raises lambda.
            const double cost = candidate.size() == rows ? sumOfSquares(candidate) : result.cost;
            if (cost < result.cost)
            {
                gain = (result.cost - cost) / result.cost;
                result.parameters = trial;
                result.cost = cost;
                current = std::move(candidate);
                lambda = std::max(1e-9, lambda / 5.0);
                improved = true;
                break;
            }
            lambda *= 5.0;
        }
        // Stops when no damping helped or the relative gain was below 1e-7, e.g. a cost falling
        // from 1.0 to 0.99999999 (gain 1e-8).
        if (!improved || gain < 1e-7)
            break;
    }
    return result;
}
} // namespace Service
