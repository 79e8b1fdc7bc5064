/*
 * Draws the spill of a plot's primary-trace glow onto the surrounding panel. setVisualizer hooks
 * the plot's callbacks: state changes fit the overlay to the plot's outer rectangle plus margins,
 * and frames go through throttledRepaint, which marks a request and repaints the strips around the
 * plot. paint keeps a quarter-resolution ARGB image and re-renders it (stroke, blur, gain, edge
 * fade) when it is dirty or the plot's shown trace count moved. It draws through a clip that
 * leaves out the plot's rounded rectangle, either band by band through GlowUpscaler or as one
 * stretched juce::Graphics draw.
 */
#include "visualisation/GlowSpillOverlay.h"

#include "visualisation/SpillImageOps.h"
#include "visualisation/WaveformVisualizer.h"

#include <cmath>

namespace ui_core
{
GlowSpillOverlay::GlowSpillOverlay() : now([] { return juce::Time::getMillisecondCounterHiRes(); })
{
    // Neither the overlay nor its children take mouse clicks, so clicks reach the components
    // beneath.
    setInterceptsMouseClicks(false, false);
}

GlowSpillOverlay::~GlowSpillOverlay()
{
    // The plot's callbacks capture this, so they are cleared before the overlay goes away.
    detach();
}

void GlowSpillOverlay::setClock(std::function<double()> clock)
{
    now = clock != nullptr ? std::move(clock) : std::function<double()>([] { return juce::Time::getMillisecondCounterHiRes(); });
}

void GlowSpillOverlay::detach()
{
    if (visualizer == nullptr)
        return;
    visualizer->removeComponentListener(this);
    visualizer->onStateChanged = nullptr;
    visualizer->onFrameRendered = nullptr;
    visualizer = nullptr;
}

void GlowSpillOverlay::setVisualizer(WaveformVisualizer* plot)
{
    if (plot == visualizer)
        return;
    detach();
    visualizer = plot;
    if (visualizer != nullptr)
    {
        visualizer->addComponentListener(this);
        // Both callbacks replace whatever the plot held before; detach sets them back to null.
        visualizer->onStateChanged = [this] { updateOverlayBounds(); };
        visualizer->onFrameRendered = [this] { throttledRepaint(); };
    }
    // Also runs with a null plot, where updateOverlayBounds returns early and the bounds stay as
    // they were.
    updateOverlayBounds();
    repaint();
}

void GlowSpillOverlay::updateOverlayBounds()
{
    auto* parent = getParentComponent();
    if (parent == nullptr || visualizer == nullptr)
        return;
    const auto outer = visualizer->getOuterPlotBounds();
    // An empty plot rectangle shrinks the overlay to nothing rather than keeping an old spill
    // area.
    if (outer.getWidth() <= 0.0f || outer.getHeight() <= 0.0f)
    {
        setBounds({});
        return;
    }
    const auto& s = visualizer->getStyle();
    // The outer plot bounds, in parent space, grow by the side, top and bottom margins and are
    // clipped to the parent. A plot at (100,50,400,200) with margins 20/10/30 in a large parent
    // gives an overlay at (80,40,440,240).
    const auto inParent = parent->getLocalArea(visualizer, outer);
    const auto spill = juce::Rectangle<float>::leftTopRightBottom(
        inParent.getX() - s.spillMarginSides, inParent.getY() - s.spillMarginTop,
        inParent.getRight() + s.spillMarginSides, inParent.getBottom() + s.spillMarginBottom);
    setBounds(spill.getIntersection(parent->getLocalBounds().toFloat()).getSmallestIntegerContainer());
}

juce::Rectangle<float> GlowSpillOverlay::plotRectInOverlay() const
{
    return getLocalArea(visualizer, visualizer->getOuterPlotBounds());
}

void GlowSpillOverlay::throttledRepaint()
{
    if (! isVisible() || getWidth() <= 0 || getHeight() <= 0 || visualizer == nullptr)
        return;
    const double t = now();
    // Frames closer than 33 ms to the last accepted one cause no repaint. For a plot framing at 60
    // Hz, about every other frame gets through.
    if (t - lastRepaint < kMinimumRepaintIntervalMs)
        return;
    // paint re-renders on this flag only when the trace count has also moved; a dirty image
    // re-renders regardless.
    repaintRequested = true;
    lastRepaint = t;

    // The four calls repaint the strips above, below, left and right of the plot's integer
    // rectangle, leaving its interior out. With no plot inside the overlay, everything is
    // repainted.
    const auto plot = plotRectInOverlay().getSmallestIntegerContainer().getIntersection(getLocalBounds());
    if (plot.isEmpty())
    {
        repaint();
        return;
    }
    const int w = getWidth(), h = getHeight();
    repaint(0, 0, w, plot.getY());
    repaint(0, plot.getBottom(), w, h - plot.getBottom());
    repaint(0, plot.getY(), plot.getX(), plot.getHeight());
    repaint(plot.getRight(), plot.getY(), w - plot.getRight(), plot.getHeight());
}

void GlowSpillOverlay::renderImage()
{
    const auto& s = visualizer->getStyle();
    // Cleared whole first, because strokeCoverage writes only the mask's touched rectangle.
    image.clear(image.getBounds());
    // Width follows the plot's glow formula with a 4-pixel floor. Intensity 0.5 and width 2 give
    // (0.4 + 0.8) × 2 = 2.4, which is raised to 4.
    const float k = juce::jmax(s.glowIntensity, 0.01f);
    const auto plotOrigin = getLocalPoint(visualizer, juce::Point<float>());
    const float width = juce::jmax(4.0f, (0.8f * k + 0.8f) * s.primaryWidth);
    strokeCoverage(plotOrigin - imageBounds.getPosition(), width, s.primaryColour, visualizer->getShownTraceStroke());
    const int r = spill::blurRadius(s.primaryWidth, s.spillBlurScale);
    blur.ensureRadius(r);
    blur.run(image);
    spill::applyGain(image, spill::gainMultiplier(s.primaryWidth, s.glowIntensity, r));
    spill::applyEdgeFade(image, spill::edgeFadeDepth(s.spillEdgeFade, image.getWidth(), image.getHeight()));
    ++renders;
    // Recording the count lets paint skip re-rendering while the plot keeps showing the same
    // frame.
    renderedTraces = visualizer->getShownTraceCount();
    dirty = false;
    repaintRequested = false;
}

void GlowSpillOverlay::paint(juce::Graphics& g)
{
    if (visualizer == nullptr || ! visualizer->isVisible())
        return;
    const auto& s = visualizer->getStyle();
    // Intensity clamped to 0..1 times the spill opacity. With glow off, zero alpha or no trace,
    // nothing is drawn and the image stays as it was.
    const float spillAlpha = juce::jlimit(0.0f, 1.0f, s.glowIntensity) * s.spillOpacity;
    if (! s.glowEnabled || spillAlpha <= 0.0f || visualizer->getShownTrace().empty())
        return;

    const auto plot = plotRectInOverlay();
    const float radius = juce::jmax(0.0f, s.cornerRadius);
    const auto plotInside = plot.reduced(juce::jmin(radius, plot.getWidth() / 2.0f), juce::jmin(radius, plot.getHeight() / 2.0f));
    // When the area to paint lies wholly inside the plot, shrunk by the corner radius, the clip
    // would remove everything, so painting stops before any rendering.
    if (plotInside.contains(g.getClipBounds().toFloat()))
        return;

    // Each image pixel spans 4×4 logical pixels, and the bounds round the overlay up to a multiple
    // of 4. A 101×50 overlay gives a 26×13 image covering 104×52.
    const int iw = juce::jmax(1, (int) std::ceil((float) getWidth() / 4.0f));
    const int ih = juce::jmax(1, (int) std::ceil((float) getHeight() / 4.0f));
    const juce::Rectangle<float> bounds(0.0f, 0.0f, 4.0f * (float) iw, 4.0f * (float) ih);
    if (! image.isValid() || image.getWidth() != iw || image.getHeight() != ih || imageBounds != bounds)
    {
        image = juce::Image(juce::Image::ARGB, iw, ih, true);
        imageBounds = bounds;
        ++imageRebuilds;
        dirty = true;
        if (! image.isValid())
            return;
    }
    // A request while the plot's traces stayed as they were (a frozen curve, a paused display) keeps the image.
    const bool tracesMoved = visualizer->getShownTraceCount() != renderedTraces;
    if (dirty || (repaintRequested && tracesMoved))
        renderImage();
    // Cleared whether or not a render ran, so only a frame request made after this paint can
    // trigger the next render.
    repaintRequested = false;

    juce::Graphics::ScopedSaveState state(g);
    clipPath.clear();
    clipPath.addRectangle(getLocalBounds().toFloat());
    clipPath.addRoundedRectangle(plot, radius);
    // Even-odd filling turns the rounded plot rectangle inside the full bounds into a hole, so the
    // clip keeps just the ring around the plot.
    clipPath.setUsingNonZeroWinding(false);
    g.reduceClipRegion(clipPath);
    if (g.isClipEmpty())
        return;
    g.setOpacity(spillAlpha);
    // The direct path returns false at a scale or grid it does not handle; the whole image is then
    // drawn stretched at medium quality.
    if (! drawStretchedDirect(g, plotInside))
    {
        g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);
        g.drawImage(image, imageBounds, juce::RectanglePlacement::stretchToFit, false);
    }
}

