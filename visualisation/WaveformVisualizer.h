// The large plot of the device's output against its input (or both against time), drawn with a phosphor glow.
// It owns no audio data: its owner pushes point sets and traces in, and it repaints at most once per 16 ms.
// On screen its frames are composed by its render thread and its paint only draws the newest finished one; painted
// off screen (snapshots, the command-line tool's picture) it composes the frame in its paint.
#pragma once

#include "visualisation/CpuPhosphorRenderer.h"
#include "visualisation/FramePacer.h"
#include "visualisation/LayerCache.h"
#include "visualisation/PlotComposer.h"
#include "visualisation/PlotFrame.h"
#include "visualisation/PlotGeometry.h"
#include "visualisation/PlotRenderThread.h"
#include "visualisation/WaveformVisualizerStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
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
    const PlotRects& getPlotRects() const noexcept { return rects; }

    // The renderers, cached layers and frame of the composition in paint (off screen).
    CpuPhosphorRenderer& getPrimaryRenderer() noexcept { return composer.renderer(PlotComposer::kPrimary); }
    CpuPhosphorRenderer& getSecondaryRenderer() noexcept { return composer.renderer(PlotComposer::kSecondary); }
    FramePacer& getFramePacer() noexcept { return pacer; }
    const LayerCache& getStaticLayerCache() noexcept { return composer.getStaticLayer(); }
    const LayerCache& getBezelCache() noexcept { return composer.getBezelLayer(); }
    juce::Component& getBezel() noexcept;
    const PlotFrame& getFrame() const noexcept { return inlineFrame.frame; }
    // Brings the frame composed in paint up to date for a display scale: cached layers, traces when they changed,
    // the blend. paint does this off screen and then draws the frame; false when there is nothing to draw.
    bool prepareFrame(float physicalScale);
    // Times the traces were rasterised, in paint or on the render thread (an unchanged plot rasterises nothing).
    int getTraceRenderCount() const noexcept { return composer.getTraceRenderCount() + renderThread.getTraceRenderCount(); }

    // The colour behind the plot (the editor's background). With one, the plot paints every pixel of its bounds
    // itself, over that colour where its frame is not opaque, and declares itself opaque, so that JUCE does not
    // paint the parent underneath it on every frame. Without one (the default) the plot is drawn over its parent.
    void setUnderlayColour(std::optional<juce::Colour> colour);

    // Composes on the render thread even off screen (tests and benchmarks of the thread).
    void setComposeOnThread(bool always);
    bool composesOnThread() const;
    // Waits until the render thread has composed everything handed to it; true at once without a thread.
    bool waitForFrame(int timeoutMs = 10000);
    const PlotRenderThread& getRenderThread() const noexcept { return renderThread; }

    // The primary trace of the frame shown last (plot coordinates), which the glow spill draws, how its vertices
    // are stroked, and a count that moves whenever that trace does.
    const std::vector<juce::Point<float>>& getShownTrace() const noexcept;
    TraceStroke getShownTraceStroke() const noexcept { return shownOnThread ? shown.stroke : traceStrokeFor(input); }
    std::uint64_t getShownTraceCount() const noexcept;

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
    void paintBandIfAny(juce::Graphics& g);
    void paintFromThread(juce::Graphics& g);
    bool fillUnderlayWhereNeeded(juce::Graphics& g, float physicalScale);
    void buildPaths();
    void refreshInput();
    void handOver();
    void tracesChanged();
    void layersChanged(bool bezelToo);
    void verticalBlank();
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
    PlotInput input;
    std::uint64_t staticLook = 0, bezelLook = 0;
    PlotComposer composer;
    ComposedFrame inlineFrame;
    bool tracesDirty = true, primaryDrew = false, secondaryDrew = false;
    bool alwaysOnThread = false, shownOnThread = false;
    float displayScale = 0.0f; // the physical scale the plot was last painted at; 0 before the first paint
    std::optional<juce::Colour> underlay;
    PlotRenderThread::Shown shown;
    std::uint64_t framesSeen = 0;
    FramePacer pacer;
    std::unique_ptr<juce::VBlankAttachment> vblank;
    std::unique_ptr<BezelOverlay> bezel;
    // Last, so that it stops and joins first: the thread reads nothing of the plot, but the plot waits for it.
    PlotRenderThread renderThread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WaveformVisualizer)
};
} // namespace ui_core
