#include "visualisation/CpuPhosphorRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
    // A tile is lit when it holds a lit pixel, and needed when its area grown by one pixel does: the bilinear
    // stretch reads at most one image pixel past each output pixel's own.
    litArea.clear();
    const juce::Image::BitmapData d(image, juce::Image::BitmapData::readOnly);
    const int iw = image.getWidth(), ih = image.getHeight();
    tilesX = (iw + kTile - 1) / kTile;
    tilesY = (ih + kTile - 1) / kTile;
    litTiles.assign((size_t) (tilesX * tilesY), 0);
    neededTiles.assign((size_t) (tilesX * tilesY), 0);
    auto anyLit = [&](int x0, int y0, int x1, int y1)
    {
        x0 = juce::jmax(0, x0), y0 = juce::jmax(0, y0), x1 = juce::jmin(iw, x1), y1 = juce::jmin(ih, y1);
        for (int y = y0; y < y1; ++y)
        {
            const auto* p = d.getLinePointer(y) + juce::PixelARGB::indexA;
            for (int x = x0; x < x1; ++x)
                if (p[x * 4] != 0)
                    return true;
        }
        return false;
    };
    for (int ty = 0; ty < tilesY; ++ty)
        for (int tx = 0; tx < tilesX; ++tx)
        {
            const int x0 = tx * kTile, y0 = ty * kTile;
            const auto index = (size_t) (ty * tilesX + tx);
            litTiles[index] = anyLit(x0, y0, x0 + kTile, y0 + kTile) ? 1 : 0;
            neededTiles[index] = litTiles[index] != 0 || anyLit(x0 - 1, y0 - 1, x0 + kTile + 1, y0 + kTile + 1) ? 1 : 0;
        }

    // Logical rectangles of the needed runs (the image bounds sit on whole logical pixels when the fast path runs;
    // otherwise the containing integer rectangle is taken).
    for (int ty = 0; ty < tilesY; ++ty)
    {
        int runStart = -1;
        for (int tx = 0; tx <= tilesX; ++tx)
        {
            const bool needed = tx < tilesX && neededTiles[(size_t) (ty * tilesX + tx)] != 0;
            if (needed && runStart < 0)
                runStart = tx;
            if (! needed && runStart >= 0)
            {
                const int x0 = runStart * kTile, x1 = juce::jmin(iw, tx * kTile);
                const int y0 = ty * kTile, y1 = juce::jmin(ih, (ty + 1) * kTile);
                litArea.add(juce::Rectangle<float>::leftTopRightBottom(
                                imageBounds.getX() + 2.0f * (float) x0, imageBounds.getY() + 2.0f * (float) y0,
                                imageBounds.getX() + 2.0f * (float) x1, imageBounds.getY() + 2.0f * (float) y1)
                                .getSmallestIntegerContainer());
                runStart = -1;
            }
        }
    }
}

bool CpuPhosphorRenderer::borderTilesUnlit() const noexcept
{
    for (int ty = 0; ty < tilesY; ++ty)
        for (int tx = 0; tx < tilesX; ++tx)
            if ((ty == 0 || tx == 0 || ty == tilesY - 1 || tx == tilesX - 1) && litTiles[(size_t) (ty * tilesX + tx)] != 0)
                return false;
    return true;
}

void CpuPhosphorRenderer::drawGlow(juce::Graphics& g)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const float exactFactor = 2.0f * scale;
    const int factor = juce::roundToInt(exactFactor);
    const float physX = imageBounds.getX() * scale, physY = imageBounds.getY() * scale;
    GlowUpscaler::Grid grid;
    bool direct = directUpscale && std::abs(exactFactor - (float) factor) < 1.0e-4f
                  && GlowUpscaler::gridFor(physX, physY, factor, grid);
    // An image edge inside a physical pixel is drawn with partial coverage there; that pixel and the one past the
    // far edge only ever sample the image's outermost pixels, so they change nothing when those are clear.
    if (direct && (grid.phaseX != 128 || grid.phaseY != 128))
        direct = borderTilesUnlit();

    if (! direct)
    {
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(litArea);
        g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
        g.drawImage(image, imageBounds, juce::RectanglePlacement::stretchToFit, false);
        return;
    }

    // The stretch done here, one tile row at a time into a band at physical resolution, each run of needed tiles
    // then blitted 1:1 (an integer translation, so without resampling).
    const int iw = image.getWidth(), ih = image.getHeight();
    const int bandW = iw * factor, bandH = kTile * factor;
    if (band.getWidth() != bandW || band.getHeight() != bandH)
        band = juce::Image(juce::Image::ARGB, bandW, bandH, false);
    const juce::Image::BitmapData src(image, juce::Image::BitmapData::readOnly);
    const float originX = GlowUpscaler::firstPixel(physX), originY = GlowUpscaler::firstPixel(physY);
    const auto toLogical = juce::AffineTransform::scale(1.0f / scale);
    for (int ty = 0; ty < tilesY; ++ty)
    {
        int runStart = -1;
        for (int tx = 0; tx <= tilesX; ++tx)
        {
            const bool needed = tx < tilesX && neededTiles[(size_t) (ty * tilesX + tx)] != 0;
            if (needed && runStart < 0)
                runStart = tx;
            if (needed || runStart < 0)
                continue;
            const int x0 = runStart * kTile * factor, x1 = juce::jmin(iw, tx * kTile) * factor;
            const int y0 = ty * kTile * factor, y1 = juce::jmin(ih, (ty + 1) * kTile) * factor;
            runStart = -1;
            {
                juce::Image::BitmapData dst(band, juce::Image::BitmapData::writeOnly);
                upscaler.upscale(src, grid, { x0, y0, x1 - x0, y1 - y0 }, dst, x0, 0);
            }
            g.drawImageTransformed(band.getClippedImage({ x0, 0, x1 - x0, y1 - y0 }),
                                   juce::AffineTransform::translation(originX + (float) x0, originY + (float) y0)
                                       .followedBy(toLogical));
        }
    }
}

