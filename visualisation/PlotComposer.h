// Composes the plot's frame from a self-contained description of it (look, size, scale and the traces' vertices):
// the cached static layer and bezel, the glow and core coverage of the traces, and the blend. Touches no component,
// so the same composition runs in the plot's paint or on its render thread.
#pragma once

#include "visualisation/CpuPhosphorRenderer.h"
#include "visualisation/LayerCache.h"
#include "visualisation/PlotFrame.h"
#include "visualisation/PlotGeometry.h"
#include "visualisation/TraceStroke.h"
#include "visualisation/WaveformVisualizerStyle.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace ui_core
{
// Everything a frame is made from. Copying one into another of the same sizes allocates nothing.
struct PlotInput
{
    WaveformVisualizerStyle style;
    PlotRects rects;
    int width = 0, height = 0; // the plot component, logical pixels
    float scale = 1.0f;        // physical pixels per logical pixel
    float gridStrength = 1.0f;
    bool dots = false;
    bool timeMode = false; // the traces' x never decreases, so they are stroked by columns
    // The vertices of the secondary (time-mode Y) and the primary trace, in the plot's coordinates.
    std::vector<juce::Point<float>> traces[2];
    std::uint64_t staticLook = 0; // changes whenever the static layer must be drawn anew
    std::uint64_t bezelLook = 0;  // and the bezel
    std::uint64_t generation = 0; // changes whenever the traces do
};

// A frame with what it was composed from, so that a later composition redoes only what changed.
struct ComposedFrame
{
    PlotFrame frame;
    int baseStamp = -1;
    std::uint64_t generation = ~std::uint64_t(0);

    void release()
    {
        frame.releaseBase();
        baseStamp = -1;
        generation = ~std::uint64_t(0);
    }
};

void paintPlotStaticLayer(juce::Graphics& g, const PlotRects& rects, const WaveformVisualizerStyle& style,
                          float gridStrength);
void paintPlotBezelLayer(juce::Graphics& g, juce::Rectangle<float> localBounds, const PlotRects& rects,
                         const WaveformVisualizerStyle& style);

// How a described frame's traces are stroked: dots, columns for the time traces (x only grows), else polylines.
inline TraceStroke traceStrokeFor(const PlotInput& input) noexcept
{
    return input.dots ? TraceStroke::Dots : input.timeMode ? TraceStroke::Columns : TraceStroke::Polyline;
}

class PlotComposer
{
public:
    static constexpr int kSecondary = 0, kPrimary = 1;

    // Brings target up to date with input: the cached layers and the frame's base when the look, size or scale
    // changed, the traces when their generation did. False when there is nothing to draw.
    bool compose(const PlotInput& input, ComposedFrame& target);

    CpuPhosphorRenderer& renderer(int trace) noexcept { return renderers[trace]; }
    LayerCache& getStaticLayer() noexcept { return staticLayer; }
    LayerCache& getBezelLayer() noexcept { return bezelLayer; }
    // Times the traces were rasterised.
    int getTraceRenderCount() const noexcept { return traceRenders; }

private:
    void renderTraces(const PlotInput& input, PlotFrame& frame);

    LayerCache staticLayer, bezelLayer;
    std::uint64_t staticBuilt = ~std::uint64_t(0), bezelBuilt = ~std::uint64_t(0);
    CpuPhosphorRenderer renderers[2];
    CoverageMask coreMasks[2];
    ColumnRaster columnRaster;
    std::vector<juce::Point<float>> physicalPoints;
    int traceRenders = 0;
};
} // namespace ui_core
