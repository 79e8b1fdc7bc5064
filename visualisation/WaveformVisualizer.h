// The large plot of the device's output against its input (or both against time), drawn with a phosphor glow.
// It owns no audio data: its owner pushes point sets and traces in, and it repaints at most once per 16 ms.
#pragma once

#include "visualisation/CpuPhosphorRenderer.h"
#include "visualisation/FramePacer.h"
#include "visualisation/LayerCache.h"
#include "visualisation/PlotFrame.h"
#include "visualisation/PlotGeometry.h"
#include "visualisation/WaveformVisualizerStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace ui_core
{
class WaveformVisualizer : public juce::Component
{
public:
    WaveformVisualizer();
    ~WaveformVisualizer() override;

    void setTimeSeries(const std::vector<float>& x, const std::vector<float>& y);
    void setPoints(const std::vector<juce::Point<double>>& points);
    // Half-widths of a confidence band around the point set, one per point (NaN where unknown); drawn faintly until
    // the next point set arrives. Any other length shows no band.
    void setConfidenceBand(const std::vector<double>& halfWidths);
    bool hasConfidenceBand() const noexcept { return bandHalfWidths.size() == points.size() && ! points.empty(); }
    void setDisplayMode(DisplayMode mode);
    void setGridStrength(float strength);
    void setStyle(const WaveformVisualizerStyle& newStyle);

    void requestPaint();
    void notifyStateChanged();

    juce::Point<float> normalizedToScreen(juce::Point<double> p) const;
    float normalizedToScreenY(double v) const;

    DisplayMode getDisplayMode() const noexcept { return displayMode; }
    float getGridStrength() const noexcept { return gridStrength; }
    bool isTimeMode() const noexcept { return timeMode; }
    bool hasPointSet() const noexcept { return hasPoints; }
    const std::vector<juce::Point<double>>& getPoints() const noexcept { return points; }
    const std::vector<float>& getTimeSeriesX() const noexcept { return timeX; }
    const std::vector<float>& getTimeSeriesY() const noexcept { return timeY; }
    const WaveformVisualizerStyle& getStyle() const noexcept { return style; }
    const juce::Path& getPrimaryPath() const noexcept { return primaryPath; }
    const juce::Path& getSecondaryPath() const noexcept { return secondaryPath; }
    juce::Rectangle<float> getOuterPlotBounds() const noexcept { return rects.outer; }
    juce::Rectangle<float> getInnerPlotBounds() const noexcept { return rects.inner; }

    CpuPhosphorRenderer& getPrimaryRenderer() noexcept { return primaryRenderer; }
    CpuPhosphorRenderer& getSecondaryRenderer() noexcept { return secondaryRenderer; }
    FramePacer& getFramePacer() noexcept { return pacer; }
    const LayerCache& getStaticLayerCache() const noexcept { return staticLayer; }
    const LayerCache& getBezelCache() const noexcept { return bezelLayer; }
    juce::Component& getBezel() noexcept;
    const PlotFrame& getFrame() const noexcept { return frame; }
    // Brings the composed frame up to date for a display scale: cached layers, traces when they changed, the
    // blend. paint does this and then draws the frame; false when there is nothing to draw.
    bool prepareFrame(float physicalScale);
    // Times the traces were rasterised (a paint with unchanged data and look only draws the finished frame).
    int getTraceRenderCount() const noexcept { return traceRenders; }

    // Paints through juce::Graphics as the plot did before its own frame: strokes, stretched glow images and
    // layer blends. Kept as the reference the tests and benchmarks compare the frame against; not for the product.
    void setReferenceRendering(bool enabled);
    bool isReferenceRendering() const noexcept { return referenceRendering; }

    std::function<void(const juce::MouseEvent&, const juce::String&)> onMouseEvent;
    std::function<void()> onStateChanged;
    std::function<void()> onFrameRendered;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;

private:
    class BezelOverlay;

    void updatePlotBounds();
    void invalidateCaches();
    void restartGlowCountdown();
    void paintStaticLayer(juce::Graphics& g);
    void paintBezelLayer(juce::Graphics& g);
    void paintReference(juce::Graphics& g);
    void buildPaths();
    void renderTraces();
    void tracesChanged() noexcept { tracesDirty = true; }
    void paintTrace(juce::Graphics& g, CpuPhosphorRenderer& renderer, const juce::Path& path, juce::Colour colour,
                    float width, juce::Colour coreColour, float coreWidth, float alpha);
    void emit(const juce::MouseEvent& e, const char* name);

    WaveformVisualizerStyle style;
    PlotRects rects;
    std::vector<float> timeX, timeY;
    bool timeMode = false;
    std::vector<juce::Point<double>> points;
    bool hasPoints = false;
    std::vector<double> bandHalfWidths;
    DisplayMode displayMode = DisplayMode::Segments;
    float gridStrength = 1.0f;
    juce::Path primaryPath, secondaryPath;
    PlotFrame frame;
    CoverageMask coreMasks[2];
    std::vector<juce::Point<float>> tracePoints[2], physicalPoints;
    bool tracesDirty = true, referenceRendering = false, primaryDrew = false, secondaryDrew = false;
    int traceRenders = 0;
    CpuPhosphorRenderer primaryRenderer, secondaryRenderer;
    LayerCache staticLayer, bezelLayer;
    FramePacer pacer;
    std::unique_ptr<juce::VBlankAttachment> vblank;
    std::unique_ptr<BezelOverlay> bezel;

    friend class BezelOverlay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WaveformVisualizer)
};
} // namespace ui_core
