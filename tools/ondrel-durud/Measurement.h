// The plug-in's freeze, run on recorded samples: the history snapshot the plug-in would hold, the capture window and
// alignment, and the estimation on a worker thread, with an optional progress line while it runs.
#pragma once

#include "Options.h"

#include "estimation/CaptureDiagnostics.h"
#include "estimation/LatencyEstimation.h"

#include <functional>
#include <iosfwd>
#include <vector>

namespace ondrel_cli
{
struct HistorySnapshot
{
    std::vector<double> x;
    std::vector<double> y;
};

struct MeasurementResult
{
    bool success = false;
    juce::String error;
    std::vector<double> curve; // the 16384 points the plug-in would store
    std::vector<double> band;  // half-widths of the curve's 95 % confidence band per point; empty when the algorithm has none
    EstimationSettings settingsUsed;
    Service::CaptureDiagnosis diagnosis; // of the aligned capture against the fit before smoothing
};

// Prints a one-line progress indicator while a job runs longer than half a second, when enabled (on a terminal).
class ProgressLine
{
public:
    static constexpr double kQuietSeconds = 0.5;

    ProgressLine(std::ostream& stream, bool enabled);

    // Runs job on its own thread and returns once it has finished.
    void run(const juce::String& label, const std::function<void()>& job);

    // True when the stream is a terminal: progress is only worth drawing there.
    static bool standardErrorIsTerminal();

private:
    std::ostream& stream;
    bool enabled;
};

class Measurement
{
public:
    // The snapshot the plug-in takes of its history after recording these pairs in order: the newest 131072,
    // oldest first, zero-padded at the front when fewer were recorded.
    static HistorySnapshot historySnapshot(const std::vector<float>& x, const std::vector<float>& y);

    // The latency of the snapshot's newest captureLength pairs, the window the measurement uses, before alignment.
    static Service::LatencyEstimate estimateLatency(const HistorySnapshot& snapshot, int captureLength);

    // Whether the snapshot's newest captureLength pairs, unaligned, show a loop (memory or a delay).
    static bool showsLoop(const HistorySnapshot& snapshot, int captureLength);

    // The plug-in's refit of the snapshot with these settings, and the diagnostics of the capture; latency, when
    // given, is the estimate of the unaligned capture window to check the alignment against.
    static MeasurementResult measure(const HistorySnapshot& snapshot, const EstimationSettings& settings,
                                     ProgressLine& progress, const Service::LatencyCheckInput* latency = nullptr);
};
} // namespace ondrel_cli
