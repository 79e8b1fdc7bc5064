// A device nobody here wrote: one of Debian's LV2 effects run over the samples by lv2apply (Debian: lilv-utils), as
// a file goes through it.
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

struct Lv2ApplyDevice
{
    juce::String uri;
    juce::StringArray controls; // "symbol value" pairs, as lv2apply's -c takes them

    // The effect's output for the input at the rate; empty, with the reason in error, when lv2apply could not run it.
    std::vector<float> run(const std::vector<float>& in, double rate, juce::String& error) const;
};
