#include "visualisation/WaveformVisualizer.h"

#include "visualisation/PlotBezel.h"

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

void WaveformVisualizer::restartGlowCountdown()
{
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

void WaveformVisualizer::setDisplayMode(DisplayMode mode)
{
    if (mode == displayMode)
        return;
    displayMode = mode;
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
    repaint();
}

void WaveformVisualizer::setStyle(const WaveformVisualizerStyle& newStyle)
{
    if (newStyle == style)
        return;
    style = newStyle;
    updatePlotBounds();
    invalidateCaches();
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

void WaveformVisualizer::paint(juce::Graphics& g)
{
    // Inside the inner rectangle the background is normally opaque: that part blits as a copy.
    staticLayer.draw(g, getWidth(), getHeight(), [this](juce::Graphics& lg) { paintStaticLayer(lg); }, {}, rects.inner);
    bool primaryDrew = false, secondaryDrew = false;

    if (timeMode)
    {
        if (timeX.size() >= 2 && timeX.size() == timeY.size())
        {
            const int n = (int) timeX.size();
            buildTimeDomainPath(secondaryPath, timeY.data(), n, rects.inner);
            buildTimeDomainPath(primaryPath, timeX.data(), n, rects.inner);
            paintTrace(g, secondaryRenderer, secondaryPath, style.secondaryColour, style.secondaryWidth,
                       style.secondaryCoreColour, style.secondaryWidth, style.secondaryAlpha);
            paintTrace(g, primaryRenderer, primaryPath, style.primaryColour, style.primaryWidth,
                       style.primaryCoreColour, style.primaryCoreWidth, 1.0f);
            primaryDrew = ! primaryPath.isEmpty();
            secondaryDrew = ! secondaryPath.isEmpty();
        }
    }
    else
    {
        primaryPath.clear();
        if (hasPoints && points.size() >= 2)
            buildXYPath(primaryPath, points, displayMode, rects.inner);
        if (! primaryPath.isEmpty())
        {
            paintTrace(g, primaryRenderer, primaryPath, style.primaryColour, style.primaryWidth,
                       style.primaryCoreColour, style.primaryCoreWidth, 1.0f);
            primaryDrew = true;
        }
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
