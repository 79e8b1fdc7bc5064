// Sets Latency X and Y together, as one step the user can undo and one gesture the host records: both gestures are
// open while both values change. Message thread.
#pragma once

#include <juce_core/juce_core.h>

class PluginAudioProcessor;

namespace latency_parameters
{
void set(PluginAudioProcessor& processor, double latencyX, double latencyY, const juce::String& undoName);

// The largest latency either parameter holds, in samples.
double maximum(const PluginAudioProcessor& processor);
} // namespace latency_parameters
