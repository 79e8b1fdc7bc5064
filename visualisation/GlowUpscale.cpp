#include "visualisation/GlowUpscale.h"

#include <cmath>
#include <cstdint>

namespace ui_core
{
namespace
{
struct Tap
{
    int lo;   // first source pixel (may be -1 or the last pixel: the neighbour is then clamped)
    int frac; // weight of the second one, in 1/256
};

// Output pixel o samples the source at (o + 0.5 - q) / f - 0.5, in 1/256 of a pixel, as the renderer does.
Tap tapFor(int o, int f, int phase) noexcept
{
    const int hi = (o * 256 + phase) / f - 128; // exact: f divides 256 and the phase
    return { hi >> 8, hi & 255 };
}

bool phaseFor(float edge, int factor, int& phase) noexcept
{
    const float q = edge - std::floor(edge);
    const float p = 128.0f - 256.0f * q;
    phase = juce::roundToInt(p);
    return std::abs(p - (float) phase) < 1.0e-3f && phase % factor == 0;
}

// out = (32768 + (256 - fy) * h0 + fy * h1) >> 16, the renderer's four-pixel average. Every product and sum is an
// integer below 2^24, so the float arithmetic is exact and vectorises.
void mixRows(const float* __restrict h0, const float* __restrict h1, float w0, float w1, std::uint8_t* __restrict out,
             int n) noexcept
{
    for (int k = 0; k < n; ++k)
        out[k] = (std::uint8_t) (int) ((w0 * h0[k] + w1 * h1[k] + 32768.0f) * (1.0f / 65536.0f));
}
} // namespace

bool GlowUpscaler::gridFor(float x, float y, int factor, Grid& grid) noexcept
{
    grid.factor = factor;
    return supportsFactor(factor) && phaseFor(x, factor, grid.phaseX) && phaseFor(y, factor, grid.phaseY);
}

void GlowUpscaler::upscale(const juce::Image::BitmapData& src, const Grid& grid, juce::Rectangle<int> area,
                           juce::Image::BitmapData& dst, int dx, int dy)
{
    const int factor = grid.factor;
    jassert(supportsFactor(factor) && src.pixelStride == 4 && dst.pixelStride == 4);
    const int w = area.getWidth(), h = area.getHeight();
    if (w <= 0 || h <= 0 || src.width <= 0 || src.height <= 0)
        return;

    colA.resize((size_t) w);
    colB.resize((size_t) w);
    colW0.resize((size_t) w);
    colW1.resize((size_t) w);
    for (int i = 0; i < w; ++i)
    {
        const auto t = tapFor(area.getX() + i, factor, grid.phaseX);
        colA[(size_t) i] = 4 * juce::jlimit(0, src.width - 1, t.lo);
        colB[(size_t) i] = 4 * juce::jlimit(0, src.width - 1, t.lo + 1);
        colW0[(size_t) i] = (float) (256 - t.frac);
        colW1[(size_t) i] = (float) t.frac;
    }

    // Horizontal pass once per source row the area reads (unclamped indices; edge rows repeat).
    const int firstRow = tapFor(area.getY(), factor, grid.phaseY).lo;
    const int lastRow = tapFor(area.getBottom() - 1, factor, grid.phaseY).lo + 1;
    const size_t rowLen = (size_t) w * 4;
    rows.resize(rowLen * (size_t) (lastRow - firstRow + 1));
    for (int r = firstRow; r <= lastRow; ++r)
    {
        const auto* line = src.getLinePointer(juce::jlimit(0, src.height - 1, r));
        float* out = rows.data() + rowLen * (size_t) (r - firstRow);
        for (int i = 0; i < w; ++i)
        {
            const auto* a = line + colA[(size_t) i];
            const auto* b = line + colB[(size_t) i];
            const float w0 = colW0[(size_t) i], w1 = colW1[(size_t) i];
            for (int c = 0; c < 4; ++c)
                out[4 * i + c] = w0 * (float) a[c] + w1 * (float) b[c];
        }
    }

    for (int j = 0; j < h; ++j)
    {
        const auto t = tapFor(area.getY() + j, factor, grid.phaseY);
        const float* h0 = rows.data() + rowLen * (size_t) (t.lo - firstRow);
        mixRows(h0, h0 + rowLen, (float) (256 - t.frac), (float) t.frac, dst.getPixelPointer(dx, dy + j), (int) rowLen);
    }
}
} // namespace ui_core
