#include "visualisation/WaveformVisualizer.h"

#include "visualisation/ConfidenceBand.h"

#include <cmath>

namespace ui_core
{
// The place of the inset shadow and boundary fade over the traces; it paints nothing itself, since the plot's
// frame holds the bezel already.
class WaveformVisualizer::BezelOverlay : public juce::Component
{
public:
    BezelOverlay()
    {
        setInterceptsMouseClicks(false, false);
        setAlwaysOnTop(true);
    }
};

WaveformVisualizer::WaveformVisualizer()
    : pacer([this]
            {
                repaint();
                if (onFrameRendered)
                    onFrameRendered();
            })
{
    input.generation = 1;
    bezel = std::make_unique<BezelOverlay>();
    addAndMakeVisible(*bezel);
    updatePlotBounds();
}

WaveformVisualizer::~WaveformVisualizer()
{
    renderThread.stop();
    vblank.reset();
}

juce::Component& WaveformVisualizer::getBezel() noexcept
{
    return *bezel;
}

void WaveformVisualizer::restartGlowCountdown()
{
    getPrimaryRenderer().framesRemaining = CpuPhosphorRenderer::kFramesAfterChange;
    getSecondaryRenderer().framesRemaining = CpuPhosphorRenderer::kFramesAfterChange;
    tracesChanged();
}

void WaveformVisualizer::setTimeSeries(const std::vector<float>& x, const std::vector<float>& y)
{
    timeX.assign(x.begin(), x.end());
    timeY.assign(y.begin(), y.end());
    timeMode = true;
    // The X-Y data and the paths built from it belong to the other mode.
    points.clear();
    hasPoints = false;
    primaryPath.clear();
    secondaryPath.clear();
    restartGlowCountdown();
    requestPaint();
    if (onStateChanged)
        onStateChanged();
}

void WaveformVisualizer::setPoints(const std::vector<juce::Point<double>>& newPoints)
{
    points.assign(newPoints.begin(), newPoints.end());
    hasPoints = true;
    bandHalfWidths.clear();
    timeMode = false;
    timeX.clear();
    timeY.clear();
    primaryPath.clear();
    secondaryPath.clear();
    restartGlowCountdown();
    requestPaint();
    if (onStateChanged)
        onStateChanged();
}

void WaveformVisualizer::setConfidenceBand(const std::vector<double>& halfWidths)
{
    bandHalfWidths = halfWidths;
    requestPaint();
}

void WaveformVisualizer::setDisplayMode(DisplayMode mode)
{
    if (mode == displayMode)
        return;
    displayMode = mode;
    getPrimaryRenderer().releaseImage();
    getSecondaryRenderer().releaseImage();
    notifyStateChanged();
}

void WaveformVisualizer::setGridStrength(float strength)
{
    if (strength == gridStrength)
        return;
    gridStrength = strength;
    layersChanged(false);
    repaint();
}

void WaveformVisualizer::setStyle(const WaveformVisualizerStyle& newStyle)
{
    if (newStyle == style)
        return;
    // A new trace colour or glow (the display settings' preview) leaves the cached layers as they are.
    const bool layersChange = newStyle.layerFields() != style.layerFields();
    style = newStyle;
    updatePlotBounds();
    if (layersChange)
        invalidateCaches();
    restartGlowCountdown();
    requestPaint();
    if (onStateChanged)
        onStateChanged();
}

void WaveformVisualizer::requestPaint()
{
    // On the render thread a paint now would draw the frame already shown: the finished frame asks for it instead.
    if (! composesOnThread())
        pacer.request();
    if (vblank == nullptr)
        vblank = std::make_unique<juce::VBlankAttachment>(this, [this] { verticalBlank(); });
}

void WaveformVisualizer::verticalBlank()
{
    const auto finished = renderThread.finishedFrames();
    if (finished != framesSeen)
    {
        framesSeen = finished;
        pacer.request();
    }
    pacer.verticalBlank();
}

void WaveformVisualizer::setComposeOnThread(bool always)
{
    alwaysOnThread = always;
    tracesChanged();
}

bool WaveformVisualizer::composesOnThread() const
{
    return alwaysOnThread || isShowing();
}

bool WaveformVisualizer::waitForFrame(int timeoutMs)
{
    return renderThread.waitUntilIdle(timeoutMs);
}

const std::vector<juce::Point<float>>& WaveformVisualizer::getShownTrace() const noexcept
{
    return shownOnThread ? shown.trace : input.traces[PlotComposer::kPrimary];
}

std::uint64_t WaveformVisualizer::getShownTraceCount() const noexcept
{
    return shownOnThread ? shown.frames : (std::uint64_t) composer.getTraceRenderCount();
}

void WaveformVisualizer::tracesChanged()
{
    tracesDirty = true;
    if (composesOnThread())
        handOver();
}

void WaveformVisualizer::layersChanged(bool bezelToo)
{
    ++staticLook;
    composer.getStaticLayer().invalidate();
    if (bezelToo)
    {
        ++bezelLook;
        composer.getBezelLayer().invalidate();
    }
    tracesChanged();
}

void WaveformVisualizer::handOver()
{
    if (displayScale <= 0.0f)
        displayScale = juce::jmax(1.0f, juce::Component::getApproximateScaleFactorForComponent(this));
    refreshInput();
    renderThread.submit(input);
    if (vblank == nullptr)
        vblank = std::make_unique<juce::VBlankAttachment>(this, [this] { verticalBlank(); });
}

void WaveformVisualizer::notifyStateChanged()
{
    restartGlowCountdown();
    requestPaint();
    if (onStateChanged)
        onStateChanged();
}

juce::Point<float> WaveformVisualizer::normalizedToScreen(juce::Point<double> p) const
{
    const auto& in = rects.inner;
    return { (float) (in.getX() + p.x * in.getWidth()), (float) (in.getY() + (1.0 - p.y) * in.getHeight()) };
}

float WaveformVisualizer::normalizedToScreenY(double v) const
{
    const auto& in = rects.inner;
    return (float) (in.getY() + (1.0 - (v + 1.0) / 2.0) * in.getHeight());
}

void WaveformVisualizer::updatePlotBounds()
{
    rects = computePlotRects(getLocalBounds().toFloat(), style);
}

void WaveformVisualizer::invalidateCaches()
{
    layersChanged(true);
}

void WaveformVisualizer::resized()
{
    updatePlotBounds();
    bezel->setBounds(getLocalBounds());
    invalidateCaches();
}

void WaveformVisualizer::buildPaths()
{
    primaryPath.clear();
    secondaryPath.clear();
    if (timeMode)
    {
        if (timeX.size() >= 2 && timeX.size() == timeY.size())
        {
            const int n = (int) timeX.size();
            buildTimeDomainPath(secondaryPath, timeY.data(), n, rects.inner);
            buildTimeDomainPath(primaryPath, timeX.data(), n, rects.inner);
        }
    }
    else if (hasPoints && points.size() >= 2)
    {
        buildXYPath(primaryPath, points, displayMode, rects.inner);
    }
}

namespace
{
// The path's vertices: every point of a polyline, or the first point of each dot's hair-length sub-path.
void collectPoints(const juce::Path& path, bool dots, std::vector<juce::Point<float>>& out)
{
    out.clear();
    for (juce::Path::Iterator it(path); it.next();)
    {
        const bool start = it.elementType == juce::Path::Iterator::startNewSubPath;
        if (start || (! dots && it.elementType == juce::Path::Iterator::lineTo))
            out.push_back({ it.x1, it.y1 });
    }
}
} // namespace

void WaveformVisualizer::refreshInput()
{
    input.style = style;
    input.rects = rects;
    input.width = getWidth();
    input.height = getHeight();
    input.scale = juce::jmax(1.0f, displayScale);
    input.gridStrength = gridStrength;
    input.staticLook = staticLook;
    input.bezelLook = bezelLook;
    if (! tracesDirty)
        return;
    tracesDirty = false;
    buildPaths();
    input.dots = ! timeMode && displayMode == DisplayMode::Scatter;
    input.timeMode = timeMode;
    collectPoints(secondaryPath, input.dots, input.traces[PlotComposer::kSecondary]);
    collectPoints(primaryPath, input.dots, input.traces[PlotComposer::kPrimary]);
    ++input.generation;
}

bool WaveformVisualizer::prepareFrame(float physicalScale)
{
    displayScale = juce::jmax(1.0f, physicalScale);
    refreshInput();
    const int rendersBefore = composer.getTraceRenderCount();
    if (! composer.compose(input, inlineFrame))
        return false;
    secondaryDrew = ! input.traces[PlotComposer::kSecondary].empty();
    primaryDrew = ! input.traces[PlotComposer::kPrimary].empty();
    if (composer.getTraceRenderCount() == rendersBefore && style.glowEnabled)
    {
        // An unchanged frame still runs the countdown down, so that the frame loop ends.
        for (auto* r : { &getPrimaryRenderer(), &getSecondaryRenderer() })
            if (r->framesRemaining > 0)
                --r->framesRemaining;
    }
    return true;
}

void WaveformVisualizer::paintFromThread(juce::Graphics& g)
{
    const float scale = juce::jmax(1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    if (std::abs(scale - input.scale) >= 0.01f || displayScale <= 0.0f || ! shownOnThread)
    {
        // A new display scale (or the first paint on the thread): the newest frame is drawn stretched until the
        // thread has made one at this scale.
        displayScale = scale;
        shownOnThread = true;
        handOver();
    }
    const auto edgeUnderlay = fillUnderlayWhereNeeded(g, scale) ? std::nullopt : underlay;
    // No repaints for the glow countdown here: an unchanged frame would only be the same copy again.
    if (! renderThread.drawNewest(g, shown, edgeUnderlay) && underlay.has_value())
        g.fillAll(*underlay);
    paintBandIfAny(g);
}

void WaveformVisualizer::setUnderlayColour(std::optional<juce::Colour> colour)
{
    if (colour == underlay)
        return;
    underlay = colour;
    setOpaque(underlay.has_value());
    repaint();
}

bool WaveformVisualizer::fillUnderlayWhereNeeded(juce::Graphics& g, float physicalScale)
{
    // A frame covers the component to the pixel at whole display scales; at others its last row and column may
    // fall short of the bounds, and its edge pixels are split between two draws, so the whole plot gets the
    // underlay first (and the edge pixels no second one).
    if (! underlay.has_value() || std::abs(physicalScale - std::round(physicalScale)) <= 1.0e-4f)
        return false;
    g.fillAll(*underlay);
    return true;
}

void WaveformVisualizer::paintBandIfAny(juce::Graphics& g)
{
    // Faint and static: drawn over whichever frame is shown, on the message thread.
    if (hasConfidenceBand() && ! timeMode)
        paintConfidenceBand(g, confidenceBandPath(points, bandHalfWidths, rects.inner), style.primaryColour);
}

void WaveformVisualizer::paint(juce::Graphics& g)
{
    if (composesOnThread())
    {
        paintFromThread(g);
        return;
    }

    shownOnThread = false;
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto edgeUnderlay = fillUnderlayWhereNeeded(g, scale) ? std::nullopt : underlay;
    if (prepareFrame(scale))
        inlineFrame.frame.draw(g, edgeUnderlay);
    else if (underlay.has_value())
        g.fillAll(*underlay);
    paintBandIfAny(g);

    // Only renderers that drew this frame count: one that draws nothing (the secondary in X-Y mode, both with no
    // data) never runs its countdown down, and the plot would repaint forever.
    const bool counting = (primaryDrew && getPrimaryRenderer().framesRemaining > 0)
                          || (secondaryDrew && getSecondaryRenderer().framesRemaining > 0);
    if (style.glowEnabled && counting)
        requestPaint();
}

void WaveformVisualizer::emit(const juce::MouseEvent& e, const char* name)
{
    if (onMouseEvent)
        onMouseEvent(e, name);
}

void WaveformVisualizer::mouseDown(const juce::MouseEvent& e) { emit(e, "mouseDown"); }
void WaveformVisualizer::mouseDrag(const juce::MouseEvent& e) { emit(e, "mouseDrag"); }
void WaveformVisualizer::mouseUp(const juce::MouseEvent& e) { emit(e, "mouseUp"); }
void WaveformVisualizer::mouseMove(const juce::MouseEvent& e) { emit(e, "mouseMove"); }
void WaveformVisualizer::mouseExit(const juce::MouseEvent& e) { emit(e, "mouseExit"); }
void WaveformVisualizer::mouseDoubleClick(const juce::MouseEvent& e) { emit(e, "mouseDoubleClick"); }
} // namespace ui_core
