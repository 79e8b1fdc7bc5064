// Estimates how far the live Y lags X (or X lags Y) from a copy of the history, on a thread of its own, one estimate
// at a time, and hands the result back on the message thread. Used by the plot's "Detect Latency" item.
#pragma once

#include "estimation/LatencyEstimation.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class LatencyDetector
{
public:
    LatencyDetector() = default;
    // Waits for a running estimate (tens of milliseconds); its result is dropped.
    ~LatencyDetector();

    bool isRunning() const noexcept { return running.load(); }

    // x, y: the signals, oldest first. Returns false, and does nothing, while an estimate runs or when no thread can
    // be started. onResult runs on the message thread, unless this detector has been destroyed by then.
    bool start(std::vector<double> x, std::vector<double> y, std::function<void(const Service::LatencyEstimate&)> onResult);

private:
    std::thread worker;
    std::atomic<bool> running { false };
    // Shared with the posted result, which finds it false once the detector is gone.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);

    LatencyDetector(const LatencyDetector&) = delete;
    LatencyDetector& operator=(const LatencyDetector&) = delete;
};