bool CpuPhosphorRenderer::prepareImage(juce::Rectangle<float> area, juce::Image::PixelFormat format, float pad)
{
    const auto covered = area.expanded(pad);
    const int iw = covered.getWidth() > 0.0f ? juce::jmax(1, (int) std::ceil(covered.getWidth() / 2.0f)) : 1;
    const int ih = covered.getHeight() > 0.0f ? juce::jmax(1, (int) std::ceil(covered.getHeight() / 2.0f)) : 1;
    const juce::Rectangle<float> bounds(covered.getX(), covered.getY(), 2.0f * (float) iw, 2.0f * (float) ih);

    if (! image.isValid() || image.getFormat() != format || image.getWidth() != iw || image.getHeight() != ih
        || imageBounds != bounds)
    {
        image = juce::Image(format, iw, ih, true);
        imageBounds = bounds;
        return image.isValid();
    }
    // Cleared byte by byte: juce::Image::clear would make (and allocate) a graphics context for it.
    const juce::Image::BitmapData d(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < ih; ++y)
        std::memset(d.getLinePointer(y), 0, (size_t) (iw * d.pixelStride));
    return true;
}

void CpuPhosphorRenderer::renderCoverage(const juce::Point<float>* points, int count, bool dots,
                                         juce::Rectangle<float> area, float minimumPad)
{
    litPixels = {};
    if (count <= 0 || ! prepareImage(area, juce::Image::SingleChannel, juce::jmax(padFor(config), minimumPad)))
        return;

    const int iw = image.getWidth(), ih = image.getHeight();
    if (mask.getWidth() != iw || mask.getHeight() != ih)
        mask.setSize(iw, ih);
    else
        mask.clear();
    if (scaled.size() < (size_t) count)
        scaled.resize((size_t) count);
    const float ox = imageBounds.getX(), oy = imageBounds.getY();
    for (int i = 0; i < count; ++i)
        scaled[(size_t) i] = { (points[i].x - ox) * 0.5f, (points[i].y - oy) * 0.5f };
    const float width = 0.5f * strokeWidthFor(config);
    if (dots)
        strokeDots(mask, scaled.data(), count, width);
    else
        strokePolyline(mask, scaled.data(), count, width);

    const auto touched = mask.getTouched();
    if (! touched.isEmpty())
    {
        juce::Image::BitmapData d(image, juce::Image::BitmapData::writeOnly);
        for (int y = touched.getY(); y < touched.getBottom(); ++y)
            std::memcpy(d.getLinePointer(y) + touched.getX(), mask.row(y) + touched.getX(), (size_t) touched.getWidth());
    }

    if (blur.ensureRadius(blurRadiusFor(config.width)))
        framesRemaining = kFramesAfterChange;
    if (! touched.isEmpty())
    {
        // The blur spreads the coverage by its radius; everything further away stays clear.
        litPixels = touched.expanded(blur.currentRadius() + 1).getIntersection(image.getBounds());
        blur.run(image);
    }
    litLeft.resize((size_t) ih);
    litRight.resize((size_t) ih);
    std::fill(litLeft.begin(), litLeft.end(), iw);
    std::fill(litRight.begin(), litRight.end(), 0);
    const juce::Image::BitmapData d(image, juce::Image::BitmapData::readOnly);
    for (int y = litPixels.getY(); y < litPixels.getBottom(); ++y)
    {
        const auto* p = d.getLinePointer(y);
        int l = litPixels.getX(), r = litPixels.getRight();
        while (l < r && p[l] == 0)
            ++l;
        while (r > l && p[r - 1] == 0)
            --r;
        if (l < r)
            litLeft[(size_t) y] = l, litRight[(size_t) y] = r;
    }
    if (framesRemaining > 0)
        --framesRemaining;
}

void CpuPhosphorRenderer::submit(juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> area)
{
    if (path.isEmpty())
        return;
    if (! prepareImage(area, juce::Image::ARGB, padFor(config)))
        return;
    const auto bounds = imageBounds;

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
        drawGlow(g);

    if (framesRemaining > 0)
        --framesRemaining;
}
} // namespace ui_core