void GlowSpillOverlay::strokeCoverage(juce::Point<float> offset, float width, juce::Colour colour, TraceStroke stroke)
{
    // The shown frame's primary trace in image pixels, then the coverage painted in the trace colour
    // (premultiplied).
    const auto& trace = visualizer->getShownTrace();
    points.resize(trace.size());
    for (size_t i = 0; i < trace.size(); ++i)
        points[i] = (trace[i] + offset) * 0.25f;
    const int iw = image.getWidth(), ih = image.getHeight();
    if (mask.getWidth() != iw || mask.getHeight() != ih)
        mask.setSize(iw, ih);
    else
        mask.clear();
    strokeTrace(mask, points.data(), (int) points.size(), 0.25f * width, stroke, columns);

    const auto touched = mask.getTouched();
    if (touched.isEmpty())
        return;
    // Each covered pixel takes the trace colour with its alpha multiplied by the mask coverage
    // (0..255). Pixels outside the touched rectangle keep the cleared value.
    const auto pixel = juce::PixelARGB(colour.getPixelARGB());
    juce::Image::BitmapData d(image, juce::Image::BitmapData::writeOnly);
    for (int y = touched.getY(); y < touched.getBottom(); ++y)
    {
        const auto* c = mask.row(y);
        for (int x = touched.getX(); x < touched.getRight(); ++x)
        {
            auto p = pixel;
            p.multiplyAlpha(c[x]);
            reinterpret_cast<juce::PixelARGB*>(d.getPixelPointer(x, y))->set(p);
        }
    }
}

