/*
 * Repaints the glow spill overlay from scratch on every call. paint first checks that the plot is
 * visible, that glow is on, that the spill alpha is positive and that the clip reaches outside the
 * plot's rounded interior. It then sizes a quarter-resolution image to cover the overlay.
 * renderImage strokes the primary trace into it, blurs it and applies the overlay's gain and edge
 * fade. The result is stretched back at the spill alpha, clipped to the overlay minus the plot's
 * rounded rectangle.
 */
#include "ReferenceSpill.h"

#include "ReferencePlotRenderer.h"

#include "visualisation/SpillImageOps.h"
#include "visualisation/WaveformVisualizer.h"

#include <cmath>

namespace plot_reference
{
void ReferenceSpill::renderImage(const ui_core::GlowSpillOverlay& overlay, const ui_core::WaveformVisualizer& plot)
{
    const auto& s = plot.getStyle();
    // The image is reused between paints, so the previous picture must be cleared first.
    image.clear(image.getBounds());
    const float k = juce::jmax(s.glowIntensity, 0.01f);
    const auto plotOrigin = overlay.getLocalPoint(&plot, juce::Point<float>());
    // With an intensity of 1 and a primary width of 2, (0.8 + 0.8) * 2 = 3.2 is raised to the
    // minimum of 4. A width of 4 gives 6.4.
    const float width = juce::jmax(4.0f, (0.8f * k + 0.8f) * s.primaryWidth);
    {
        juce::Graphics ig(image);
        const auto offset = plotOrigin - imageBounds.getPosition();
        // A plot point is first offset into image-bounds coordinates of the overlay, then
        // quartered into image pixels.
        ig.addTransform(juce::AffineTransform::translation(offset.x, offset.y).scaled(0.25f));
        ig.setColour(s.primaryColour);
        ig.strokePath(primary,
                      juce::PathStrokeType(width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    const int r = ui_core::spill::blurRadius(s.primaryWidth, s.spillBlurScale);
    // ensureRadius comes before run, so the blur slot is prepared for this style's radius.
    blur.ensureRadius(r);
    blur.run(image);
    namespace spill = ui_core::spill;
    spill::applyGain(image, spill::gainMultiplier(s.primaryWidth, s.glowIntensity, r));
    spill::applyEdgeFade(image, spill::edgeFadeDepth(s.spillEdgeFade, image.getWidth(), image.getHeight()));
}

void ReferenceSpill::paint(juce::Graphics& g, const ui_core::GlowSpillOverlay& overlay)
{
    const auto* plot = overlay.getVisualizer();
    if (plot == nullptr || ! plot->isVisible())
        return;
    const auto& s = plot->getStyle();
    // For example, an intensity of 1.5 is clamped to 1, and with a spill opacity of 0.6 the alpha
    // is 0.6.
    const float spillAlpha = juce::jlimit(0.0f, 1.0f, s.glowIntensity) * s.spillOpacity;
    ReferencePlotRenderer::buildPaths(*plot, primary, secondary);
    if (! s.glowEnabled || spillAlpha <= 0.0f || primary.isEmpty())
        return;

    const auto plotRect = overlay.getLocalArea(plot, plot->getOuterPlotBounds());
    const float radius = juce::jmax(0.0f, s.cornerRadius);
    const auto plotInside = plotRect.reduced(juce::jmin(radius, plotRect.getWidth() / 2.0f),
                                             juce::jmin(radius, plotRect.getHeight() / 2.0f));
    // When the clip lies wholly inside the plot, inset by the corner radius, the clip path below
    // would remove all of it, so nothing is rendered.
    if (plotInside.contains(g.getClipBounds().toFloat()))
        return;

    // An overlay 401 wide gives ceil(100.25) = 101 image pixels, and bounds 404 wide, so the image
    // always covers the whole overlay, with at least one pixel.
    const int iw = juce::jmax(1, (int) std::ceil((float) overlay.getWidth() / 4.0f));
    const int ih = juce::jmax(1, (int) std::ceil((float) overlay.getHeight() / 4.0f));
    const juce::Rectangle<float> bounds(0.0f, 0.0f, 4.0f * (float) iw, 4.0f * (float) ih);
    // The image is reallocated only when its size or bounds change.
    if (! image.isValid() || image.getWidth() != iw || image.getHeight() != ih || imageBounds != bounds)
    {
        image = juce::Image(juce::Image::ARGB, iw, ih, true);
        imageBounds = bounds;
        if (! image.isValid())
            return;
    }
    renderImage(overlay, *plot);

    juce::Graphics::ScopedSaveState state(g);
    clipPath.clear();
    clipPath.addRectangle(overlay.getLocalBounds().toFloat());
    clipPath.addRoundedRectangle(plotRect, radius);
    // Even-odd filling makes the clip the overlay with the plot's rounded rectangle cut out, so
    // the spill never draws over the plot itself.
    clipPath.setUsingNonZeroWinding(false);
    g.reduceClipRegion(clipPath);
    if (g.isClipEmpty())
        return;
    g.setOpacity(spillAlpha);
    g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);
    // Each image pixel is stretched over 4x4 logical pixels, so 101 pixels span 404.
    g.drawImage(image, imageBounds, juce::RectanglePlacement::stretchToFit, false);
}
} // namespace plot_reference
