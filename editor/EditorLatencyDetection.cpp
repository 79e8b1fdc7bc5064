// "Detect Latency": estimates the latency of the live signals off the message thread and sets the two latency
// parameters in one undoable step, reporting on the status line.
#include "editor/PluginProcessorEditor.h"

#include "processor/ParameterIds.h"
#include "processor/PluginAudioProcessor.h"

namespace
{
// Below this the correlation over ±512 lags is too short to trust (a few periods of a low tone).
constexpr int kMinimumDetectionSamples = 8192;

// Formats a sample count with two decimals, so 3.5 becomes "3.50".
juce::String samplesText(double samples) { return juce::String(samples, 2); }
} // namespace

void PluginProcessorEditor::detectLatency()
{
    // The frozen check runs again in applyDetectedLatency, because the plot can be frozen while
    // the estimate is still running.
    if (isFrozen || latencyDetector.isRunning())
        return;

    auto& history = audioProcessor.historyBuffer;
    const int capacity = history.getCapacity();
    // Before the history has wrapped, fewer than capacity samples exist, so the smaller of the two
    // is taken; the comparison is done in std::int64_t so a large running total is capped before
    // it is cast to int.
    const int available = (int) juce::jmin<std::int64_t>(history.getTotalWritten(), capacity);
    if (available < kMinimumDetectionSamples)
    {
        tooltipPanel.setStatusMessage("Not enough signal to detect the latency yet: let the test signal play a moment longer.");
        return;
    }

    // The newest samples are copied, so the background estimate works on its own vectors while the
    // audio thread keeps writing the history.
    std::vector<double> x((size_t) available), y((size_t) available);
    history.getHistory(x.data(), y.data(), available);
    tooltipPanel.setStatusMessage("Detecting latency...");
    latencyDetector.start(std::move(x), std::move(y),
                          [safeThis = juce::Component::SafePointer<PluginProcessorEditor>(this)](const Service::LatencyEstimate& estimate) {
                              if (safeThis != nullptr)
                                  safeThis->applyDetectedLatency(estimate);
                          });
}

void PluginProcessorEditor::applyDetectedLatency(const Service::LatencyEstimate& estimate)
{
    // A weak or missing match and a freeze that began meanwhile each leave both latencies
    // untouched and only report.
    if (estimate.weak)
    {
        tooltipPanel.setStatusMessage("No latency found: X and Y hardly correlate (at most " + juce::String(estimate.score, 3)
                                      + "), so the output does not follow the input's sign, as with an even curve such "
                                        "as a rectifier. Latency left as it was: set it by hand.");
        return;
    }
    if (! estimate.found)
    {
        tooltipPanel.setStatusMessage("No latency found: X and Y do not match. Pass a signal through the device with the "
                                      "sidechain connected.");
        return;
    }
    if (isFrozen)
    {
        tooltipPanel.setStatusMessage("Latency not set: the plot was frozen meanwhile.");
        return;
    }

    // Both parameters in one transaction, so that one undo restores the latencies as they were.
    audioProcessor.undoManager.beginNewTransaction("Detect Latency");
    // Each value is converted from samples to the normalised range that setValueNotifyingHost
    // takes; a parameter whose id is not found is skipped.
    for (const auto& [id, value] : { std::pair { ParameterIds::latencyX, estimate.latencyX },
                                     std::pair { ParameterIds::latencyY, estimate.latencyY } })
        if (auto* parameter = audioProcessor.parameters.getParameter(id))
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost(parameter->convertTo0to1((float) value));
            parameter->endChangeGesture();
        }

    // A Y latency of exactly 0 means Y is the later signal and X was delayed to meet it: latencyX
    // 12.5 and latencyY 0 read "Y arrives 12.50 samples late".
    const bool yLate = estimate.latencyY == 0.0;
    auto text = juce::String(yLate ? "Y" : "X") + " arrives " + samplesText(yLate ? estimate.latencyX : estimate.latencyY)
                + " samples late: Latency X set to " + samplesText(estimate.latencyX) + ", Latency Y to "
                + samplesText(estimate.latencyY) + ".";
    if (estimate.inverted)
        text << " The device inverts.";
    if (estimate.periodic)
        text << " The signal repeats every " << samplesText(estimate.periodSamples)
             << " samples, so the shortest lag was taken.";
    tooltipPanel.setStatusMessage(text);
}
