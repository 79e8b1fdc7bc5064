// Cuts the capture window out of a history snapshot and aligns X and Y by the two latency parameters:
// whole samples by index, the fractional rest by Catmull-Rom interpolation.
#pragma once

#include <vector>

struct AlignedCapture
{
    std::vector<double> x;
    std::vector<double> y;
};

// The pairs of the newest captureLength samples of the snapshot, X delayed by latencyX and Y by latencyY against a
// common time axis. Empty when the window is too short for the latencies.
AlignedCapture alignCapture(const std::vector<double>& snapshotX, const std::vector<double>& snapshotY, int captureLength,
                            double latencyX, double latencyY);

// For each pair alignCapture returns with the same arguments, whether it was computed from a marked sample of either
// signal (marked holds one flag per snapshot sample).
std::vector<bool> alignedPairsTouching(const std::vector<bool>& markedX, const std::vector<bool>& markedY,
                                       int captureLength, double latencyX, double latencyY);

// Advances a sequence by a fraction of a sample (0 <= fraction < 1) along the Catmull-Rom spline through its values.
// The two values at each end keep their place; sequences shorter than five values are left as they are.
void applyFractionalDelayInPlace(std::vector<double>& values, double fraction);
