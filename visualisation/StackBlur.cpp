#include "visualisation/StackBlur.h"
#include "visualisation/VectorClones.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace ui_core
{
namespace
{
constexpr int kMaxRadius = 31;

// Exact floor(n / d) for the blur's sums: n <= 255 * d and d <= 1024, so n / d is at least 1 / d away from the
// next integer; (n + 0.5) / d sits half that away, far beyond float rounding (relative 2^-23, absolute 3e-5 at
// 255). Floats keep the column pass in vector registers.
struct ExactDivider
{
    explicit ExactDivider(std::uint32_t d) : reciprocal(1.0f / (float) d) {}
    std::uint32_t operator()(std::uint32_t n) const noexcept
    {
        return (std::uint32_t) (((float) n + 0.5f) * reciprocal);
    }

    float reciprocal;
};

struct WorkingBuffers
{
    std::vector<std::uint8_t> pixels, output, transposed;
    std::vector<std::uint32_t> sum, sumIn, sumOut;

    template <typename T>
    static T* grow(std::vector<T>& v, size_t n)
    {
        if (v.size() < n)
            v.resize(n);
        return v.data();
    }
};

WorkingBuffers& buffersForThisThread()
{
    thread_local WorkingBuffers buffers;
    return buffers;
}

// One row at a time: the running sums move by one pixel in constant time. Only the first and last r + 1 pixels
// need clamped reads.
template <int C>
void blurRows(const std::uint8_t* src, std::uint8_t* dst, int w, int h, int r, const ExactDivider& divide)
{
    for (int y = 0; y < h; ++y)
    {
        const auto* row = src + (size_t) y * (size_t) w * C;
        auto* out = dst + (size_t) y * (size_t) w * C;
        auto clamped = [&](int x) { return row + juce::jlimit(0, w - 1, x) * C; };

        std::uint32_t sum[C] {}, sumIn[C] {}, sumOut[C] {};
        for (int i = -r; i <= r; ++i)
        {
            const auto* p = clamped(i);
            const auto weight = (std::uint32_t) (r + 1 - std::abs(i));
            for (int c = 0; c < C; ++c)
            {
                sum[c] += weight * p[c];
                (i <= 0 ? sumOut[c] : sumIn[c]) += p[c];
            }
        }

        auto step = [&](const std::uint8_t* entering, const std::uint8_t* centre, const std::uint8_t* leaving)
        {
            for (int c = 0; c < C; ++c)
            {
                sumIn[c] += entering[c];
                sum[c] += sumIn[c] - sumOut[c];
                sumOut[c] += (std::uint32_t) centre[c] - leaving[c];
                sumIn[c] -= centre[c];
            }
        };

        for (int x = 0; x < w; ++x)
        {
            for (int c = 0; c < C; ++c)
                out[x * C + c] = (std::uint8_t) divide(sum[c]);
            if (x + 1 == w)
                break;
            if (x - r >= 0 && x + r + 1 < w)
                step(row + (x + r + 1) * C, row + (x + 1) * C, row + (x - r) * C);
            else
                step(clamped(x + r + 1), clamped(x + 1), clamped(x - r));
        }
    }
}

// Separate non-inlined loops over restrict-qualified rows, so that the compiler vectorises them.
ONDREL_VECTOR_CLONES
void divideRow(const std::uint32_t* __restrict sum, std::uint8_t* __restrict out, size_t n, const ExactDivider& divide)
{
    const float reciprocal = divide.reciprocal;
    for (size_t k = 0; k < n; ++k)
        out[k] = (std::uint8_t) (std::uint32_t) (((float) (int) sum[k] + 0.5f) * reciprocal);
}

ONDREL_VECTOR_CLONES
void advanceColumns(std::uint32_t* __restrict sum, std::uint32_t* __restrict sumIn, std::uint32_t* __restrict sumOut,
                    const std::uint8_t* __restrict entering, const std::uint8_t* __restrict centre,
                    const std::uint8_t* __restrict leaving, size_t n)
{
    for (size_t k = 0; k < n; ++k)
    {
        const std::uint32_t in = sumIn[k] + entering[k];
        sum[k] += in - sumOut[k];
        sumOut[k] += (std::uint32_t) centre[k] - leaving[k];
        sumIn[k] = in - centre[k];
    }
}

// All columns at once, walking down the rows, so memory is read in order and the inner loop vectorises.
void blurColumns(const std::uint8_t* src, std::uint8_t* dst, int w, int h, int r, int channels,
                 const ExactDivider& divide, WorkingBuffers& wb)
{
    const size_t rowBytes = (size_t) w * (size_t) channels;
    auto* sum = WorkingBuffers::grow(wb.sum, rowBytes);
    auto* sumIn = WorkingBuffers::grow(wb.sumIn, rowBytes);
    auto* sumOut = WorkingBuffers::grow(wb.sumOut, rowBytes);
    auto rowAt = [&](int y) { return src + (size_t) juce::jlimit(0, h - 1, y) * rowBytes; };

    std::memset(sum, 0, rowBytes * sizeof(std::uint32_t));
    std::memset(sumIn, 0, rowBytes * sizeof(std::uint32_t));
    std::memset(sumOut, 0, rowBytes * sizeof(std::uint32_t));
    for (int i = -r; i <= r; ++i)
    {
        const auto* row = rowAt(i);
        const auto weight = (std::uint32_t) (r + 1 - std::abs(i));
        auto* half = i <= 0 ? sumOut : sumIn;
        for (size_t k = 0; k < rowBytes; ++k)
        {
            sum[k] += weight * row[k];
            half[k] += row[k];
        }
    }

    for (int y = 0; y < h; ++y)
    {
        divideRow(sum, dst + (size_t) y * rowBytes, rowBytes, divide);
        if (y + 1 == h)
            break;
        advanceColumns(sum, sumIn, sumOut, rowAt(y + r + 1), rowAt(y + 1), rowAt(y - r), rowBytes);
    }
}
// Four-byte pixels of a w x h image (rows given by line pointers) into an h x w image, in small blocks that stay
// in the cache.
template <typename LineOf>
void transposePixels(LineOf&& srcLine, std::uint32_t* dst, int w, int h)
{
    constexpr int kBlock = 16;
    for (int y0 = 0; y0 < h; y0 += kBlock)
        for (int x0 = 0; x0 < w; x0 += kBlock)
        {
            const int y1 = juce::jmin(h, y0 + kBlock), x1 = juce::jmin(w, x0 + kBlock);
            for (int y = y0; y < y1; ++y)
            {
                const auto* row = srcLine(y);
                for (int x = x0; x < x1; ++x)
                {
                    std::uint32_t v;
                    std::memcpy(&v, row + (size_t) x * 4, 4);
                    dst[(size_t) x * (size_t) h + (size_t) y] = v;
                }
            }
        }
}
} // namespace

void stackBlurScalar(juce::Image& image, int radius)
{
    if (! image.isValid() || image.getWidth() <= 0 || image.getHeight() <= 0)
        return;

    const int r = juce::jlimit(1, kMaxRadius, radius);
    const int w = image.getWidth(), h = image.getHeight();
    juce::Image::BitmapData data(image, juce::Image::BitmapData::readWrite);
    const int channels = data.pixelStride;
    if (channels != 1 && channels != 3 && channels != 4)
        return;

    auto& wb = buffersForThisThread();
    const size_t rowBytes = (size_t) w * (size_t) channels;
    auto* pixels = WorkingBuffers::grow(wb.pixels, rowBytes * (size_t) h);
    auto* output = WorkingBuffers::grow(wb.output, rowBytes * (size_t) h);
    const ExactDivider divide((std::uint32_t) ((r + 1) * (r + 1)));

    if (channels == 4)
    {
        // The row pass as a column pass over the transposed image, so that it vectorises like the column pass:
        // the same sums and divisions, hence the same bytes.
        auto* transposed = WorkingBuffers::grow(wb.transposed, rowBytes * (size_t) h);
        transposePixels([&data](int y) { return data.getLinePointer(y); }, reinterpret_cast<std::uint32_t*>(transposed),
                        w, h);
        blurColumns(transposed, pixels, h, w, r, 4, divide, wb);
        transposePixels([pixels, h](int y) { return pixels + (size_t) y * (size_t) h * 4; },
                        reinterpret_cast<std::uint32_t*>(output), h, w);
        blurColumns(output, pixels, w, h, r, 4, divide, wb);
        for (int y = 0; y < h; ++y)
            std::memcpy(data.getLinePointer(y), pixels + (size_t) y * rowBytes, rowBytes);
        return;
    }

    for (int y = 0; y < h; ++y)
        std::memcpy(pixels + (size_t) y * rowBytes, data.getLinePointer(y), rowBytes);

    switch (channels)
    {
        case 4: blurRows<4>(pixels, output, w, h, r, divide); break;
        case 3: blurRows<3>(pixels, output, w, h, r, divide); break;
        default: blurRows<1>(pixels, output, w, h, r, divide); break;
    }
    blurColumns(output, pixels, w, h, r, channels, divide, wb);

    for (int y = 0; y < h; ++y)
        std::memcpy(data.getLinePointer(y), pixels + (size_t) y * rowBytes, rowBytes);
}
} // namespace ui_core
