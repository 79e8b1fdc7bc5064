// Builds the processor's nine automatable parameters in the order hosts see them.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// Reads a choice or integer parameter as an index: rounded, then clamped to [0, count - 1].
int readIndexParameter(const juce::AudioProcessorValueTreeState& state, const char* parameterId, int count);
