#include "visualisation/GlowStack.h"
#include "visualisation/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ui_core
{
namespace
{
// The reference blurs and stretches each colour channel with truncation, losing about a step per channel that
// the single coverage channel here does not.
constexpr float kGlowBias = 0.75f;

// One glow layer of colour k over the stacked image pixels (premultiplied "over", 8.8 units); its own alpha
// goes to own when the blend needs it.
ONDREL_VECTOR_CLONES
void stackPixels(const std::uint8_t* __restrict cover, float scale, float kb, float kg, float kr,
                 float* __restrict b, float* __restrict g, float* __restrict r, float* __restrict a,
                 float* __restrict own, int n)
{
    for (int x = 0; x < n; ++x)
    {
        const float c = std::max((float) cover[x] - kGlowBias, 0.0f) * scale;
        const float keep = 1.0f - c;
        b[x] = kb * c + b[x] * keep;
        g[x] = kg * c + g[x] * keep;
        r[x] = kr * c + r[x] * keep;
        a[x] = 65280.0f * c + a[x] * keep;
        if (own != nullptr)
            own[x] = 65280.0f * c;
    }
}

// Bilinear sample positions of a glow image (two logical pixels per image pixel, pixel centres aligned, edges
// repeated) for the frame's physical pixels first .. first + count - 1 along one axis.
void sampleAxis(std::vector<int>& index, std::vector<float>& weight, int first, int count, float origin, int size,
                float scale)
{
    index.resize((size_t) count);
    weight.resize((size_t) count);
    for (int k = 0; k < count; ++k)
    {
        const float u = (((float) (first + k) + 0.5f) / scale - origin) * 0.5f - 0.5f;
        float f = u - std::floor(u);
        int i = (int) std::floor(u);
        if (i < 0)
            i = 0, f = 0.0f;
        else if (i >= size - 1)
            i = size - 1, f = 0.0f;
        index[(size_t) k] = i;
        weight[(size_t) k] = f;
    }
}

inline __attribute__((always_inline)) std::uint16_t lerp(const float* __restrict s, int m, float w)
{
    return (std::uint16_t) (int) (s[m] + (s[m + 1] - s[m]) * w + 0.5f);
}

// The stretch by a whole factor F (the display scale 1 or 2): output pixel F m + k takes image pixel first[k] + m
// and the one after with the weight of its phase k, so the loop reads the image contiguously (no gathers) and
// vectorises over m.
ONDREL_VECTOR_CLONES
void stretchBy2(const float* src, const int* first, const float* phase, std::uint16_t* __restrict out, int groups)
{
    const float* __restrict s0 = src + first[0];
    const float* __restrict s1 = src + first[1];
    const float w0 = phase[0], w1 = phase[1];
    for (int m = 0; m < groups; ++m)
    {
        out[2 * m] = lerp(s0, m, w0);
        out[2 * m + 1] = lerp(s1, m, w1);
    }
}

ONDREL_VECTOR_CLONES
void stretchBy4(const float* src, const int* first, const float* phase, std::uint16_t* __restrict out, int groups)
{
    const float* __restrict s0 = src + first[0];
    const float* __restrict s1 = src + first[1];
    const float* __restrict s2 = src + first[2];
    const float* __restrict s3 = src + first[3];
    const float w0 = phase[0], w1 = phase[1], w2 = phase[2], w3 = phase[3];
    for (int m = 0; m < groups; ++m)
    {
        out[4 * m] = lerp(s0, m, w0);
        out[4 * m + 1] = lerp(s1, m, w1);
        out[4 * m + 2] = lerp(s2, m, w2);
        out[4 * m + 3] = lerp(s3, m, w3);
    }
}

ONDREL_VECTOR_CLONES
void stretchPlane(const float* __restrict src, const int* __restrict index, const float* __restrict weight,
                  std::uint16_t* __restrict out, int n)
{
    for (int x = 0; x < n; ++x)
    {
        const int i = index[x];
        const float w = weight[x];
        out[x] = (std::uint16_t) (int) (src[i] + (src[i + 1] - src[i]) * w + 0.5f);
    }
}
} // namespace

void GlowStack::begin(const Source* newSources, int newCount, int topSource, juce::Rectangle<float> newBounds,
                      float newScale, int newFrameWidth, int newFirstRow, int rowCount)
{
    count = juce::jlimit(0, kMaxSources, newCount);
    std::copy(newSources, newSources + count, sources);
    top = topSource < count ? topSource : -1;
    bounds = newBounds;
    scale = newScale;
    firstRow = newFirstRow;
    if (count == 0)
        return;
    imageWidth = sources[0].image->getWidth();
    imageHeight = sources[0].image->getHeight();
    if (newFrameWidth != frameWidth)
    {
        // Padded for the vector loops' tails; zero everywhere, since a row blend reads past the stretched span.
        frameWidth = newFrameWidth;
        stride = (frameWidth + 63) & ~31;
        for (auto& r : rows)
            r.planes.assign((size_t) (BlendRow::kGlowPlanes * stride), 0), r.left = r.right = 0;
    }
    for (auto& r : rows)
        r.source = -1;
    sampleAxis(columnIndex, columnWeight, 0, frameWidth, bounds.getX(), imageWidth, scale);
    const float factor = 2.0f * scale;
    wholeFactor = std::abs(factor - 2.0f) < 1.0e-4f ? 2 : std::abs(factor - 4.0f) < 1.0e-4f ? 4 : 0;
    sampleAxis(rowIndex, rowWeight, firstRow, rowCount, bounds.getY(), imageHeight, scale);
    // One spare zero pixel: the stretch reads the pixel after the last with weight 0.
    const auto plane = (size_t) (imageWidth + 1);
    if (stack.size() < BlendRow::kGlowPlanes * plane)
        stack.resize(BlendRow::kGlowPlanes * plane);
    for (size_t p = 0; p < BlendRow::kGlowPlanes; ++p)
        stack[p * plane + (size_t) imageWidth] = 0.0f;
}

GlowStack::Stretched& GlowStack::stretched(int imageRow, int keep)
{
    for (auto& r : rows)
        if (r.source == imageRow)
            return r;
    auto& target = rows[0].source == keep ? rows[1] : rows[0];
    fill(target, imageRow);
    return target;
}

GlowStack::Row GlowStack::row(int y)
{
    Row result;
    const auto k = (size_t) (y - firstRow);
    const int i = rowIndex[k];
    const int next = juce::jmin(i + 1, imageHeight - 1);
    const auto& above = stretched(i, next);
    const auto& below = stretched(next, i);
    for (int p = 0; p < BlendRow::kGlowPlanes; ++p)
    {
        result.above[p] = above.planes.data() + p * stride;
        result.below[p] = below.planes.data() + p * stride;
    }
    result.weight = (std::uint16_t) juce::jlimit(0, 65535, (int) std::lround(rowWeight[k] * 65536.0f));
    if (above.left >= above.right)
        result.left = below.left, result.right = below.right;
    else if (below.left >= below.right)
        result.left = above.left, result.right = above.right;
    else
        result.left = juce::jmin(above.left, below.left), result.right = juce::jmax(above.right, below.right);
    return result;
}

void GlowStack::fill(Stretched& target, int imageRow)
{
    for (int p = 0; p < BlendRow::kGlowPlanes && target.left < target.right; ++p)
        std::fill_n(target.planes.data() + p * stride + target.left, target.right - target.left, std::uint16_t(0));
    target.source = imageRow;
    target.left = target.right = 0;

    int gl = imageWidth, gr = 0;
    for (int s = 0; s < count; ++s)
        if (sources[s].litLeft[imageRow] < sources[s].litRight[imageRow])
            gl = juce::jmin(gl, sources[s].litLeft[imageRow]), gr = juce::jmax(gr, sources[s].litRight[imageRow]);
    if (gl >= gr)
        return;
    const int margin = reach(scale);
    const int left = juce::jmax(0, (int) std::floor((bounds.getX() + 2.0f * (float) gl) * scale) - margin);
    const int right = juce::jmin(frameWidth, (int) std::ceil((bounds.getX() + 2.0f * (float) gr) * scale) + margin);
    if (left >= right)
        return;

    // The image pixels the stretch of [left, right) reads, stacked bottom up.
    const int first = columnIndex[(size_t) left];
    const int last = juce::jmin(columnIndex[(size_t) right - 1] + 1, imageWidth - 1);
    const int n = last - first + 1;
    const auto plane = (size_t) (imageWidth + 1);
    float* b = stack.data() + first;
    float* g = b + plane;
    float* r = g + plane;
    float* a = r + plane;
    float* own = a + plane;
    for (float* p : { b, g, r, a, own })
        std::fill_n(p, n, 0.0f);
    for (int s = 0; s < count; ++s)
    {
        const auto& source = sources[s];
        const juce::Image::BitmapData d(*source.image, juce::Image::BitmapData::readOnly);
        const float alpha = source.alpha * source.colour.getFloatAlpha();
        stackPixels(d.getLinePointer(imageRow) + first, alpha / 255.0f, 256.0f * source.colour.getBlue(),
                    256.0f * source.colour.getGreen(), 256.0f * source.colour.getRed(), b, g, r, a,
                    s == top ? own : nullptr, n);
    }

    const int planes = top < 0 ? BlendRow::kGlowPlanes - 1 : BlendRow::kGlowPlanes;
    // At a whole factor the columns repeat their weights every factor pixels, one image pixel on; the edges,
    // where the sampling is clamped, break the pattern and take the general stretch.
    const int factor = wholeFactor;
    int groups = 0;
    if (factor > 0)
    {
        groups = (right - left) / factor;
        const int lastGroup = left + (groups - 1) * factor;
        for (int k = 0; k < factor && groups > 0; ++k)
            if (columnIndex[(size_t) (lastGroup + k)] != columnIndex[(size_t) (left + k)] + groups - 1
                || columnWeight[(size_t) (lastGroup + k)] != columnWeight[(size_t) (left + k)])
                groups = 0;
    }
    const int whole = groups * factor;
    for (int p = 0; p < planes; ++p)
    {
        const float* source = stack.data() + (size_t) p * plane;
        auto* out = target.planes.data() + p * stride + left;
        if (groups > 0)
        {
            const int* starts = columnIndex.data() + left;
            const float* phase = columnWeight.data() + left;
            if (factor == 2)
                stretchBy2(source, starts, phase, out, groups);
            else
                stretchBy4(source, starts, phase, out, groups);
        }
        stretchPlane(source, columnIndex.data() + left + whole, columnWeight.data() + left + whole, out + whole,
                     right - left - whole);
    }
    target.left = left;
    target.right = right;
}
} // namespace ui_core
