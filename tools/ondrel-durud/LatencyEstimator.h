// Estimates how many samples Y (the device's output) lags X (its input), so that it can serve as latency X.
// Whole samples by cross-correlation over 0..512; the fraction by the lag whose pairs, aligned exactly as the plug-in
// aligns them (Catmull-Rom), correlate best.
#pragma once

#include "Measurement.h"

#include "estimation/CaptureLimits.h"

namespace ondrel_cli
{
struct LatencyEstimate
{
    bool success = false;
    juce::String error;
    int wholeSamples = 0;     // the cross-correlation peak
    double latency = 0.0;     // whole + fraction, 0..512, in steps of kFractionStep
    double correlation = 0.0; // |Pearson correlation| of the pairs aligned by latency
};

class LatencyEstimator
{
public:
    static constexpr int kMaxLag = Service::kMaxLatencySamples;
    static constexpr double kFractionStep = 0.01; // the latency parameters' step

    // Uses the newest captureLength pairs of the snapshot, the window the measurement uses.
    static LatencyEstimate estimate(const HistorySnapshot& snapshot, int captureLength);
};
} // namespace ondrel_cli
