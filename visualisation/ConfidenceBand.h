// The faint confidence band around a frozen fitted curve: the area between curve - half-width and curve + half-width.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace ui_core
{
// The band as one path in the plot's inner rectangle (input and output -1..+1 mapped as the curve's trace maps them),
// a closed piece for every run of points whose half-width is a number; about two points per pixel of width are kept,
// so a 16384-point curve stays a cheap fill.
juce::Path confidenceBandPath(const std::vector<juce::Point<double>>& curve, const std::vector<double>& halfWidths,
                              juce::Rectangle<float> inner);

// Fills the band under the trace's colour at a low opacity.
void paintConfidenceBand(juce::Graphics& g, const juce::Path& band, juce::Colour traceColour);
} // namespace ui_core
