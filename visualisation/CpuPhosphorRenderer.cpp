#include "visualisation/CpuPhosphorRenderer.h"

#include <cmath>

namespace ui_core
{
void CpuPhosphorRenderer::configure(const Config& newConfig)
{
    const bool geometryChanged = newConfig.width != config.width || newConfig.reach != config.reach
                                 || newConfig.spread != config.spread;
    config = newConfig;
    if (geometryChanged)
        framesRemaining = kFramesAfterChange;
}

float CpuPhosphorRenderer::strokeWidthFor(const Config& c) noexcept
{
    const float k = juce::jmax(c.alphaScale * c.intensity, 0.01f);
    return (0.8f * k + 0.8f) * c.width;
}

int CpuPhosphorRenderer::blurRadiusFor(float traceWidth) noexcept
{
    // Half-resolution pixels: the glow reaches about twice the trace width on screen.
    return juce::jlimit(2, 31, (int) std::floor(traceWidth * 2.0f * 0.5f + 0.001f));
}

void CpuPhosphorRenderer::submit(juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> area)
{
    if (path.isEmpty())
        return;

    const float pad = padFor(config);
    const auto covered = area.expanded(pad);
    const int iw = covered.getWidth() > 0.0f ? juce::jmax(1, (int) std::ceil(covered.getWidth() / 2.0f)) : 1;
    const int ih = covered.getHeight() > 0.0f ? juce::jmax(1, (int) std::ceil(covered.getHeight() / 2.0f)) : 1;
    const juce::Rectangle<float> bounds(covered.getX(), covered.getY(), 2.0f * (float) iw, 2.0f * (float) ih);

    if (! image.isValid() || image.getWidth() != iw || image.getHeight() != ih || imageBounds != bounds)
    {
        image = juce::Image(juce::Image::ARGB, iw, ih, true);
        imageBounds = bounds;
        if (! image.isValid())
            return;
    }
    else
    {
        image.clear(image.getBounds());
    }

    {
        juce::Graphics ig(image);
        ig.addTransform(juce::AffineTransform::translation(-bounds.getX(), -bounds.getY()).scaled(0.5f));
        ig.setColour(config.colour.withAlpha(1.0f));
        ig.strokePath(path, juce::PathStrokeType(strokeWidthFor(config), juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
    }

    if (blur.ensureRadius(blurRadiusFor(config.width)))
        framesRemaining = kFramesAfterChange;
    blur.run(image);

    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.drawImage(image, bounds, juce::RectanglePlacement::stretchToFit, false);

    if (framesRemaining > 0)
        --framesRemaining;
}
} // namespace ui_core
