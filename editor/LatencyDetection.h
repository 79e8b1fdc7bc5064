// "Detect Latency" from the plot's menu: estimates the latency of the live signals off the message thread and sets
// Latency X and Y in one undoable step, reporting each step on the status line. Message thread only.
#pragma once

#include "editor/LatencyDetector.h"

#include <juce_core/juce_core.h>

#include <functional>

class PluginAudioProcessor;

class LatencyDetection
{
public:
    // isFrozen: whether the plot is frozen now (the latencies are set only while live). onStatus: one line for the user.
    LatencyDetection(PluginAudioProcessor& processor, std::function<bool()> isFrozen,
                     std::function<void(const juce::String&)> onStatus);

    // Copies the history and starts the estimate, or says on the status line that the history is too short. Does
    // nothing while the plot is frozen or an estimate runs.
    void start();
    bool isRunning() const noexcept { return detector.isRunning(); }

private:
    void apply(const Service::LatencyEstimate& estimate);

    PluginAudioProcessor& processor;
    std::function<bool()> isFrozen;
    std::function<void(const juce::String&)> onStatus;
    // Last member: destroyed first, it waits for a running estimate and drops its result, so the result never finds
    // this object gone.
    LatencyDetector detector;

    JUCE_DECLARE_NON_COPYABLE(LatencyDetection)
};
