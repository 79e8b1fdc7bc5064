/*
 * Declares the host parameters and reads choice parameters back as indices. Float parameters share
 * a 0.01 step and a default of 0. The choice labels line up index by index with the tables in
 * ParameterIds.h and with kAlgorithms, which readers index by the same number.
 */
#include "processor/ParameterLayout.h"

#include "estimation/LatencyEstimation.h"
#include "estimation/TransferFunctionCaptureService.h"
#include "processor/ParameterIds.h"

#include <cmath>

namespace
{
// The 0 in ParameterID is its version hint, and every float made here defaults to 0.0.
std::unique_ptr<juce::AudioParameterFloat> makeFloat(const char* id, const char* name, float minimum, float maximum)
{
    return std::make_unique<juce::AudioParameterFloat>(juce::ParameterID { id, 0 }, name,
                                                       juce::NormalisableRange<float>(minimum, maximum, 0.01f), 0.0f);
}

std::unique_ptr<juce::AudioParameterChoice> makeChoice(const char* id, const char* name, const juce::StringArray& choices,
                                                       int defaultIndex)
{
    return std::make_unique<juce::AudioParameterChoice>(juce::ParameterID { id, 0 }, name, choices, defaultIndex);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add(makeFloat(ParameterIds::scaleX, "Scale X", -36.0f, 36.0f));
    layout.add(makeFloat(ParameterIds::scaleY, "Scale Y", -36.0f, 36.0f));
    // The latency range ends at the estimator's largest lag, so a hand-set latency never goes past
    // what estimation can find.
    constexpr auto kMaxLatency = static_cast<float>(Service::LatencyEstimation::kMaxLag);
    layout.add(makeFloat(ParameterIds::latencyX, "Latency X", 0.0f, kMaxLatency));
    layout.add(makeFloat(ParameterIds::latencyY, "Latency Y", 0.0f, kMaxLatency));
    layout.add(std::make_unique<juce::AudioParameterInt>(juce::ParameterID { ParameterIds::smoothing, 0 }, "Smoothing", 1, 100, 50));
    juce::StringArray algorithms;
    for (const auto& algorithm : Service::TransferFunctionCaptureService::kAlgorithms)
        algorithms.add(algorithm.name);
    // Labels follow kAlgorithms' order; default index 1 is its second entry.
    layout.add(makeChoice(ParameterIds::captureAlgorithm, "Capture Algorithm", algorithms, 1));
    layout.add(makeChoice(ParameterIds::captureLength, "Capture Length", { "16k", "32k", "64k", "128k" }, 2));
    layout.add(makeChoice(ParameterIds::visualizationMode, "Visualization Mode", { "tfunc", "time" },
                          static_cast<int>(VisualizationModeIndex::Curve)));
    layout.add(makeChoice(ParameterIds::timeWindow, "Time Window", { "500", "1k", "2k", "4k", "8k" }, 2));
    return layout;
}

int readIndexParameter(const juce::AudioProcessorValueTreeState& state, const char* parameterId, int count)
{
    const auto* raw = state.getRawParameterValue(parameterId);
    if (raw == nullptr || count <= 0)
        return 0;
    // The raw value holds the index as a float. For example, 2.6 rounds to 3, and with count 4 a
    // value of 7 clamps to 3. A missing parameter or count <= 0 gives 0.
    const auto rounded = static_cast<int>(std::roundf(raw->load()));
    return juce::jlimit(0, count - 1, rounded);
}
