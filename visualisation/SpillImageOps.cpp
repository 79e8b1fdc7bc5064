/*
 * Works on the glow spill's small image: works out a blur radius and a byte gain from the trace
 * width, applies the gain and a smoothstep fade at the border in place, and finds the lit column
 * runs, so that only those areas of the upscaled drawing need painting. The gain and the fade go
 * through forEachByte, which touches every byte of each pixel, so colour and alpha scale together.
 * litParts appends to parts without clearing it and reuses columnScratch as its per-column flags.
 */
#include "visualisation/SpillImageOps.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace ui_core::spill
{
namespace
{
constexpr float kStrokeFloor = 4.0f;
constexpr float kMaxGain = 16.0f;

// Calls f(byte&) for every byte of every pixel of the given rows or columns.
template <typename F>
void forEachByte(juce::Image::BitmapData& d, int x0, int y0, int w, int h, F&& f)
{
    for (int y = y0; y < y0 + h; ++y)
    {
        auto* p = d.getPixelPointer(x0, y);
        // w * pixelStride bytes from the row's first pixel: every channel of w pixels.
        for (int n = 0; n < w * d.pixelStride; ++n)
            f(p[n]);
    }
}
} // namespace

int blurRadius(float primaryWidth, float blurScale) noexcept
{
    // floor(width / 2 * scale), clamped to 2..31; width 10 at scale 1 gives floor(5.001) = 5, and
    // the 0.001 keeps a product that float error leaves just under a whole number from dropping
    // one.
    return juce::jlimit(2, 31, (int) std::floor(primaryWidth * 2.0f * blurScale * 0.25f + 0.001f));
}

int gainMultiplier(float primaryWidth, float intensity, int r) noexcept
{
    // Intensities of 0.01 and below use the fixed multiplier 0.808.
    const float G = primaryWidth * (intensity > 0.01f ? 0.8f * intensity + 0.8f : 0.808f);
    float H;
    // For r = 5, width 10 and intensity 1: G = 16, G / 4 = 4, H = 6 / 4 = 1.5, so the gain is 384.
    if (G < kStrokeFloor)
        H = (float) (r + 1);
    else if (G / kStrokeFloor > 0.5f)
        H = (float) (r + 1) / (G / kStrokeFloor);
    else
        H = (float) (r + 1) * 2.0f;

    // Gains above 16 are capped at 4096 (16 in 8.8); a gain of 1 or less returns 0, which
    // applyGain treats as no change.
    if (H > kMaxGain)
        return 4096;
    if (H > 1.0f)
        return juce::roundToInt(256.0f * H);
    return 0;
}

void applyGain(juce::Image& image, int m)
{
    if (m <= 0 || ! image.isValid())
        return;
    juce::Image::BitmapData d(image, juce::Image::BitmapData::readWrite);
    forEachByte(d, 0, 0, image.getWidth(), image.getHeight(),
                [m](std::uint8_t& b)
                {
                    // m is an 8.8 gain: byte 100 with m = 384 gives 38400 >> 8 = 150, and products
                    // above 65535 saturate at 255.
                    const int v = (int) b * m;
                    b = (std::uint8_t) (v > 65535 ? 255 : (v >> 8));
                });
}

int edgeFadeDepth(float edgeFadePx, int iw, int ih) noexcept
{
    // A quarter of the fade in pixels, rounded, at least 1 and at most half of each side; 20 px on
    // a 30 by 100 image gives 5.
    const int k = juce::jmax(1, juce::roundToInt(edgeFadePx / 4.0f));
    return juce::jmin(k, iw / 2, ih / 2);
}

void applyEdgeFade(juce::Image& image, int n)
{
    if (n <= 0 || ! image.isValid())
        return;
    const int iw = image.getWidth(), ih = image.getHeight();
    juce::Image::BitmapData d(image, juce::Image::BitmapData::readWrite);
    auto factorAt = [n](int i)
    {
        const float t = juce::jlimit(0.0f, 1.0f, ((float) i + 0.5f) / (float) n);
        // Smoothstep at the ring's centre, mapped to 1..256; for n = 4 and i = 0, t = 0.125 gives
        // 10 + 1 = 11, and a factor of 256 leaves a byte unchanged.
        return (int) (255.0f * (t * t * (3.0f - 2.0f * t))) + 1;
    };
    // All rows first, then all columns: the truncating products do not commute at the corners.
    for (const bool rows : { true, false })
    {
        for (int i = 0; i < n; ++i)
        {
            const int factor = factorAt(i);
            auto scale = [factor](std::uint8_t& b) { b = (std::uint8_t) (((int) b * factor) >> 8); };
            if (rows)
            {
                forEachByte(d, 0, i, iw, 1, scale);
                forEachByte(d, 0, ih - 1 - i, iw, 1, scale);
            }
            else
            {
                forEachByte(d, i, 0, 1, ih, scale);
                forEachByte(d, iw - 1 - i, 0, 1, ih, scale);
            }
        }
    }
}
} // namespace ui_core::spill

