#pragma once

#include "estimation/TransferFunctionCaptureService.h"

#include <vector>

// Slow, literal implementations of the two capture algorithms, written step by step from their
// definitions with no attempt at speed: one full curve per run for the segment mean, a lower-bound search
// and a window scan per bin for the local regression. The service's fast paths must agree with them.
namespace ReferenceCapture
{
using Capture = Service::TransferFunctionCaptureService;

Capture::CaptureResult odr(const std::vector<Capture::Point2D>& points, const std::vector<double>& x,
                           const std::vector<double>& y, int smoothing);

Capture::CaptureResult segmentMean(const std::vector<Capture::Point2D>& points, const std::vector<double>& xN,
                                   const std::vector<double>& yN, int smoothing);

// The worker job: normalise, then the algorithm of the strategy code.
Capture::CaptureResult capture(const std::vector<double>& x, const std::vector<double>& y, std::uint8_t strategy,
                               int smoothing);

// Number of reweighting passes the last odr() call ran (for convergence tests).
int lastReweightingPasses();
} // namespace ReferenceCapture
