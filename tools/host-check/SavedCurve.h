// Reads a saved "tfunc" file back the way the distortion plug-in that loads it does, from the published format alone:
// the host check's own reader, so a wrong file cannot pass because the plug-in's reader agrees with its writer.
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

struct SavedCurve
{
    bool valid = false;
    juce::String artist;
    std::vector<float> values; // 16384 points over the inputs -1 .. +1

    static SavedCurve read(const juce::File& file);
    // The input value point i stands for.
    static double inputAt(size_t i) { return (double) i * 2.0 / 16383.0 - 1.0; }
};
