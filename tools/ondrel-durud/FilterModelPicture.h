// The filter model's picture, drawn under the test signal's: the curve between the filters beside the plain 0 dBFS
// 997 Hz curve, and the magnitude responses of the filters before and after it.
#pragma once

#include "estimation/filters/FilterModelSearch.h"

#include <juce_graphics/juce_graphics.h>

namespace ondrel_cli
{
class FilterModelPicture
{
public:
    static constexpr int kHeight = 420;

    // above (the test signal's picture) with the model's row under it; plain: the preset the test signal alone gives.
    static juce::Image render(const juce::Image& above, const Service::FilterModelResult& model,
                              const std::vector<double>& plain, double rate);
};
} // namespace ondrel_cli
