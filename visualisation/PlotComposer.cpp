/*
 * Brings a composed frame up to date in three stages. The static and bezel layers are cached and
 * rebuilt only when their look tokens or the scale change. The frame's base is reset whenever
 * either layer was rebuilt. The traces are rasterised again only when their generation changes.
 * renderTraces turns each non-empty trace into an optional glow layer plus a core coverage mask,
 * secondary first, and hands them to the frame to blend in that order.
 */
#include "visualisation/PlotComposer.h"

#include "visualisation/PlotBezel.h"

#include <cmath>

namespace ui_core
{
void paintPlotStaticLayer(juce::Graphics& g, const PlotRects& rects, const WaveformVisualizerStyle& style,
                          float gridStrength)
{
    if (rects.outer.getWidth() <= 0.0f || rects.outer.getHeight() <= 0.0f)
        return;
    // The background is filled in the plot's shape, rounded or square, and the grid is drawn over
    // it.
    g.setColour(style.backgroundColour);
    if (style.cornerRadius > 0.0f)
        g.fillRoundedRectangle(rects.outer, style.cornerRadius);
    else
        g.fillRect(rects.outer);
    if (style.gridEnabled)
        paintSnapGrid(g, rects, style, gridStrength);
}

void paintPlotBezelLayer(juce::Graphics& g, juce::Rectangle<float> localBounds, const PlotRects& rects,
                         const WaveformVisualizerStyle& style)
{
    paintInsetShadow(g, rects, style);
    paintBoundaryFade(g, localBounds, rects, style);
}

bool PlotComposer::compose(const PlotInput& input, ComposedFrame& target)
{
    // A changed look token invalidates that layer, so the prepare call below repaints it even at
    // an unchanged scale.
    if (input.staticLook != staticBuilt)
        staticLayer.invalidate(), staticBuilt = input.staticLook;
    if (input.bezelLook != bezelBuilt)
        bezelLayer.invalidate(), bezelBuilt = input.bezelLook;
    const float scale = juce::jmax(1.0f, input.scale);
    staticLayer.prepare(scale, input.width, input.height, [&input](juce::Graphics& lg) {
        paintPlotStaticLayer(lg, input.rects, input.style, input.gridStrength);
    });
    bezelLayer.prepare(scale, input.width, input.height, [&input](juce::Graphics& lg) {
        paintPlotBezelLayer(lg, juce::Rectangle<float>(0.0f, 0.0f, (float) input.width, (float) input.height),
                            input.rects, input.style);
    });
    // Every rebuild of either layer gives a new stamp, so a frame made on older layers takes the new ones.
    const int stamp = staticLayer.getRebuildCount() * 65536 + bezelLayer.getRebuildCount();
    // The base is also reset when the frame has none or was built at another scale. Setting
    // generation to all ones marks the traces stale, so they are drawn again onto the new base.
    if (target.baseStamp != stamp || ! target.frame.hasBase()
        || std::abs(target.frame.getScale() - staticLayer.getScale()) >= 0.01f)
    {
        target.frame.setBase(staticLayer.getImage(), bezelLayer.getImage(), staticLayer.getScale());
        target.baseStamp = stamp;
        target.generation = ~std::uint64_t(0);
    }
    // Without a base there is nothing to draw on, and the traces are left alone.
    if (! target.frame.hasBase())
        return false;
    if (target.generation != input.generation)
    {
        renderTraces(input, target.frame);
        target.generation = input.generation;
    }
    return true;
}

void PlotComposer::renderTraces(const PlotInput& input, PlotFrame& frame)
{
    ++traceRenders;
    const auto& style = input.style;
    const float scale = frame.getScale();
    const int fw = frame.getImage().getWidth(), fh = frame.getImage().getHeight();

    PlotFrame::Layer layers[PlotFrame::kMaxLayers];
    int count = 0;
    // The secondary (time-mode Y) trace first, so that the primary lies on top.
    struct Trace
    {
        juce::Colour colour, coreColour;
        float width, coreWidth, alpha;
    };
    const Trace traces[2] = {
        { style.secondaryColour, style.secondaryCoreColour, style.secondaryWidth, style.secondaryWidth,
          style.secondaryAlpha },
        { style.primaryColour, style.primaryCoreColour, style.primaryWidth, style.primaryCoreWidth, 1.0f },
    };
    // This records whether the secondary trace is present, which decides the primary glow's alpha
    // below.
    const bool secondaryDrew = ! input.traces[kSecondary].empty();
    const auto stroke = traceStrokeFor(input);
    // Both glows on the grid of the wider one, since the frame stacks them pixel for pixel.
    float glowPad = 0.0f;
    // The pad is the largest that padFor gives over the non-empty traces' widths, and both
    // renderCoverage calls use it.
    for (int t = 0; t < 2; ++t)
        if (! input.traces[t].empty())
            glowPad = juce::jmax(glowPad, CpuPhosphorRenderer::padFor({ {}, traces[t].width, 0.0f, style.glowReach,
                                                                        style.glowSpread, 1.0f }));
    for (int t = 0; t < 2; ++t)
    {
        const auto& trace = traces[t];
        const auto& pts = input.traces[t];
        auto& mask = coreMasks[t];
        // Each mask is kept at the frame's physical size. A mask already of that size is cleared
        // before it is stroked again.
        if (mask.getWidth() != fw || mask.getHeight() != fh)
            mask.setSize(fw, fh);
        else
            mask.clear();
        if (pts.empty())
            continue;
        const int n = (int) pts.size();
        auto& renderer = renderers[t];

        if (style.glowEnabled)
        {
            renderer.configure(
                { trace.colour, trace.width, style.glowIntensity, style.glowReach, style.glowSpread, trace.alpha });
            renderer.renderCoverage(pts.data(), n, stroke, input.rects.inner, glowPad);
            auto& glow = layers[count++];
            glow.glow = &renderer.getImage();
            glow.glowBounds = renderer.getImageBounds();
            glow.glowLit = renderer.getLitPixels();
            glow.glowLeft = renderer.getLitLeft();
            glow.glowRight = renderer.getLitRight();
            // The colour is made opaque here because the layer's strength travels in its alpha
            // field instead.
            glow.colour = trace.colour.withAlpha(1.0f);
            // The reference draws a glow image with the context's opacity, which the secondary core stroke before
            // the primary glow leaves at the secondary alpha; the look includes that.
            if (t == kPrimary && secondaryDrew)
                glow.alpha = style.secondaryCoreColour.withMultipliedAlpha(style.secondaryAlpha).getFloatAlpha();
        }

        // Vertices are logical, while the core is stroked in physical pixels: (10, 4) at scale 2
        // becomes (20, 8).
        physicalPoints.resize(pts.size());
        for (size_t i = 0; i < pts.size(); ++i)
            physicalPoints[i] = pts[i] * scale;
        // With glow, the core is drawn with its own width and core colour. Without glow, it takes
        // the trace's width and plain colour.
        const float width = (style.glowEnabled ? trace.coreWidth : trace.width) * scale;
        strokeTrace(mask, physicalPoints.data(), n, width, stroke, columnRaster);
        auto& core = layers[count++];
        core.core = &mask;
        core.colour = style.glowEnabled ? trace.coreColour : trace.colour;
        // The secondary core is drawn at secondaryAlpha and the primary core at 1.
        core.alpha = trace.alpha;
    }
    // The layers go in bottom up: secondary glow, secondary core, primary glow, primary core.
    // Disabled glows and empty traces are left out.
    frame.compose(layers, count);
}
} // namespace ui_core
