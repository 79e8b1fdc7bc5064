// Helpers for painting the plot and its overlays into images without a display.
#pragma once

#include "visualisation/WaveformVisualizer.h"

#include "support/ReviewImages.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <vector>

namespace vis_test
{
// A plain, flat style whose pixels are easy to predict: black plot, white trace, no grid, no bezel.
inline ui_core::WaveformVisualizerStyle plainStyle(float margin = 0.0f)
{
    // Fields not set here keep the defaults of WaveformVisualizerStyle.
    ui_core::WaveformVisualizerStyle s;
    s.backgroundColour = juce::Colours::black;
    s.primaryColour = juce::Colours::white;
    s.primaryCoreColour = juce::Colours::white;
    s.primaryWidth = 2.0f;
    s.primaryCoreWidth = 1.0f;
    // One margin is applied to all four sides; the default of 0 lets the plot fill the component.
    s.plotMarginLeft = s.plotMarginRight = s.plotMarginTop = s.plotMarginBottom = margin;
    s.gridEnabled = false;
    s.cornerRadius = 0.0f;
    s.boundaryFadeEnabled = false;
    s.insetShadowEnabled = false;
    s.glowEnabled = false;
    s.glowIntensity = 0.716f;
    return s;
}

inline juce::Image paint(juce::Component& c, float scale = 1.0f)
{
    // The snapshot is clipped to the component's bounds and scaled by scale, so at 2 the image has
    // twice the width and height.
    return c.createComponentSnapshot(c.getLocalBounds(), true, scale);
}

inline std::vector<juce::Point<double>> line(juce::Point<double> from, juce::Point<double> to, int n = 64)
{
    std::vector<juce::Point<double>> pts;
    // Points are evenly spaced and include both ends: i = 0 gives from and i = n - 1 gives to.
    for (int i = 0; i < n; ++i)
        pts.push_back(from + (to - from) * ((double) i / (n - 1)));
    return pts;
}

inline std::vector<juce::Point<double>> tanhCurve(int n, double drive = 3.0)
{
    std::vector<juce::Point<double>> pts;
    for (int i = 0; i < n; ++i)
    {
        // x follows a sine with a fixed period of 512 samples whatever n is, so n = 512 draws
        // exactly one cycle.
        const double x = std::sin(2.0 * juce::MathConstants<double>::pi * i / 512.0);
        // Dividing by tanh(drive) maps x = 1 to y = 1, keeping the curve within -1..1.
        pts.push_back({ x, std::tanh(drive * x) / std::tanh(drive) });
    }
    return pts;
}

inline bool samePixels(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    // Colours are compared exactly, and the first difference ends the scan; area has to lie inside
    // both images.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

inline void savePng(const juce::Image& image, const juce::String& name)
{
    // Every image goes into the same "vis-renders" folder under the given name.
    test_support::saveReviewPng(image, "vis-renders", name);
}
} // namespace vis_test
