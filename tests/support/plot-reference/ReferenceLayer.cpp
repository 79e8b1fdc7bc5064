/*
 * Draws a cached layer image at logical size, optionally leaving out a skip area, and keeps an RGB
 * copy of the part of the image that is fully opaque over a hinted rectangle. draw prepares the
 * cache first, and makeOpaqueCopy runs only when prepare returns true, so opaqueCopy and
 * opaqueArea always describe the current image. When a copy exists, the layer is blended
 * everywhere except opaqueArea, and the copy is drawn there.
 */
#include "ReferenceLayer.h"

#include <cmath>

namespace plot_reference
{
void ReferenceLayer::makeOpaqueCopy(juce::Rectangle<float> hint)
{
    // Both are cleared before any check, so every early return below leaves no copy, and draw
    // falls back to the plain blit.
    opaqueCopy = {};
    opaqueArea = {};
    const auto& image = cache.getImage();
    const float scale = cache.getScale();
    const int s = juce::roundToInt(scale);
    // Only whole display scales pass. At 2.0 the factor s is 2, but at 1.5 s rounds to 2, the
    // difference of 0.5 exceeds 1e-4, and no copy is made.
    if (hint.isEmpty() || ! image.isValid() || std::abs(scale - (float) s) > 1.0e-4f)
        return;
    // Whole logical pixels inside the hint, so that the split is exact at whole display scales.
    const auto logical = juce::Rectangle<int>::leftTopRightBottom(
        (int) std::ceil(hint.getX()), (int) std::ceil(hint.getY()), (int) std::floor(hint.getRight()),
        (int) std::floor(hint.getBottom()));
    // At s = 2, a logical area of 11..100 becomes physical 22..200. If that pokes past the image,
    // the intersection differs from logical * s and the copy is abandoned rather than made
    // partial.
    const auto physical = (logical * s).getIntersection(image.getBounds());
    if (logical.isEmpty() || physical != logical * s)
        return;

    const juce::Image::BitmapData src(image, juce::Image::BitmapData::readOnly);
    for (int y = physical.getY(); y < physical.getBottom(); ++y)
    {
        // The pointer is offset to the alpha byte, and each step of pixelStride reaches the next
        // pixel's alpha. A single alpha below 255 cancels the copy.
        const auto* p = src.getPixelPointer(physical.getX(), y) + juce::PixelARGB::indexA;
        for (int x = 0; x < physical.getWidth(); ++x)
            if (p[x * src.pixelStride] != 255)
                return;
    }

    // Not cleared, since the loop below writes every pixel.
    juce::Image copy(juce::Image::RGB, physical.getWidth(), physical.getHeight(), false);
    {
        juce::Image::BitmapData dst(copy, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < physical.getHeight(); ++y)
        {
            const auto* in = src.getPixelPointer(physical.getX(), physical.getY() + y);
            auto* out = dst.getLinePointer(y);
            for (int x = 0; x < physical.getWidth(); ++x)
                reinterpret_cast<juce::PixelRGB*>(out + x * dst.pixelStride)
                    ->set(*reinterpret_cast<const juce::PixelARGB*>(in + x * src.pixelStride));
        }
    }
    opaqueCopy = copy;
    opaqueArea = logical;
}

void ReferenceLayer::draw(juce::Graphics& g, int width, int height,
                          const std::function<void(juce::Graphics&)>& paintLayer, juce::Rectangle<int> skipArea,
                          juce::Rectangle<float> opaqueHint)
{
    if (cache.prepare(g.getInternalContext().getPhysicalPixelScaleFactor(), width, height, paintLayer))
        makeOpaqueCopy(opaqueHint);

    const auto& image = cache.getImage();
    if (! image.isValid())
        return;
    const float scale = cache.getScale();

    juce::Graphics::ScopedSaveState state(g);
    if (! skipArea.isEmpty())
        g.excludeClipRegion(skipArea);
    if (opaqueCopy.isValid())
    {
        {
            juce::Graphics::ScopedSaveState around(g);
            // The opaque area is taken out of the blended draw, so those pixels are written only
            // once, by the copy below.
            g.excludeClipRegion(opaqueArea);
            g.drawImageTransformed(image, juce::AffineTransform::scale(1.0f / scale));
        }
        // The copy's pixel (0,0) is scaled by 1/scale and then moved to opaqueArea's logical top
        // left. At scale 2, a copy 180 pixels wide covers 90 logical pixels.
        g.drawImageTransformed(opaqueCopy, juce::AffineTransform::scale(1.0f / scale)
                                               .translated((float) opaqueArea.getX(), (float) opaqueArea.getY()));
        return;
    }
    g.drawImageTransformed(image, juce::AffineTransform::scale(1.0f / scale));
}
} // namespace plot_reference
