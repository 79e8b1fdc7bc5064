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

void CpuPhosphorRenderer::collectLitArea()
{
    constexpr int kTile = 16;
    constexpr int kFootprint = 2; // image pixels the resampler may reach past a lit tile
    litArea.clear();
    const juce::Image::BitmapData d(image, juce::Image::BitmapData::readOnly);
    const int iw = image.getWidth(), ih = image.getHeight();
    auto tileLit = [&](int tx, int ty)
    {
        for (int y = ty * kTile; y < juce::jmin(ih, (ty + 1) * kTile); ++y)
        {
            const auto* p = d.getPixelPointer(tx * kTile, y);
            for (int x = tx * kTile; x < juce::jmin(iw, (tx + 1) * kTile); ++x, p += d.pixelStride)
                if (p[juce::PixelARGB::indexA] != 0)
                    return true;
        }
        return false;
    };
    auto logical = [this](int x0, int y0, int x1, int y1)
    {
        return juce::Rectangle<float>::leftTopRightBottom(imageBounds.getX() + 2.0f * (float) x0,
                                                          imageBounds.getY() + 2.0f * (float) y0,
                                                          imageBounds.getX() + 2.0f * (float) x1,
                                                          imageBounds.getY() + 2.0f * (float) y1)
            .getSmallestIntegerContainer();
    };
    const int tilesX = (iw + kTile - 1) / kTile, tilesY = (ih + kTile - 1) / kTile;
    for (int ty = 0; ty < tilesY; ++ty)
    {
        int runStart = -1;
        for (int tx = 0; tx <= tilesX; ++tx)
        {
            const bool lit = tx < tilesX && tileLit(tx, ty);
            if (lit && runStart < 0)
                runStart = tx;
            if (! lit && runStart >= 0)
            {
                litArea.add(logical(runStart * kTile - kFootprint, ty * kTile - kFootprint, tx * kTile + kFootprint,
                                    (ty + 1) * kTile + kFootprint));
                runStart = -1;
            }
        }
    }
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

    collectLitArea();
    if (! litArea.isEmpty())
    {
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(litArea);
        g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
        g.drawImage(image, bounds, juce::RectanglePlacement::stretchToFit, false);
    }

    if (framesRemaining > 0)
        --framesRemaining;
}
} // namespace ui_core
