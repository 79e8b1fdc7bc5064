#include "estimation/TransferFunctionCaptureService.h"

#include <array>
#include <cmath>
#include <algorithm>
#include <utility>

namespace Service
{

namespace
{
constexpr int kMaxWindow = 99;

struct Window
{
    int width = 0;
    int order = 0;
};

// Window width (odd) and polynomial order for a smoothing value on a curve of n entries.
Window windowFor(int smoothing, std::size_t n)
{
    const auto fits = [n](int width) { return static_cast<std::size_t>(width) <= n; };
    if (smoothing == 2 && n > 2)
        return {3, 2};
    if (smoothing >= 3 && smoothing <= 99 && smoothing % 2 == 1 && fits(smoothing))
        return {smoothing, smoothing > 3 ? 3 : 2};
    if (smoothing >= 4 && smoothing <= 98 && smoothing % 2 == 0 && fits(smoothing + 1))
        return {smoothing + 1, 3};
    if (smoothing >= 100 && n >= static_cast<std::size_t>(kMaxWindow))
        return {kMaxWindow, 3};

    const std::size_t largestOdd = n % 2 == 0 ? n - 1 : n;
    const int width = static_cast<int>(std::min<std::size_t>(largestOdd, kMaxWindow));
    return {width, width > 3 ? 3 : std::max(width - 1, 1)};
}

// t^q by repeated multiplication: exact for the small integer offsets used here.
double power(double t, int q)
{
    double result = 1.0;
    for (int i = 0; i < q; ++i)
        result *= t;
    return result;
}

struct Coefficients
{
    bool valid = false;
    std::array<double, kMaxWindow> values{};
};

// Savitzky-Golay smoothing coefficients: the first row of (A^T A)^-1 A^T for the Vandermonde matrix A of
// the offsets -k..k, with (A^T A) inverted by Gauss-Jordan elimination with partial pivoting.
Coefficients computeCoefficients(int width, int order)
{
    Coefficients result;
    const int half = (width - 1) / 2;
    const int size = order + 1;

    std::array<std::array<double, 8>, 4> augmented{};
    for (int r = 0; r < size; ++r)
    {
        for (int c = 0; c < size; ++c)
        {
            double sum = 0.0;
            for (int t = -half; t <= half; ++t)
                sum += power(static_cast<double>(t), r) * power(static_cast<double>(t), c);
            augmented[r][c] = sum;
        }
        augmented[r][size + r] = 1.0;
    }

    for (int j = 0; j < size; ++j)
    {
        int pivotRow = j;
        for (int r = j + 1; r < size; ++r)
            if (std::fabs(augmented[r][j]) > std::fabs(augmented[pivotRow][j]))
                pivotRow = r;
        std::swap(augmented[j], augmented[pivotRow]);
        const double pivot = augmented[j][j];
        if (std::fabs(pivot) < 1e-12)
            return result;
        for (int c = 0; c < 2 * size; ++c)
            augmented[j][c] /= pivot;
        for (int r = 0; r < size; ++r)
        {
            if (r == j)
                continue;
            const double factor = augmented[r][j];
            for (int c = 0; c < 2 * size; ++c)
                augmented[r][c] -= factor * augmented[j][c];
        }
    }

    for (int m = 0; m < width; ++m)
    {
        double sum = 0.0;
        for (int q = 0; q < size; ++q)
            sum += augmented[0][size + q] * power(static_cast<double>(m - half), q);
        result.values[static_cast<std::size_t>(m)] = sum;
    }
    result.valid = true;
    return result;
}

// Coefficients per window width; the order is a function of the width (2 for width 3, else 3 from 5 up,
// 1 only for width 1, which is never filtered). Computed once for all widths, then shared read-only.
const Coefficients& coefficientsFor(int width)
{
    static const std::array<Coefficients, kMaxWindow + 1> kCoefficients = [] {
        std::array<Coefficients, kMaxWindow + 1> table{};
        for (int w = 3; w <= kMaxWindow; w += 2)
            table[static_cast<std::size_t>(w)] = computeCoefficients(w, w > 3 ? 3 : 2);
        return table;
    }();
    return kCoefficients[static_cast<std::size_t>(width)];
}

// Mirror index without repeating the end sample.
std::size_t reflect(std::ptrdiff_t j, std::ptrdiff_t n)
{
    if (j < 0)
        j = -j;
    if (j >= n)
        j = 2 * n - j - 2;
    return static_cast<std::size_t>(j);
}

std::vector<double> savitzkyGolay(const std::vector<double>& v, const Coefficients& coefficients, int width)
{
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(v.size());
    const std::ptrdiff_t half = (width - 1) / 2;
    const double* c = coefficients.values.data();
    std::vector<double> out(v.size(), 0.0);

    // Ends: the window reaches past the curve and is mirrored.
    auto edge = [&](std::ptrdiff_t i) {
        double sum = 0.0;
        for (std::ptrdiff_t m = 0; m < width; ++m)
            sum += c[m] * v[reflect(i - half + m, n)];
        out[static_cast<std::size_t>(i)] = sum;
    };
    const std::ptrdiff_t interiorEnd = std::max(half, n - half);
    for (std::ptrdiff_t i = 0; i < std::min(half, n); ++i)
        edge(i);
    for (std::ptrdiff_t i = interiorEnd; i < n; ++i)
        edge(i);

    // Interior: the same sums in the same order (coefficient 0 first), computed for all outputs at once
    // term by term so that the additions of neighbouring outputs overlap instead of waiting on each other.
    double* o = out.data();
    const double* in = v.data();
    for (std::ptrdiff_t m = 0; m < width; ++m)
    {
        const double cm = c[m];
        const double* shifted = in + (m - half);
        for (std::ptrdiff_t i = half; i < interiorEnd; ++i)
            o[i] += cm * shifted[i];
    }
    return out;
}
// applyCatmullRom's midpoint spline, but a neighbour across a break is replaced by the straight continuation of
// its own side: a spline through a jump would overshoot it by a sixteenth of its height, and that overshoot would set
// the peak the whole curve is scaled by.
std::vector<double> catmullRomWithin(const std::vector<double>& curve, const std::vector<int>& breaks)
{
    const std::size_t n = curve.size();
    if (n < 5)
        return curve;
    std::vector<bool> startsPiece(n + 1, false);
    for (const int b : breaks)
        if (b > 0 && static_cast<std::size_t>(b) < n)
            startsPiece[static_cast<std::size_t>(b)] = true;
    std::vector<double> out(curve);
    for (std::size_t j = 2; j + 2 < n; ++j)
    {
        const double p1 = curve[j - 1];
        const double p2 = curve[j];
        const double p0 = startsPiece[j - 1] ? 2.0 * p1 - p2 : curve[j - 2];
        const double p3 = startsPiece[j + 1] ? 2.0 * p2 - p1 : curve[j + 1];
        out[j] = ((2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * 0.25 + ((p2 - p0) * 0.5 + 2.0 * p1)
                  + (3.0 * p1 - p0 - 3.0 * p2 + p3) * 0.125)
                 * 0.5;
    }
    return out;
}
} // namespace

std::vector<double> TransferFunctionCaptureService::applySmoothing(const std::vector<double>& curve, int smoothing)
{
    return applySmoothing(curve, smoothing, {});
}

std::vector<double> TransferFunctionCaptureService::applySmoothing(const std::vector<double>& curve, int smoothing,
                                                                   const std::vector<int>& breaks)
{
    if (curve.empty())
        return {};

    // Each piece filtered on its own, its ends mirrored as the curve's are.
    const auto filterPiece = [smoothing](const std::vector<double>& piece, std::vector<double>& filtered) {
        if (smoothing <= 1)
            return false;
        const Window window = windowFor(smoothing, piece.size());
        if (window.width <= 2 || piece.size() <= 2 || window.order >= window.width)
            return false;
        const Coefficients& coefficients = coefficientsFor(window.width);
        if (!coefficients.valid)
            return false;
        filtered = savitzkyGolay(piece, coefficients, window.width);
        return true;
    };

    std::vector<double> filtered;
    bool filteredSet = false;
    if (breaks.empty())
        filteredSet = filterPiece(curve, filtered);
    else
    {
        filtered = curve;
        filteredSet = true;
        std::size_t start = 0;
        for (std::size_t b = 0; b <= breaks.size(); ++b)
        {
            const std::size_t end = b < breaks.size() ? static_cast<std::size_t>(std::clamp<int>(breaks[b], 0, static_cast<int>(curve.size())))
                                                      : curve.size();
            if (end <= start)
                continue;
            const std::vector<double> piece(curve.begin() + static_cast<std::ptrdiff_t>(start),
                                            curve.begin() + static_cast<std::ptrdiff_t>(end));
            std::vector<double> smoothed;
            if (filterPiece(piece, smoothed))
                std::copy(smoothed.begin(), smoothed.end(), filtered.begin() + static_cast<std::ptrdiff_t>(start));
            start = end;
        }
    }

    std::vector<double> out =
        breaks.empty() ? applyCatmullRom(filteredSet ? filtered : curve) : catmullRomWithin(filtered, breaks);

    double peak = 0.0;
    for (double value : out)
    {
        const double magnitude = std::fabs(value);
        if (magnitude > peak)
            peak = magnitude;
    }
    if (peak > 0.0)
        for (double& value : out)
            value /= peak;
    return out;
}

} // namespace Service
