#pragma once

#include "estimation/TransferFunctionCaptureService.h"

#include <vector>

// Shared steps of the capture algorithms, and the algorithms with an explicit thread count so that
// tests can compare thread counts. Not part of the service's interface.
namespace Service::estimation
{

using Capture = TransferFunctionCaptureService;

// The finish every algorithm ends with: fill the bins without an estimate (NaN), smooth, succeed.
void finishCurve(const std::vector<double>& estimate, int smoothing, Capture::CaptureResult& result);

// Point coordinates sorted by x ascending; equal x keep their sample order and NaN x go last, so the
// order is the same on every run and every thread count.
struct SortedPoints
{
    std::vector<double> x;
    std::vector<double> y;
};
SortedPoints sortByX(const std::vector<Capture::Point2D>& points);

// reweightingPasses, when given, receives the number of reweighting passes run (0 when none ran).
Capture::CaptureResult captureOdr(const std::vector<Capture::Point2D>& points, const std::vector<double>& x,
                                  const std::vector<double>& y, int smoothing, unsigned threads,
                                  int* reweightingPasses = nullptr);

Capture::CaptureResult captureSegmentMean(const std::vector<Capture::Point2D>& points,
                                          const std::vector<double>& xN, const std::vector<double>& yN,
                                          int smoothing, unsigned threads);

// Local quadratic fits with widths chosen per grid point; the result carries a confidence band.
Capture::CaptureResult captureAdaptive(const std::vector<Capture::Point2D>& points, const std::vector<double>& xN,
                                       const std::vector<double>& yN, int smoothing, unsigned threads);

Capture::CaptureResult captureLegacy(const std::vector<double>& x, const std::vector<double>& y, int smoothing);

} // namespace Service::estimation
