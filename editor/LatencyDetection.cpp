/*
 * Runs "Detect Latency" for the editor. start checks that enough live history exists, copies it
 * and hands it to the detector, whose result comes back to apply. apply reports a weak or missing
 * match, or a freeze that began meanwhile, without touching the parameters. Otherwise it sets both
 * latencies through latency_parameters::set and reports which signal arrives later. The frozen
 * check and the status line are callbacks supplied at construction.
 */
#include "editor/LatencyDetection.h"

#include "editor/LatencyParameters.h"
#include "processor/PluginAudioProcessor.h"

namespace
{
// Below this the correlation over ±512 lags is too short to trust (a few periods of a low tone).
constexpr int kMinimumDetectionSamples = 8192;

juce::String samplesText(double samples) { return juce::String(samples, 2); }
} // namespace

LatencyDetection::LatencyDetection(PluginAudioProcessor& processorToSet, std::function<bool()> frozen,
                                   std::function<void(const juce::String&)> status)
    : processor(processorToSet), isFrozen(std::move(frozen)), onStatus(std::move(status))
{
}

void LatencyDetection::start()
{
    if (isFrozen() || detector.isRunning())
        return;

    auto& history = processor.historyBuffer;
    const int capacity = history.getCapacity();
    // Before the history has wrapped, fewer than capacity samples exist; the std::int64_t
    // comparison caps the running total before the cast to int.
    const int available = (int) juce::jmin<std::int64_t>(history.getTotalWritten(), capacity);
    if (available < kMinimumDetectionSamples)
    {
        onStatus("Not enough signal to detect the latency yet: let the test signal play a moment longer.");
        return;
    }

    std::vector<double> x((size_t) available), y((size_t) available);
    history.getHistory(x.data(), y.data(), available);
    onStatus("Detecting latency...");
    detector.start(std::move(x), std::move(y), [this](const Service::LatencyEstimate& estimate) { apply(estimate); });
}

void LatencyDetection::apply(const Service::LatencyEstimate& estimate)
{
    if (estimate.weak)
    {
        onStatus("No latency found: X and Y hardly correlate (at most " + juce::String(estimate.score, 3)
                 + "), so the output does not follow the input's sign, as with an even curve such as a rectifier. "
                   "Latency left as it was: set it by hand.");
        return;
    }
    if (! estimate.found)
    {
        onStatus("No latency found: X and Y do not match. Pass a signal through the device with the "
                 "sidechain connected.");
        return;
    }
    // The estimate runs in the background, so the plot may have been frozen since start.
    if (isFrozen())
    {
        onStatus("Latency not set: the plot was frozen meanwhile.");
        return;
    }

    latency_parameters::set(processor, estimate.latencyX, estimate.latencyY, "Detect Latency");

    // A Y latency of exactly 0 means Y came later: latencyX 12.5 and latencyY 0 report "Y arrives
    // 12.50 samples late".
    const bool yLate = estimate.latencyY == 0.0;
    auto text = juce::String(yLate ? "Y" : "X") + " arrives " + samplesText(yLate ? estimate.latencyX : estimate.latencyY)
                + " samples late: Latency X set to " + samplesText(estimate.latencyX) + ", Latency Y to "
                + samplesText(estimate.latencyY) + ".";
    if (estimate.inverted)
        text << " The device inverts.";
    if (estimate.periodic)
        text << " The signal repeats every " << samplesText(estimate.periodSamples)
             << " samples, so the shortest lag was taken.";
    onStatus(text);
}
