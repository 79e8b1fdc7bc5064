/*
 * Renders one trace's glow coverage into a half-resolution single-channel image. Each
 * renderCoverage call sizes or clears the image, strokes the trace at half scale into a
 * CoverageMask, copies the touched rectangle into the image and blurs it. It then records, per
 * row, the first and past-the-last non-zero columns for later compositing. framesRemaining is a
 * countdown: a geometry change in configure or a blur radius change resets it to
 * kFramesAfterChange, and each render lowers it by one.
 */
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
    // Width grows with alpha scale times intensity, floored at 0.01. With the defaults (1.0 ×
    // 0.05, width 2) it is (0.04 + 0.8) × 2 = 1.68 logical pixels.
    const float k = juce::jmax(c.alphaScale * c.intensity, 0.01f);
    return (0.8f * k + 0.8f) * c.width;
}

// traceWidth × 2 × 0.5 is traceWidth itself, floored with a small epsilon so a value just under a
// whole number still rounds to it. The result is clamped to 2..31, so width 2 gives 2 and width 40
// gives 31.
int CpuPhosphorRenderer::blurRadiusFor(float traceWidth) noexcept
{
    // Half-resolution pixels: the glow reaches about twice the trace width on screen.
    return juce::jlimit(2, 31, (int) std::floor(traceWidth * 2.0f * 0.5f + 0.001f));
}

CpuPhosphorRenderer::ImageGeometry CpuPhosphorRenderer::imageGeometryFor(const Config& c, juce::Rectangle<float> area,
                                                                        float minimumPad) noexcept
{
    // Pads by the larger of the two pads, then halves and rounds up. An area 101 wide padded by 10
    // per side covers 121, giving 61 image pixels and bounds 122 wide, one logical pixel past the
    // padded area. An empty side gives one pixel.
    const auto covered = area.expanded(juce::jmax(padFor(c), minimumPad));
    ImageGeometry geometry;
    geometry.width = covered.getWidth() > 0.0f ? juce::jmax(1, (int) std::ceil(covered.getWidth() / 2.0f)) : 1;
    geometry.height = covered.getHeight() > 0.0f ? juce::jmax(1, (int) std::ceil(covered.getHeight() / 2.0f)) : 1;
    geometry.bounds = { covered.getX(), covered.getY(), 2.0f * (float) geometry.width, 2.0f * (float) geometry.height };
    return geometry;
}

bool CpuPhosphorRenderer::prepareImage(juce::Rectangle<float> area, float minimumPad)
{
    const auto geometry = imageGeometryFor(config, area, minimumPad);
    const int iw = geometry.width, ih = geometry.height;
    // A changed format, size or logical bounds makes a new image, which its constructor already
    // clears. The clearing loop therefore runs only for a reused image.
    if (! image.isValid() || image.getFormat() != juce::Image::SingleChannel || image.getWidth() != iw
        || image.getHeight() != ih || imageBounds != geometry.bounds)
    {
        image = juce::Image(juce::Image::SingleChannel, iw, ih, true);
        imageBounds = geometry.bounds;
        return image.isValid();
    }
    // Cleared byte by byte: juce::Image::clear would make (and allocate) a graphics context for it.
    const juce::Image::BitmapData d(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < ih; ++y)
        std::memset(d.getLinePointer(y), 0, (size_t) (iw * d.pixelStride));
    return true;
}

void CpuPhosphorRenderer::renderCoverage(const juce::Point<float>* points, int count, TraceStroke stroke,
                                         juce::Rectangle<float> area, float minimumPad)
{
    // Reset first, so a render that draws nothing reports no lit pixels.
    litPixels = {};
    if (count <= 0 || ! prepareImage(area, minimumPad))
        return;

    const int iw = image.getWidth(), ih = image.getHeight();
    // The mask follows the image size; resizing it replaces the clear.
    if (mask.getWidth() != iw || mask.getHeight() != ih)
        mask.setSize(iw, ih);
    else
        mask.clear();
    if (scaled.size() < (size_t) count)
        scaled.resize((size_t) count);
    const float ox = imageBounds.getX(), oy = imageBounds.getY();
    // Plot coordinates become image pixels by subtracting the image origin and halving. The stroke
    // width below is halved for the same half-resolution image.
    for (int i = 0; i < count; ++i)
        scaled[(size_t) i] = { (points[i].x - ox) * 0.5f, (points[i].y - oy) * 0.5f };
    const float width = 0.5f * strokeWidthFor(config);
    strokeTrace(mask, scaled.data(), count, width, stroke, columnRaster);

    // Only the mask's touched rectangle is copied; the rest of the image is already zero from
    // prepareImage.
    const auto touched = mask.getTouched();
    if (! touched.isEmpty())
    {
        juce::Image::BitmapData d(image, juce::Image::BitmapData::writeOnly);
        for (int y = touched.getY(); y < touched.getBottom(); ++y)
            std::memcpy(d.getLinePointer(y) + touched.getX(), mask.row(y) + touched.getX(), (size_t) touched.getWidth());
    }

    // A blur radius change counts as a geometry change and restarts the countdown, just as
    // configure does.
    if (blur.ensureRadius(blurRadiusFor(config.width)))
        framesRemaining = kFramesAfterChange;
    if (! touched.isEmpty())
    {
        // The blur spreads the coverage by its radius; everything further away stays clear.
        litPixels = touched.expanded(blur.currentRadius() + 1).getIntersection(image.getBounds());
        blur.run(image);
    }
    // Every row starts empty (left = image width, right = 0). Rows outside litPixels keep that
    // marker.
    litLeft.resize((size_t) ih);
    litRight.resize((size_t) ih);
    std::fill(litLeft.begin(), litLeft.end(), iw);
    std::fill(litRight.begin(), litRight.end(), 0);
    const juce::Image::BitmapData d(image, juce::Image::BitmapData::readOnly);
    for (int y = litPixels.getY(); y < litPixels.getBottom(); ++y)
    {
        const auto* p = d.getLinePointer(y);
        int l = litPixels.getX(), r = litPixels.getRight();
        // Trims zero bytes from both ends within litPixels' columns. A row that trims to l == r
        // keeps the empty marker.
        while (l < r && p[l] == 0)
            ++l;
        while (r > l && p[r - 1] == 0)
            --r;
        if (l < r)
            litLeft[(size_t) y] = l, litRight[(size_t) y] = r;
    }
    // Stops at zero; callers read framesRemaining > 0 as still settling.
    if (framesRemaining > 0)
        --framesRemaining;
}
} // namespace ui_core
