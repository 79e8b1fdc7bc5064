/*
 * Normalises X and Y each by its own peak, pairs them sample by sample into points and hands them
 * to one of three estimation algorithms chosen by strategy code, run with the default thread
 * count. Every entry point is noexcept and turns an exception into a default-constructed, failed
 * result. finishCurve is the shared last step: it turns an estimate with NaN gaps into rawBins and
 * smoothedBins and marks the result successful. binCentre and strategyForChoice map grid indices
 * and parameter values onto inputs and strategy codes.
 */
#include "estimation/TransferFunctionCaptureService.h"

#include "estimation/BinGrid.h"
#include "estimation/CaptureInternals.h"
#include "estimation/OrderStatistics.h"
#include "estimation/Parallel.h"

#include <array>
#include <cmath>
#include <exception>

namespace Service
{

using estimation::Capture;

double TransferFunctionCaptureService::binCentre(int index)
{
    // Index 0 gives -1 and index kCurveGridLastIndex gives +1 exactly; index 8191 gives 16382 /
    // 16383 - 1, just below zero.
    return static_cast<double>(index) * 2.0 / kCurveGridLastIndex - 1.0;
}

std::uint8_t TransferFunctionCaptureService::strategyForChoice(float choiceIndex)
{
    // A NaN choice falls back to the first algorithm; otherwise the value is rounded and clamped,
    // so 1.4 picks entry 1, -3 entry 0 and anything past the end the last entry.
    if (std::isnan(choiceIndex))
        return kAlgorithms[0].strategyCode;
    const float rounded = std::round(choiceIndex);
    const float last = static_cast<float>(kAlgorithms.size() - 1);
    const std::size_t choice = rounded <= 0.0f ? 0 : (rounded >= last ? kAlgorithms.size() - 1 : static_cast<std::size_t>(rounded));
    return kAlgorithms[choice].strategyCode;
}

Capture::CaptureResult TransferFunctionCaptureService::capture(const std::vector<double>& x,
                                                               const std::vector<double>& y,
                                                               std::uint8_t strategyCode, int smoothing) noexcept
{
    try
    {
        // Each side is scaled by its own peak, so X and Y both span at most -1..+1 whatever their
        // gains; an all-zero side comes back empty and fails the check below.
        const std::vector<double> xN = normalizeByPeak(x);
        const std::vector<double> yN = normalizeByPeak(y);
        if (xN.empty() || yN.empty() || xN.size() != yN.size())
            return {};

        std::vector<Point2D> points(xN.size());
        for (std::size_t k = 0; k < xN.size(); ++k)
            points[k] = {xN[k], yN[k]};

        if (strategyCode == kStrategyODR)
            return captureODR(points, xN, yN, smoothing);
        if (strategyCode == kStrategyAdaptive)
            return captureAdaptive(points, xN, yN, smoothing);
        // Any code other than the ODR and adaptive ones, unknown codes included, runs the
        // segment-mean algorithm.
        return captureSegmentMean(points, xN, yN, smoothing);
    }
    catch (const std::exception&)
    {
        // Out of memory (a long capture can need a lot): a failed result leaves the caller's curve as it was.
        return {};
    }
}

Capture::CaptureResult TransferFunctionCaptureService::captureODR(const std::vector<Point2D>& points,
                                                                  const std::vector<double>& x,
                                                                  const std::vector<double>& y,
                                                                  int smoothing) noexcept
{
    try
    {
        // The wrappers add only the default thread count and the same exception guard as capture.
        return estimation::captureOdr(points, x, y, smoothing, estimation::defaultThreadCount());
    }
    catch (const std::exception&)
    {
        return {};
    }
}

Capture::CaptureResult TransferFunctionCaptureService::captureSegmentMean(const std::vector<Point2D>& points,
                                                                          const std::vector<double>& xN,
                                                                          const std::vector<double>& yN,
                                                                          int smoothing) noexcept
{
    try
    {
        return estimation::captureSegmentMean(points, xN, yN, smoothing, estimation::defaultThreadCount());
    }
    catch (const std::exception&)
    {
        return {};
    }
}

Capture::CaptureResult TransferFunctionCaptureService::captureAdaptive(const std::vector<Point2D>& points,
                                                                       const std::vector<double>& xN,
                                                                       const std::vector<double>& yN,
                                                                       int smoothing) noexcept
{
    try
    {
        return estimation::captureAdaptive(points, xN, yN, smoothing, estimation::defaultThreadCount());
    }
    catch (const std::exception&)
    {
        return {};
    }
}

std::vector<double> TransferFunctionCaptureService::normalizeByPeak(const std::vector<double>& values)
{
    if (values.empty())
        return {};
    double peak = 0.0;
    for (double value : values)
    {
        const double magnitude = std::fabs(value);
        if (magnitude > peak)
            peak = magnitude;
    }
    // A silent signal has no scale, and the empty result is what capture treats as failure. For
    // {-2, 1} the peak is 2 and the result {-1, 0.5}.
    if (peak == 0.0)
        return {};

    std::vector<double> normalised(values.size());
    for (std::size_t k = 0; k < values.size(); ++k)
        normalised[k] = values[k] / peak;
    return normalised;
}

double TransferFunctionCaptureService::computeIQR(std::vector<double>& values)
{
    return estimation::interquartileRange(values.data(), values.size());
}

} // namespace Service

namespace Service::estimation
{

void finishCurve(const std::vector<double>& estimate, int smoothing, Capture::CaptureResult& result)
{
    int first = -1;
    int last = -1;
    for (std::size_t i = 0; i < estimate.size(); ++i)
    {
        if (!std::isnan(estimate[i]))
        {
            if (first < 0)
                first = static_cast<int>(i);
            last = static_cast<int>(i);
        }
    }

    // With no estimate at all the curve is flat zero, with one it is that constant; only two or
    // more known bins are interpolated between and extended linearly past the ends.
    if (first < 0)
        result.rawBins.assign(kBinCount, 0.0);
    else if (first == last)
        result.rawBins.assign(kBinCount, estimate[static_cast<std::size_t>(first)]);
    else
        result.rawBins = Capture::extrapolateBoundaries(Capture::interpolateMissing(estimate), first, last);

    result.smoothedBins = Capture::applySmoothing(result.rawBins, smoothing);
    // Success is set for the flat fallbacks too, so an estimate whose bins all stayed NaN still
    // reports success.
    result.success = true;
}

} // namespace Service::estimation
