/*
 * Replays the plug-in's freeze on recorded samples. historySnapshot places the newest pairs into
 * zero-filled vectors of the history's capacity. estimateLatency and showsLoop hand the newest
 * captureLength pairs of that snapshot, unaligned, to the shared service code. measure aligns the
 * snapshot by the settings' latencies, runs the curve estimation through ProgressLine on a worker
 * thread, then copies the curve, band and diagnostics into a MeasurementResult. ProgressLine
 * checks the job every 100 ms and redraws one carriage-return line once the job has run past
 * kQuietSeconds.
 */
#include "Measurement.h"

#include "estimation/TransferFunctionCaptureService.h"
#include "processor/CaptureAlignment.h"
#include "processor/StereoHistoryBuffer.h"

#include <chrono>
#include <cstdio>
#include <future>
#include <ostream>
#include <unistd.h>

namespace ondrel_cli
{
using Service::TransferFunctionCaptureService;

ProgressLine::ProgressLine(std::ostream& s, bool isEnabled) : stream(s), enabled(isEnabled) {}

bool ProgressLine::standardErrorIsTerminal() { return isatty(fileno(stderr)) == 1; }

void ProgressLine::run(const juce::String& label, const std::function<void()>& job)
{
    std::future<void> done;
    try
    {
        done = std::async(std::launch::async, job);
    }
    catch (const std::exception&)
    {
        job(); // no thread available: run here, without progress
        return;
    }

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    bool printed = false;
    // Waiting in 100 ms slices redraws the line at most ten times a second, and a job that ends
    // within kQuietSeconds prints nothing.
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
    {
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if (enabled && elapsed > kQuietSeconds)
        {
            stream << "\r" << label << " " << juce::String(elapsed, 1) << " s" << std::flush;
            printed = true;
        }
    }
    // get() rethrows any exception the job threw, so it reaches the caller of run.
    done.get();
    // Twelve spaces past the label cover the elapsed text, e.g. " 12.3 s" is seven characters; the
    // closing carriage return leaves the cursor at the line start for the next output.
    if (printed)
        stream << "\r" << std::string(static_cast<size_t>(label.length()) + 12, ' ') << "\r" << std::flush;
}

HistorySnapshot Measurement::historySnapshot(const std::vector<float>& x, const std::vector<float>& y)
{
    const size_t capacity = StereoHistoryBuffer::kCapacity;
    HistorySnapshot snapshot { std::vector<double>(capacity, 0.0), std::vector<double>(capacity, 0.0) };
    // count is the shortest of both inputs and the capacity, so with unequal lengths only the
    // newest pairs both inputs have are kept.
    const size_t count = std::min({ x.size(), y.size(), capacity });
    // The audio path widens each float sample to double on its way into the history.
    for (size_t i = 0; i < count; ++i)
    {
        // Right-aligned so the newest sample ends up last: with count 100, x[x.size() - 100] lands
        // at capacity - 100 and the last sample at capacity - 1.
        snapshot.x[capacity - count + i] = static_cast<double>(x[x.size() - count + i]);
        snapshot.y[capacity - count + i] = static_cast<double>(y[y.size() - count + i]);
    }
    return snapshot;
}

Service::LatencyEstimate Measurement::estimateLatency(const HistorySnapshot& snapshot, int captureLength)
{
    // A negative captureLength becomes 0, and one longer than the snapshot takes all of it; y is
    // cut by the same length, so it must be at least as long as x.
    const auto length = std::min(static_cast<size_t>(std::max(captureLength, 0)), snapshot.x.size());
    const std::vector<double> x(snapshot.x.end() - static_cast<std::ptrdiff_t>(length), snapshot.x.end());
    const std::vector<double> y(snapshot.y.end() - static_cast<std::ptrdiff_t>(length), snapshot.y.end());
    return Service::LatencyEstimation::estimate(x, y);
}

bool Measurement::showsLoop(const HistorySnapshot& snapshot, int captureLength)
{
    const auto length = std::min(static_cast<size_t>(std::max(captureLength, 0)), snapshot.x.size());
    const std::vector<double> x(snapshot.x.end() - static_cast<std::ptrdiff_t>(length), snapshot.x.end());
    const std::vector<double> y(snapshot.y.end() - static_cast<std::ptrdiff_t>(length), snapshot.y.end());
    return Service::CaptureDiagnostics::showsLoop(x, y);
}

MeasurementResult Measurement::measure(const HistorySnapshot& snapshot, const EstimationSettings& settings,
                                       ProgressLine& progress, const Service::LatencyCheckInput* latency)
{
    MeasurementResult result;
    result.settingsUsed = settings;

    auto aligned = alignCapture(snapshot.x, snapshot.y, settings.captureLength, settings.latencyX, settings.latencyY);
    if (aligned.x.empty())
    {
        result.error = "the capture window is too short for the latencies";
        return result;
    }

    TransferFunctionCaptureService::CaptureResult capture;
    // The job writes capture by reference; run returns only after the job has finished, so capture
    // is filled when the check below reads it.
    progress.run("Estimating the curve (" + settings.algorithmName + ", " + juce::String(settings.captureLength)
                     + " samples)...",
                 [&] { capture = TransferFunctionCaptureService::capture(aligned.x, aligned.y, settings.strategyCode,
                                                                         settings.smoothing); });
    // Fewer smoothed bins than kBinCount is treated as a failure; any bins beyond kBinCount are
    // not copied.
    if (! capture.success || capture.smoothedBins.size() < static_cast<size_t>(TransferFunctionCaptureService::kBinCount))
    {
        result.error = "the estimation found no curve (is X or Y silent in the capture window?)";
        return result;
    }
    result.curve.assign(capture.smoothedBins.begin(),
                        capture.smoothedBins.begin() + TransferFunctionCaptureService::kBinCount);
    // The band is kept only when it has one half-width per curve point; otherwise it stays empty.
    if (capture.band.size() == result.curve.size())
        result.band = std::move(capture.band);
    // The fit before smoothing is on the scale of the normalised output, as the residual needs it.
    result.diagnosis = Service::CaptureDiagnostics::analyse(aligned.x, aligned.y, capture.rawBins, latency);
    result.success = true;
    return result;
}
} // namespace ondrel_cli
