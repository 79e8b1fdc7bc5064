// Reads the mono 32-bit float WAV file the plug-in exports, from the RIFF layout alone (the check does not link
// JUCE's audio formats, and a reader of its own cannot agree with the plug-in's writer by sharing its code).
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

struct FloatWav
{
    bool valid = false;
    juce::String error;
    double rate = 0.0;
    int channels = 0;
    std::vector<float> samples; // the first channel

    static FloatWav read(const juce::File& file);
    // A mono 32-bit float WAV file of the samples.
    static bool write(const juce::File& file, const std::vector<float>& samples, double rate);
};
