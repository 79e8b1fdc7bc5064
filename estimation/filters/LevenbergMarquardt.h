// Bounded nonlinear least squares by Levenberg-Marquardt with a forward-difference Jacobian and a budget of
// residual evaluations. Plain C++, any thread.
#pragma once

#include <functional>
#include <vector>

namespace Service
{
class LevenbergMarquardt
{
public:
    // residual(v) returns the residual vector, empty when v cannot be evaluated.
    using Residual = std::function<std::vector<double>(const std::vector<double>&)>;

    struct Result
    {
        std::vector<double> parameters;
        double cost = 0.0; // sum of squares at parameters
        int evaluations = 0;
        bool success = false;
    };

    // steps: the forward-difference step of each parameter; lower, upper: its bounds.
    static Result minimise(const Residual& residual, std::vector<double> start, const std::vector<double>& steps,
                           const std::vector<double>& lower, const std::vector<double>& upper, int maxEvaluations);

    // Solves the symmetric positive definite system n x = r (n row-major, lower triangle used) in place.
    static bool solveSymmetric(std::vector<double>& n, std::vector<double>& r, std::size_t size);
};
} // namespace Service
