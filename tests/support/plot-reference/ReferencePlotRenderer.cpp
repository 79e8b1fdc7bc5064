/*
 * Paints the plot through juce::Graphics. First comes the static layer, with the inner rectangle
 * as its opaque hint. Then come the secondary and primary traces, each drawn as ReferenceGlow's
 * glow with a stroked core on top. Last comes the bezel, clipped to the plot's bounds and skipping
 * the area bezelClearArea finds it leaves transparent. The trace paths are rebuilt from the plot's
 * data on every paint into member paths. snapshot and paintInParent wrap paint the way JUCE paints
 * a component into an image or inside its parent.
 */
#include "ReferencePlotRenderer.h"

#include "visualisation/PlotComposer.h"
#include "visualisation/PlotGeometry.h"

#include <cmath>

namespace plot_reference
{
namespace
{
// The part of the plot the bezel leaves fully transparent (empty when there is none): the blit skips it.
juce::Rectangle<int> bezelClearArea(const ui_core::PlotRects& r, const ui_core::WaveformVisualizerStyle& st)
{
    const auto& o = r.outer;
    float shadowDepth = 0.0f;
    if (st.insetShadowEnabled && o.getWidth() > 0.0f && o.getHeight() > 0.0f)
    {
        // Both depths are capped at half the shorter side. For an outer rectangle of 200x100 with
        // a shadow size of 8 and a corner radius of 6: shorter is 50, s is 8, rho is 6, and
        // shadowDepth is 8.
        const float shorter = juce::jmin(o.getWidth(), o.getHeight()) / 2.0f;
        const float s = juce::jmin(st.insetShadowSize, shorter);
        // With no corner radius, rho falls back to the shadow size, so the depth is the shadow
        // size alone.
        const float rho = st.cornerRadius > 0.0f ? juce::jmin(st.cornerRadius, shorter) : s;
        shadowDepth = juce::jmax(rho, s);
    }
    // A pixel of slack keeps antialiased edges of the shadow and the fade out of the skipped area.
    const float depth = juce::jmax(shadowDepth, juce::jmax(st.cornerRadius, 0.0f)) + 1.0f;
    // Continuing the example: depth is max(8, 6) + 1 = 9, so the clear area is the outer rectangle
    // reduced by 9 on each side, which is 182x82.
    const auto clear = o.reduced(depth);
    if (clear.getWidth() <= 0.0f || clear.getHeight() <= 0.0f)
        return {};
    // Left and top round up, and right and bottom round down, so the whole-pixel rectangle never
    // reaches outside the clear area.
    return { (int) std::ceil(clear.getX()), (int) std::ceil(clear.getY()),
             (int) std::floor(clear.getRight()) - (int) std::ceil(clear.getX()),
             (int) std::floor(clear.getBottom()) - (int) std::ceil(clear.getY()) };
}
} // namespace

void ReferencePlotRenderer::buildPaths(const ui_core::WaveformVisualizer& plot, juce::Path& primary,
                                       juce::Path& secondary)
{
    // Both paths are cleared first, so every case that draws nothing leaves them empty, which is
    // what paintTraces and ReferenceSpill test for.
    primary.clear();
    secondary.clear();
    const auto inner = plot.getInnerPlotBounds();
    if (plot.isTimeMode())
    {
        const auto& x = plot.getTimeSeriesX();
        const auto& y = plot.getTimeSeriesY();
        // At least two samples are needed, and X and Y must have equal lengths; otherwise both
        // paths stay empty.
        if (x.size() >= 2 && x.size() == y.size())
        {
            ui_core::buildTimeDomainPath(secondary, y.data(), (int) y.size(), inner);
            ui_core::buildTimeDomainPath(primary, x.data(), (int) x.size(), inner);
        }
    }
    else if (plot.hasPointSet() && plot.getPoints().size() >= 2)
    {
        // In XY mode, only the primary path is built, and the secondary stays empty.
        ui_core::buildXYPath(primary, plot.getPoints(), plot.getDisplayMode(), inner);
    }
}

void ReferencePlotRenderer::setDirectUpscale(bool enabled) noexcept
{
    for (auto& glow : glows)
        glow.setDirectUpscale(enabled);
}

void ReferencePlotRenderer::paintTrace(juce::Graphics& g, ReferenceGlow& glow, const juce::Path& path,
                                       const ui_core::WaveformVisualizerStyle& style, juce::Rectangle<float> inner,
                                       const TraceLook& look)
{
    // With glow on, the core is stroked at its own width over the glow; without glow, the trace is
    // stroked at its full width.
    const juce::PathStrokeType stroke(style.glowEnabled ? look.coreWidth : look.width, juce::PathStrokeType::curved,
                                      juce::PathStrokeType::rounded);
    if (style.glowEnabled)
    {
        glow.configure({ look.colour, look.width, style.glowIntensity, style.glowReach, style.glowSpread, look.alpha });
        glow.draw(g, path, inner);
        // Opacity is reset so the core's alpha comes from its colour alone, whatever state the
        // glow drawing left in g.
        g.setOpacity(1.0f);
        g.setColour(look.coreColour.withMultipliedAlpha(look.alpha));
    }
    else
    {
        g.setColour(look.colour.withMultipliedAlpha(look.alpha));
    }
    g.strokePath(path, stroke);
}

void ReferencePlotRenderer::paintTraces(juce::Graphics& g, const ui_core::WaveformVisualizer& plot)
{
    buildPaths(plot, primaryPath, secondaryPath);
    // An empty primary path skips the secondary too, since buildPaths only ever fills the
    // secondary alongside it.
    if (primaryPath.isEmpty())
        return;
    const auto& s = plot.getStyle();
    const auto inner = plot.getInnerPlotBounds();
    // The secondary (time-mode Y) trace first, so that the primary lies on top.
    if (! secondaryPath.isEmpty())
        paintTrace(g, glows[0], secondaryPath, s, inner,
                   { s.secondaryColour, s.secondaryCoreColour, s.secondaryWidth, s.secondaryWidth, s.secondaryAlpha });
    paintTrace(g, glows[1], primaryPath, s, inner,
               { s.primaryColour, s.primaryCoreColour, s.primaryWidth, s.primaryCoreWidth, 1.0f });
}

void ReferencePlotRenderer::paint(juce::Graphics& g, const ui_core::WaveformVisualizer& plot)
{
    const int w = plot.getWidth(), h = plot.getHeight();
    const auto& s = plot.getStyle();
    const auto& rects = plot.getPlotRects();
    {
        // This scope keeps the static layer's and the traces' graphics state from reaching the
        // bezel's clip.
        juce::Graphics::ScopedSaveState state(g);
        // Inside the inner rectangle the background is normally opaque: that part blits as a copy.
        staticLayer.draw(
            g, w, h, [&](juce::Graphics& lg) { ui_core::paintPlotStaticLayer(lg, rects, s, plot.getGridStrength()); },
            {}, rects.inner);
        paintTraces(g, plot);
    }
    // The bezel lies over the traces, clipped to the plot as a child component is.
    juce::Graphics::ScopedSaveState state(g);
    const auto local = plot.getLocalBounds();
    // reduceClipRegion returns false when nothing of the plot is left to draw into.
    if (! g.reduceClipRegion(local))
        return;
    bezelLayer.draw(
        g, w, h, [&](juce::Graphics& lg) { ui_core::paintPlotBezelLayer(lg, local.toFloat(), rects, s); },
        bezelClearArea(rects, s));
}

juce::Image ReferencePlotRenderer::snapshot(const ui_core::WaveformVisualizer& plot, float scale)
{
    const auto bounds = plot.getLocalBounds();
    if (bounds.isEmpty())
        return {};
    // At a scale of 1.5, a plot of 200x100 gives an image of 300x150. The transform below is built
    // from the rounded sizes, so the image is filled edge to edge.
    const int w = juce::roundToInt(scale * (float) bounds.getWidth());
    const int h = juce::roundToInt(scale * (float) bounds.getHeight());
    // The image is cleared to transparent, so the areas the bezel skips stay empty in the
    // snapshot.
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    if (w != bounds.getWidth() || h != bounds.getHeight())
        g.addTransform(juce::AffineTransform::scale((float) w / (float) bounds.getWidth(),
                                                    (float) h / (float) bounds.getHeight()));
    paint(g, plot);
    return image;
}

void ReferencePlotRenderer::paintInParent(juce::Graphics& g, const ui_core::WaveformVisualizer& plot,
                                          const ui_core::GlowSpillOverlay& overlay)
{
    // Mirrors JUCE's child painting: invisible components are skipped, the origin moves to the
    // component's position, and drawing is clipped to its bounds.
    auto within = [&g](const juce::Component& c, auto&& paintIt)
    {
        if (! c.isVisible())
            return;
        juce::Graphics::ScopedSaveState state(g);
        g.setOrigin(c.getPosition());
        if (g.reduceClipRegion(c.getLocalBounds()))
            paintIt();
    };
    // The plot is painted first and the overlay second, so the spill lies on top.
    within(plot, [&] { paint(g, plot); });
    within(overlay, [&] { spill.paint(g, overlay); });
}
} // namespace plot_reference
