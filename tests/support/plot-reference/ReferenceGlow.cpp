#include "ReferenceGlow.h"

#include <cmath>
#include <cstring>

namespace plot_reference
{
using ui_core::CpuPhosphorRenderer;
using ui_core::GlowUpscaler;

void ReferenceGlow::draw(juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> area)
{
    if (path.isEmpty())
        return;
    const auto geometry = CpuPhosphorRenderer::imageGeometryFor(config, area);
    if (! image.isValid() || image.getWidth() != geometry.width || image.getHeight() != geometry.height
        || imageBounds != geometry.bounds)
    {
        image = juce::Image(juce::Image::ARGB, geometry.width, geometry.height, true);
        imageBounds = geometry.bounds;
        if (! image.isValid())
            return;
    }
    else
    {
        const juce::Image::BitmapData d(image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < d.height; ++y)
            std::memset(d.getLinePointer(y), 0, (size_t) (d.width * d.pixelStride));
    }

    {
        juce::Graphics ig(image);
        ig.addTransform(juce::AffineTransform::translation(-imageBounds.getX(), -imageBounds.getY()).scaled(0.5f));
        ig.setColour(config.colour.withAlpha(1.0f));
        ig.strokePath(path, juce::PathStrokeType(CpuPhosphorRenderer::strokeWidthFor(config),
                                                 juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    blur.ensureRadius(CpuPhosphorRenderer::blurRadiusFor(config.width));
    blur.run(image);

    collectLitArea();
    if (! litArea.isEmpty())
        drawStretched(g);
}

void ReferenceGlow::collectLitArea()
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

    // Logical rectangles of the needed runs (the image bounds sit on whole logical pixels when the direct stretch
    // runs; otherwise the containing integer rectangle is taken).
    forEachNeededRun([this](int x0, int y0, int x1, int y1) {
        litArea.add(juce::Rectangle<float>::leftTopRightBottom(
                        imageBounds.getX() + 2.0f * (float) x0, imageBounds.getY() + 2.0f * (float) y0,
                        imageBounds.getX() + 2.0f * (float) x1, imageBounds.getY() + 2.0f * (float) y1)
                        .getSmallestIntegerContainer());
    });
}

template <typename Run>
void ReferenceGlow::forEachNeededRun(Run&& run) const
{
    // Each row of tiles, its runs of needed tiles as image pixels [x0, x1) x [y0, y1).
    const int iw = image.getWidth(), ih = image.getHeight();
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
            run(runStart * kTile, ty * kTile, juce::jmin(iw, tx * kTile), juce::jmin(ih, (ty + 1) * kTile));
            runStart = -1;
        }
    }
}

bool ReferenceGlow::borderTilesUnlit() const noexcept
{
    for (int ty = 0; ty < tilesY; ++ty)
        for (int tx = 0; tx < tilesX; ++tx)
        {
            const bool border = ty == 0 || tx == 0 || ty == tilesY - 1 || tx == tilesX - 1;
            if (border && litTiles[(size_t) (ty * tilesX + tx)] != 0)
                return false;
        }
    return true;
}

void ReferenceGlow::drawStretched(juce::Graphics& g)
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
    const int iw = image.getWidth();
    const int bandW = iw * factor, bandH = kTile * factor;
    if (band.getWidth() != bandW || band.getHeight() != bandH)
        band = juce::Image(juce::Image::ARGB, bandW, bandH, false);
    const juce::Image::BitmapData src(image, juce::Image::BitmapData::readOnly);
    const float originX = GlowUpscaler::firstPixel(physX), originY = GlowUpscaler::firstPixel(physY);
    const auto toLogical = juce::AffineTransform::scale(1.0f / scale);
    forEachNeededRun([&](int ix0, int iy0, int ix1, int iy1) {
        const int x0 = ix0 * factor, x1 = ix1 * factor, y0 = iy0 * factor, y1 = iy1 * factor;
        {
            juce::Image::BitmapData dst(band, juce::Image::BitmapData::writeOnly);
            upscaler.upscale(src, grid, { x0, y0, x1 - x0, y1 - y0 }, dst, x0, 0);
        }
        g.drawImageTransformed(band.getClippedImage({ x0, 0, x1 - x0, y1 - y0 }),
                               juce::AffineTransform::translation(originX + (float) x0, originY + (float) y0)
                                   .followedBy(toLogical));
    });
}
} // namespace plot_reference
