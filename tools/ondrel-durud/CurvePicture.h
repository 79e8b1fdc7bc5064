// A picture of a transfer curve drawn by the plug-in's own plot component with the default theme, painted
// headlessly into an image (no window and no display needed).
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace ondrel_cli
{
class CurvePicture
{
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 640;

    // The curve's points (x(i) = i * 2 / (n - 1) - 1, curve[i]) in the plot, frozen as the editor shows a fit.
    static juce::Image render(const std::vector<double>& curve, int width = kWidth, int height = kHeight);

    static juce::MemoryBlock pngBytes(const juce::Image& image);
};
} // namespace ondrel_cli
