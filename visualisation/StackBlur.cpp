#include "visualisation/StackBlur.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace ui_core
{
namespace
{
constexpr int kMaxRadius = 31;

// Exact floor(n / d) for n < 2^20 and d <= 1024 through one multiply and shift: the error of the rounded-up
// reciprocal stays below 1 / d for every numerator the blur can produce (255 * 32^2 < 2^18).
struct ExactDivider
{
    explicit ExactDivider(std::uint32_t d) : multiplier((std::uint64_t { 1 } << kShift) / d + 1) {}
    std::uint32_t operator()(std::uint32_t n) const noexcept { return (std::uint32_t) ((n * multiplier) >> kShift); }

    static constexpr int kShift = 40;
    std::uint64_t multiplier;
};

struct WorkingBuffers
{
    std::vector<std::uint8_t> pixels, output;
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

// One row at a time: the running sums move by one pixel in constant time.
template <int C>
void blurRows(const std::uint8_t* src, std::uint8_t* dst, int w, int h, int r, const ExactDivider& divide)
{
    for (int y = 0; y < h; ++y)
    {
        const auto* row = src + (size_t) y * (size_t) w * C;
        auto* out = dst + (size_t) y * (size_t) w * C;
        auto at = [&](int x, int c) -> std::uint32_t { return row[juce::jlimit(0, w - 1, x) * C + c]; };

        std::uint32_t sum[C] {}, sumIn[C] {}, sumOut[C] {};
        for (int c = 0; c < C; ++c)
        {
            for (int i = -r; i <= r; ++i)
            {
                const auto p = at(i, c);
                sum[c] += (std::uint32_t) (r + 1 - std::abs(i)) * p;
                (i <= 0 ? sumOut[c] : sumIn[c]) += p;
            }
        }

        for (int x = 0; x < w; ++x)
        {
            for (int c = 0; c < C; ++c)
                out[x * C + c] = (std::uint8_t) divide(sum[c]);

            if (x + 1 == w)
                break;

            for (int c = 0; c < C; ++c)
            {
                const auto entering = at(x + r + 1, c);
                sumIn[c] += entering;
                sum[c] += sumIn[c] - sumOut[c];
                const auto centre = at(x + 1, c);
                sumOut[c] += centre - at(x - r, c);
                sumIn[c] -= centre;
            }
        }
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
        auto* out = dst + (size_t) y * rowBytes;
        for (size_t k = 0; k < rowBytes; ++k)
            out[k] = (std::uint8_t) divide(sum[k]);

        if (y + 1 == h)
            break;

        const auto* entering = rowAt(y + r + 1);
        const auto* centre = rowAt(y + 1);
        const auto* leaving = rowAt(y - r);
        for (size_t k = 0; k < rowBytes; ++k)
        {
            sumIn[k] += entering[k];
            sum[k] += sumIn[k] - sumOut[k];
            sumOut[k] += (std::uint32_t) centre[k] - leaving[k];
            sumIn[k] -= centre[k];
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

    for (int y = 0; y < h; ++y)
        std::memcpy(pixels + (size_t) y * rowBytes, data.getLinePointer(y), rowBytes);

    const ExactDivider divide((std::uint32_t) ((r + 1) * (r + 1)));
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