bool GlowSpillOverlay::drawStretchedDirect(juce::Graphics& g, juce::Rectangle<float> plotInside)
{
    // Needs 4 × scale to be a whole number (scale 1 gives factor 4, scale 1.5 gives 6), and
    // GlowUpscaler's grid for the image origin must have phase 128 on both axes.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int factor = juce::roundToInt(4.0f * scale);
    GlowUpscaler::Grid grid;
    if (! directUpscale || std::abs(4.0f * scale - (float) factor) >= 1.0e-4f
        || ! GlowUpscaler::gridFor(imageBounds.getX() * scale, imageBounds.getY() * scale, factor, grid)
        || grid.phaseX != 128 || grid.phaseY != 128)
        return false;

    // Only the four bands around the plot's inner part can show through the clip; each is stretched here and
    // blitted 1:1 at physical resolution.
    const auto all = getLocalBounds();
    const auto inside = plotInside.getSmallestIntegerContainer().reduced(1).getIntersection(all);
    juce::Rectangle<int> bands[4];
    // With no interior, bands[1..3] stay default-empty, so only the whole overlay is drawn.
    if (inside.isEmpty())
        bands[0] = all;
    else
    {
        bands[0] = all.withBottom(inside.getY());
        bands[1] = all.withTop(inside.getBottom());
        bands[2] = { 0, inside.getY(), inside.getX(), inside.getHeight() };
        bands[3] = { inside.getRight(), inside.getY(), all.getRight() - inside.getRight(), inside.getHeight() };
    }

    const auto clip = g.getClipBounds();
    const juce::Image::BitmapData src(image, juce::Image::BitmapData::readOnly);
    const float originX = GlowUpscaler::firstPixel(imageBounds.getX() * scale);
    const float originY = GlowUpscaler::firstPixel(imageBounds.getY() * scale);
    for (int i = 0; i < 4; ++i)
    {
        const auto band = bands[i].getIntersection(clip);
        if (band.isEmpty())
            continue;
        // A band goes to physical pixels relative to the upscaled image's first pixel and is
        // clipped to the upscaled size, which is image size times factor.
        const auto area = juce::Rectangle<float>(band.toFloat() * scale)
                              .translated(-originX, -originY)
                              .getSmallestIntegerContainer()
                              .getIntersection({ 0, 0, image.getWidth() * factor, image.getHeight() * factor });
        if (area.isEmpty())
            continue;
        // Most of a band is usually clear (the trace comes near the plot's edge in a few places); only the parts
        // that can show anything are stretched and drawn.
        litAreas.clear();
        spill::litParts(src, area, factor, litAreas, litColumns);
        // Top and bottom bands share one wide scratch image and the side bands share a tall one,
        // so both are reused across paints.
        auto& scratch = i < 2 ? wideBand : tallBand;
        for (const auto& part : litAreas)
        {
            // When a part does not fit, the scratch grows to at least the band area's size,
            // keeping any larger old dimension.
            if (scratch.getWidth() < part.getWidth() || scratch.getHeight() < part.getHeight())
                scratch = juce::Image(juce::Image::ARGB, juce::jmax(scratch.getWidth(), area.getWidth()),
                                      juce::jmax(scratch.getHeight(), area.getHeight()), false);
            {
                // The inner scope ends the write access to the scratch before it is drawn from.
                juce::Image::BitmapData dst(scratch, juce::Image::BitmapData::writeOnly);
                upscaler.upscale(src, grid, part, dst, 0, 0);
            }
            // Each part is placed at its physical position and scaled by 1/scale back to logical
            // units, so upscaled pixels land 1:1 on the display.
            g.drawImageTransformed(scratch.getClippedImage({ 0, 0, part.getWidth(), part.getHeight() }),
                                   juce::AffineTransform::translation(originX + (float) part.getX(),
                                                                      originY + (float) part.getY())
                                       .scaled(1.0f / scale));
        }
    }
    return true;
}

void GlowSpillOverlay::resized()
{
    // A resize or move changes where the plot lies in the image, so the next paint re-renders even
    // without a new frame.
    dirty = true;
}

void GlowSpillOverlay::moved()
{
    dirty = true;
}

void GlowSpillOverlay::componentMovedOrResized(juce::Component&, bool, bool)
{
    // Resizing the overlay here goes through resized or moved, which mark the image dirty.
    updateOverlayBounds();
}

void GlowSpillOverlay::componentVisibilityChanged(juce::Component&)
{
    // Shown or hidden, the plot needs the overlay repainted, since paint draws nothing while the
    // plot is hidden.
    repaint();
}

void GlowSpillOverlay::componentBeingDeleted(juce::Component& c)
{
    // Clears the pointer so the overlay stops using a plot that is being destroyed.
    if (&c != visualizer)
        return;
    c.removeComponentListener(this);
    visualizer = nullptr;
}
} // namespace ui_core
