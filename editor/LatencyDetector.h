// Estimates how far the live Y lags X (or X lags Y) from a copy of the history, on a thread of its own, one estimate
// at a time, and hands the result back on the message thread. Used by the plot's "Detect Latency" item.
#pragma once

#include "estimation/LatencyEstimation.h"
#include "processor/BackgroundJob.h"

#include <functional>
#include <vector>

class LatencyDetector
{
public:
    bool isRunning() const noexcept { return job.isRunning(); }

    // x, y: the signals, oldest first. Returns false, and does nothing, while an estimate runs or when no thread can
    // be started. onResult runs on the message thread, unless this detector has been destroyed by then (its job is
    // joined with it, the result dropped).
    bool start(std::vector<double> x, std::vector<double> y, std::function<void(const Service::LatencyEstimate&)> onResult);

private:
    BackgroundJob job;
};
