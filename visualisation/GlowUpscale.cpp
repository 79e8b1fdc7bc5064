#include "visualisation/GlowUpscale.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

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
    const float q = edge - GlowUpscaler::firstPixel(edge); // in [-0.001, 0.999): float noise near a boundary
    const float p = 128.0f - 256.0f * q;
    phase = juce::roundToInt(p);
    // Float noise in the position (up to 2e-4 of a pixel) is let through: the renderer's own fixed point rounds it
    // away, or at worst moves a weight by 1/256.
    return std::abs(p - (float) phase) < 0.05f && phase % factor == 0;
}

// v = (256 - fy) * p0 + fy * p1 over the source columns, as floats: exact (below 2^16).
void mixColumns(const std::uint8_t* __restrict p0, const std::uint8_t* __restrict p1, float w0, float w1,
                float* __restrict v, int n) noexcept
{
    for (int k = 0; k < n; ++k)
        v[k] = w0 * (float) p0[k] + w1 * (float) p1[k];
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

    // Vertical first, at the source's width, then horizontal into the output row: the renderer's four-pixel
    // average (32768 + sum of weight * pixel) >> 16 is the same integer whichever way the sum is grouped, and every
    // product and sum stays an integer below 2^24, so float arithmetic gives it exactly.
    colA.resize((size_t) w);
    colB.resize((size_t) w);
    colW0.resize((size_t) w);
    colW1.resize((size_t) w);
    const int firstCol = juce::jlimit(0, src.width - 1, tapFor(area.getX(), factor, grid.phaseX).lo);
    const int lastCol = juce::jlimit(0, src.width - 1, tapFor(area.getRight() - 1, factor, grid.phaseX).lo + 1);
    for (int i = 0; i < w; ++i)
    {
        const auto t = tapFor(area.getX() + i, factor, grid.phaseX);
        colA[(size_t) i] = 4 * (juce::jlimit(0, src.width - 1, t.lo) - firstCol);
        colB[(size_t) i] = 4 * (juce::jlimit(0, src.width - 1, t.lo + 1) - firstCol);
        colW0[(size_t) i] = (float) (256 - t.frac);
        colW1[(size_t) i] = (float) t.frac;
    }
    const int srcLen = 4 * (lastCol - firstCol + 1);
    rows.resize((size_t) srcLen + 4);

#if defined(__SSE2__)
    const __m128 half = _mm_set1_ps(32768.0f), unit = _mm_set1_ps(1.0f / 65536.0f);
#endif
    for (int j = 0; j < h; ++j)
    {
        const auto t = tapFor(area.getY() + j, factor, grid.phaseY);
        const auto* p0 = src.getLinePointer(juce::jlimit(0, src.height - 1, t.lo)) + 4 * firstCol;
        const auto* p1 = src.getLinePointer(juce::jlimit(0, src.height - 1, t.lo + 1)) + 4 * firstCol;
        float* v = rows.data();
        mixColumns(p0, p1, (float) (256 - t.frac), (float) t.frac, v, srcLen);

        auto* out = dst.getPixelPointer(dx, dy + j);
#if defined(__SSE2__)
        auto pixel = [&](int i)
        {
            const __m128 a = _mm_loadu_ps(v + colA[(size_t) i]), b = _mm_loadu_ps(v + colB[(size_t) i]);
            const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_mul_ps(a, _mm_set1_ps(colW0[(size_t) i])),
                                                     _mm_mul_ps(b, _mm_set1_ps(colW1[(size_t) i]))),
                                          half);
            return _mm_cvttps_epi32(_mm_mul_ps(sum, unit));
        };
        int i = 0;
        for (; i + 4 <= w; i += 4)
        {
            const __m128i lo = _mm_packs_epi32(pixel(i), pixel(i + 1));
            const __m128i hi = _mm_packs_epi32(pixel(i + 2), pixel(i + 3));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), _mm_packus_epi16(lo, hi));
        }
        for (; i < w; ++i)
        {
            const __m128i q = _mm_packs_epi32(pixel(i), _mm_setzero_si128());
            const int packed = _mm_cvtsi128_si32(_mm_packus_epi16(q, q));
            std::memcpy(out + 4 * i, &packed, 4);
        }
#else
        for (int i = 0; i < w; ++i)
            for (int c = 0; c < 4; ++c)
                out[4 * i + c] = (std::uint8_t) (int) ((colW0[(size_t) i] * v[colA[(size_t) i] + c]
                                                        + colW1[(size_t) i] * v[colB[(size_t) i] + c] + 32768.0f)
                                                       * (1.0f / 65536.0f));
#endif
    }
}
} // namespace ui_core