namespace ui_core::spill
{
void litParts(const juce::Image::BitmapData& image, juce::Rectangle<int> area, int factor,
              std::vector<juce::Rectangle<int>>& parts, std::vector<std::uint8_t>& columnScratch)
{
    // Only four-byte pixels are scanned; any other input appends nothing.
    if (area.isEmpty() || factor < 1 || image.width <= 0 || image.height <= 0 || image.pixelStride != 4)
        return;
    // Output pixel o reads image pixels floor((o + 0.5) / factor - 0.5) and the next, clamped to the image.
    auto sourceOf = [factor](int o) { return (int) std::floor(((float) o + 0.5f) / (float) factor - 0.5f); };
    // Inclusive source columns and rows the area can read; for factor 4 and area x 8..15, sourceOf
    // gives 1 and 3, so x0 = 1 and x1 = 4.
    const int x0 = juce::jlimit(0, image.width - 1, sourceOf(area.getX()));
    const int x1 = juce::jlimit(0, image.width - 1, sourceOf(area.getRight() - 1) + 1);
    const int y0 = juce::jlimit(0, image.height - 1, sourceOf(area.getY()));
    const int y1 = juce::jlimit(0, image.height - 1, sourceOf(area.getBottom() - 1) + 1);
    auto pixelLit = [&image](int x, int y)
    {
        // Lit means any of the pixel's four bytes is nonzero; memcpy reads the pixel with no
        // alignment assumed.
        std::uint32_t v;
        std::memcpy(&v, image.getLinePointer(y) + 4 * x, 4);
        return v != 0;
    };

    auto& lit = columnScratch;
    lit.assign((size_t) (x1 - x0 + 1), 0);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            lit[(size_t) (x - x0)] |= pixelLit(x, y) ? 1 : 0;

    // Gaps this narrow are not worth a separate draw.
    constexpr int kGap = 4;
    // A run starts at a lit column and is extended past unlit gaps of up to three columns; a gap
    // of four ends it.
    for (int x = x0; x <= x1;)
    {
        if (lit[(size_t) (x - x0)] == 0)
        {
            ++x;
            continue;
        }
        int end = x + 1;
        for (int k = end; k <= x1 && k - end < kGap; ++k)
            if (lit[(size_t) (k - x0)] != 0)
                end = k + 1;
        // The run's first column is lit in some row of y0..y1, so r0 and r1 are always set.
        int r0 = -1, r1 = -1;
        for (int y = y0; y <= y1; ++y)
            for (int k = x; k < end; ++k)
                if (pixelLit(k, y))
                {
                    r0 = r0 < 0 ? y : r0;
                    r1 = y;
                    break;
                }
        // Outside these bounds an output pixel reads only image pixels left of x, right of end - 1, above r0 or
        // below r1.
        const auto part = juce::Rectangle<int>::leftTopRightBottom((x - 1) * factor, (r0 - 1) * factor,
                                                                   (end + 1) * factor, (r1 + 2) * factor)
                              .getIntersection(area);
        // The run is padded by one source pixel on each side, with r1 + 2 because the bottom is
        // exclusive, scaled by factor and cut to area; columns 2 to 5 at factor 4 give x 4 to 28.
        if (! part.isEmpty())
            parts.push_back(part);
        x = end;
    }
}
} // namespace ui_core::spill
