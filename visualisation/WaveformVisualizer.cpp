#include "visualisation/WaveformVisualizer.h"

#include "visualisation/ConfidenceBand.h"
#include "visualisation/PlotBezel.h"

#include <cmath>

namespace ui_core
{
// Inset shadow and boundary fade, a child so that they lie over the traces.
class WaveformVisualizer::BezelOverlay : public juce::Component
{
public:
    explicit BezelOverlay(WaveformVisualizer& o) : owner(o)
    {
        setInterceptsMouseClicks(false, false);
        setAlwaysOnTop(true);
    }

    void paint(juce::Graphics& g) override
    {
        // The plot's own frame holds the bezel already.
        if (! owner.referenceRendering)
            return;
        const auto& s = owner.style;
        const auto r = owner.rects;
        const auto local = getLocalBounds().toFloat();
        owner.bezelLayer.draw(
            g, getWidth(), getHeight(),
            [&s, r, local](juce::Graphics& lg)
            {
                paintInsetShadow(lg, r, s);
                paintBoundaryFade(lg, local, r, s);
            },
            bezelClearArea(r, s));
    }

private:
    WaveformVisualizer& owner;
};

WaveformVisualizer::WaveformVisualizer()
    : pacer([this]
            {
                repaint();
                if (onFrameRendered)
                    onFrameRendered();
            })
{
    bezel = std::make_unique<BezelOverlay>(*this);
    addAndMakeVisible(*bezel);
    updatePlotBounds();
}

WaveformVisualizer::~WaveformVisualizer()
{
    vblank.reset();
}

juce::Component& WaveformVisualizer::getBezel() noexcept
{
    return *bezel;
}

void WaveformVisualizer::setReferenceRendering(bool enabled)
{
    referenceRendering = enabled;
    frame.releaseBase();
    tracesChanged();
    repaint();
}

void WaveformVisualizer::restartGlowCountdown()
{
    tracesChanged();
    primaryRenderer.framesRemaining = CpuPhosphorRenderer::kFramesAfterChange;
    secondaryRenderer.framesRemaining = CpuPhosphorRenderer::kFramesAfterChange;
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
    tracesChanged();
    primaryRenderer.releaseImage();
    secondaryRenderer.releaseImage();
    notifyStateChanged();
}

void WaveformVisualizer::setGridStrength(float strength)
{
    if (strength == gridStrength)
        return;
    gridStrength = strength;
    staticLayer.invalidate();
    tracesChanged();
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
    else
        tracesChanged();
    restartGlowCountdown();
    requestPaint();
    if (onStateChanged)
        onStateChanged();
}

void WaveformVisualizer::requestPaint()
{
    pacer.request();
    if (vblank == nullptr)
        vblank = std::make_unique<juce::VBlankAttachment>(this, [this] { pacer.verticalBlank(); });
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
    staticLayer.invalidate();
    bezelLayer.invalidate();
    tracesChanged();
}

void WaveformVisualizer::resized()
{
    updatePlotBounds();
    bezel->setBounds(getLocalBounds());
    invalidateCaches();
}

void WaveformVisualizer::paintStaticLayer(juce::Graphics& g)
{
    if (rects.outer.getWidth() <= 0.0f || rects.outer.getHeight() <= 0.0f)
        return;
    g.setColour(style.backgroundColour);
    if (style.cornerRadius > 0.0f)
        g.fillRoundedRectangle(rects.outer, style.cornerRadius);
    else
        g.fillRect(rects.outer);
    if (style.gridEnabled)
        paintSnapGrid(g, rects, style, gridStrength);
}

void WaveformVisualizer::paintTrace(juce::Graphics& g, CpuPhosphorRenderer& renderer, const juce::Path& path,
                                    juce::Colour colour, float width, juce::Colour coreColour, float coreWidth,
                                    float alpha)
{
    const juce::PathStrokeType stroke(style.glowEnabled ? coreWidth : width, juce::PathStrokeType::curved,
                                      juce::PathStrokeType::rounded);
    if (style.glowEnabled)
    {
        renderer.configure({ colour, width, style.glowIntensity, style.glowReach, style.glowSpread, alpha });
        renderer.submit(g, path, rects.inner);
        g.setOpacity(1.0f);
        g.setColour(coreColour.withMultipliedAlpha(alpha));
    }
    else
    {
        g.setColour(colour.withMultipliedAlpha(alpha));
    }
    g.strokePath(path, stroke);
}

void WaveformVisualizer::paintBezelLayer(juce::Graphics& g)
{
    paintInsetShadow(g, rects, style);
    paintBoundaryFade(g, getLocalBounds().toFloat(), rects, style);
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

void WaveformVisualizer::renderTraces()
{
    ++traceRenders;
    buildPaths();
    const bool dots = ! timeMode && displayMode == DisplayMode::Scatter;
    const float scale = frame.getScale();
    const int fw = frame.getImage().getWidth(), fh = frame.getImage().getHeight();

    PlotFrame::Layer layers[PlotFrame::kMaxLayers];
    int count = 0;
    // The secondary (time-mode Y) trace first, so that the primary lies on top.
    struct Trace
    {
        const juce::Path& path;
        CpuPhosphorRenderer& renderer;
        juce::Colour colour, coreColour;
        float width, coreWidth, alpha;
    };
    const Trace traces[2] = {
        { secondaryPath, secondaryRenderer, style.secondaryColour, style.secondaryCoreColour, style.secondaryWidth,
          style.secondaryWidth, style.secondaryAlpha },
        { primaryPath, primaryRenderer, style.primaryColour, style.primaryCoreColour, style.primaryWidth,
          style.primaryCoreWidth, 1.0f },
    };
    secondaryDrew = ! secondaryPath.isEmpty();
    primaryDrew = ! primaryPath.isEmpty();
    for (int t = 0; t < 2; ++t)
    {
        const auto& trace = traces[t];
        auto& mask = coreMasks[t];
        if (mask.getWidth() != fw || mask.getHeight() != fh)
            mask.setSize(fw, fh);
        else
            mask.clear();
        if (trace.path.isEmpty())
            continue;
        auto& pts = tracePoints[t];
        collectPoints(trace.path, dots, pts);
        const int n = (int) pts.size();

        if (style.glowEnabled)
        {
            trace.renderer.configure(
                { trace.colour, trace.width, style.glowIntensity, style.glowReach, style.glowSpread, trace.alpha });
            trace.renderer.renderCoverage(pts.data(), n, dots, rects.inner);
            auto& glow = layers[count++];
            glow.glow = &trace.renderer.getImage();
            glow.glowBounds = trace.renderer.getImageBounds();
            glow.glowLit = trace.renderer.getLitPixels();
            glow.glowLeft = trace.renderer.getLitLeft();
            glow.glowRight = trace.renderer.getLitRight();
            glow.colour = trace.colour.withAlpha(1.0f);
            // The reference draws a glow image with the context's opacity, which the secondary core stroke before
            // the primary glow leaves at the secondary alpha; the look includes that.
            if (t == 1 && secondaryDrew)
                glow.alpha = style.secondaryCoreColour.withMultipliedAlpha(style.secondaryAlpha).getFloatAlpha();
        }

        physicalPoints.resize(pts.size());
        for (size_t i = 0; i < pts.size(); ++i)
            physicalPoints[i] = pts[i] * scale;
        const float width = (style.glowEnabled ? trace.coreWidth : trace.width) * scale;
        if (dots)
            strokeDots(mask, physicalPoints.data(), n, width);
        else
            strokePolyline(mask, physicalPoints.data(), n, width);
        auto& core = layers[count++];
        core.core = &mask;
        core.colour = style.glowEnabled ? trace.coreColour : trace.colour;
        core.alpha = trace.alpha;
    }
    frame.compose(layers, count);
}

bool WaveformVisualizer::prepareFrame(float physicalScale)
{
    const float scale = juce::jmax(1.0f, physicalScale);
    const bool staticRebuilt = staticLayer.prepare(scale, getWidth(), getHeight(),
                                                   [this](juce::Graphics& lg) { paintStaticLayer(lg); });
    const bool bezelRebuilt = bezelLayer.prepare(scale, getWidth(), getHeight(),
                                                 [this](juce::Graphics& lg) { paintBezelLayer(lg); });
    if (staticRebuilt || bezelRebuilt || ! frame.hasBase() || std::abs(frame.getScale() - scale) >= 0.01f)
    {
        frame.setBase(staticLayer.getImage(), bezelLayer.getImage(), staticLayer.getScale());
        tracesDirty = true;
    }
    if (! frame.hasBase())
        return false;

    if (tracesDirty)
    {
        tracesDirty = false;
        renderTraces();
    }
    else if (style.glowEnabled)
    {
        // An unchanged frame still runs the countdown down, so that the frame loop ends.
        for (auto* r : { &primaryRenderer, &secondaryRenderer })
            if (r->framesRemaining > 0)
                --r->framesRemaining;
    }
    return true;
}

void WaveformVisualizer::paint(juce::Graphics& g)
{
    if (referenceRendering)
    {
        paintReference(g);
        return;
    }

    if (prepareFrame(g.getInternalContext().getPhysicalPixelScaleFactor()))
        frame.draw(g);
    if (hasConfidenceBand() && ! timeMode)
        paintConfidenceBand(g, confidenceBandPath(points, bandHalfWidths, rects.inner), style.primaryColour);

    const bool counting = (primaryDrew && primaryRenderer.framesRemaining > 0)
                          || (secondaryDrew && secondaryRenderer.framesRemaining > 0);
    if (style.glowEnabled && counting)
        requestPaint();
}

void WaveformVisualizer::paintReference(juce::Graphics& g)
{
    // Inside the inner rectangle the background is normally opaque: that part blits as a copy.
    staticLayer.draw(g, getWidth(), getHeight(), [this](juce::Graphics& lg) { paintStaticLayer(lg); }, {}, rects.inner);
    primaryDrew = secondaryDrew = false;
    buildPaths();

    if (timeMode)
    {
        if (! primaryPath.isEmpty())
        {
            paintTrace(g, secondaryRenderer, secondaryPath, style.secondaryColour, style.secondaryWidth,
                       style.secondaryCoreColour, style.secondaryWidth, style.secondaryAlpha);
            paintTrace(g, primaryRenderer, primaryPath, style.primaryColour, style.primaryWidth,
                       style.primaryCoreColour, style.primaryCoreWidth, 1.0f);
            primaryDrew = secondaryDrew = true;
        }
    }
    else if (! primaryPath.isEmpty())
    {
        paintTrace(g, primaryRenderer, primaryPath, style.primaryColour, style.primaryWidth, style.primaryCoreColour,
                   style.primaryCoreWidth, 1.0f);
        primaryDrew = true;
    }

    // Only renderers that drew this frame count: one that does not submit (the secondary in X-Y mode, both with
    // no data) never runs its countdown down, and the plot would repaint forever.
    const bool counting = (primaryDrew && primaryRenderer.framesRemaining > 0)
                          || (secondaryDrew && secondaryRenderer.framesRemaining > 0);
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
