// Geometry of the plot: its outer and inner rectangles, the trace paths built from samples and points, and the
// snap grid's lines. Plain functions so that painting and tests agree on every coordinate.
#pragma once

#include "visualisation/WaveformVisualizerStyle.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace ui_core
{
enum class DisplayMode : std::uint8_t
{
    Segments = 0,
    Scatter = 1
};

struct PlotRects
{
    juce::Rectangle<float> outer; // backgrounds and grid
    juce::Rectangle<float> inner; // data, kept clear of the rounded corners
    float radius = 0.0f;          // corner radius clamped to the outer rectangle
};

PlotRects computePlotRects(juce::Rectangle<float> localBounds, const WaveformVisualizerStyle& style);

// Points taken from the samples: at most about four per pixel of inner width, starting at sample 0.
int timeDomainStride(int sampleCount, float innerWidth) noexcept;

// Replaces path with the trace of n samples across inner; needs n >= 2. The last point is always at the right
// edge at the height of the last sample.
void buildTimeDomainPath(juce::Path& path, const float* samples, int n, juce::Rectangle<float> inner);

// Replaces path with the points mapped from [-1, 1]^2 into inner: one polyline, or one dot-sized sub-path each.
void buildXYPath(juce::Path& path, const std::vector<juce::Point<double>>& points, DisplayMode mode,
                 juce::Rectangle<float> inner);

enum class GridLineKind : std::uint8_t
{
    Minor,
    Major,
    Centre
};

struct GridLine
{
    bool vertical = true;
    double position = 0.0;      // 0..1 across the inner rectangle
    GridLineKind kind = GridLineKind::Minor;
    juce::Rectangle<float> area; // the one-pixel rectangle that is filled
    juce::Colour colour;
};

constexpr double kGridSpacing = 0.1;

// Vertical lines first, then horizontal; the plot edges are skipped.
std::vector<GridLine> snapGridLines(const PlotRects& rects, const WaveformVisualizerStyle& style, float strength);

// The whole grid with its border, clipped to the rounded plot.
void paintSnapGrid(juce::Graphics& g, const PlotRects& rects, const WaveformVisualizerStyle& style, float strength);
} // namespace ui_core
