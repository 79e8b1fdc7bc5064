/*
 * Writes both latency parameters inside one undo transaction, each converted from samples to the
 * normalised range, and reads the range's upper end from Latency X. Both gestures open before
 * either value changes and close in reverse order.
 */
#include "editor/LatencyParameters.h"

#include "processor/ParameterIds.h"
#include "processor/PluginAudioProcessor.h"

namespace latency_parameters
{
void set(PluginAudioProcessor& processor, double latencyX, double latencyY, const juce::String& undoName)
{
    processor.undoManager.beginNewTransaction(undoName);
    auto* x = processor.parameters.getParameter(ParameterIds::latencyX);
    auto* y = processor.parameters.getParameter(ParameterIds::latencyY);
    // If either parameter is missing, neither value is changed.
    if (x == nullptr || y == nullptr)
        return;
    x->beginChangeGesture();
    y->beginChangeGesture();
    x->setValueNotifyingHost(x->convertTo0to1(static_cast<float>(latencyX)));
    y->setValueNotifyingHost(y->convertTo0to1(static_cast<float>(latencyY)));
    y->endChangeGesture();
    x->endChangeGesture();
}

double maximum(const PluginAudioProcessor& processor)
{
    const auto* x = processor.parameters.getParameter(ParameterIds::latencyX);
    return x != nullptr ? static_cast<double>(x->convertFrom0to1(1.0f)) : 0.0;
}
} // namespace latency_parameters
