// The picture of a test-signal measurement: the curves of the level steps in one panel and those of the three
// frequencies (with the repeated 0 dBFS step) in another, on the recording's scale, each with a legend, so that a
// level- or frequency-dependent device shows at a glance as curves that part.
#pragma once

#include "estimation/TestSignalAnalysis.h"

#include <juce_graphics/juce_graphics.h>

namespace ondrel_cli
{
class TestSignalPicture
{
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 800;

    static juce::Image render(const Service::TestSignalAnalysis& analysis, const juce::String& title);
};
} // namespace ondrel_cli
