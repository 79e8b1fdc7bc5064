// The bezel drawn over the traces: a soft inset shadow along the plot's rounded edge and the fade that covers
// everything outside the rounded plot.
#pragma once

#include "visualisation/PlotGeometry.h"

namespace ui_core
{
void paintInsetShadow(juce::Graphics& g, const PlotRects& rects, const WaveformVisualizerStyle& style);
void paintBoundaryFade(juce::Graphics& g, juce::Rectangle<float> localBounds, const PlotRects& rects,
                       const WaveformVisualizerStyle& style);
} // namespace ui_core
