// A measurement plot of a transfer curve: the plug-in's own plot component with the default theme, framed by axes
// from -1 to +1 with ticks and labels, a faint identity line and a title; painted headlessly into an image (no
// window and no display needed).
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace ondrel_cli
{
struct PictureDetails
{
    juce::String title; // one line above the plot: file name, algorithm, capture length
    // The curves fitted to rising and to falling input (equally spaced over -1..+1, NaN where unknown); drawn in two
    // colours with a legend when not empty, for a device with memory.
    std::vector<double> rising;
    std::vector<double> falling;
    // Half-widths of the curve's confidence band, one per curve point; shaded around the curve when not empty.
    std::vector<double> band;
};

class CurvePicture
{
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 640;
    // Equal on every side, so the plot's centre (input 0, output 0) is the picture's centre.
    static constexpr int kMargin = 64;

    // The curve's points (x(i) = i * 2 / (n - 1) - 1, curve[i]) in the plot, frozen as the editor shows a fit.
    static juce::Image render(const std::vector<double>& curve, const PictureDetails& details = {},
                              int width = kWidth, int height = kHeight);

    static juce::MemoryBlock pngBytes(const juce::Image& image);
};
} // namespace ondrel_cli
