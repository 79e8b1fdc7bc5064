#include "visualisation/RowBlend.h"
#include "visualisation/RowBlendKernel.h"
#include "visualisation/VectorClones.h"

#include <algorithm>
#include <cmath>

namespace ui_core
{
namespace blend_detail
{
ONDREL_VECTOR_CLONES
void widen(const u8* __restrict in, u16* __restrict out, int n)
{
    for (int x = 0; x < n; ++x)
        out[x] = (u16) (in[x] << 8);
}

// Whole pixels to three-byte ones.
void packRGBScalar(const Pixel32* in, u8* out, int n)
{
    for (int x = 0; x < n; ++x)
    {
        const std::uint32_t p = in[x];
        out[3 * x + juce::PixelRGB::indexB] = (u8) (p >> (8 * juce::PixelARGB::indexB));
        out[3 * x + juce::PixelRGB::indexG] = (u8) (p >> (8 * juce::PixelARGB::indexG));
        out[3 * x + juce::PixelRGB::indexR] = (u8) (p >> (8 * juce::PixelARGB::indexR));
    }
}
} // namespace blend_detail

namespace
{
using namespace blend_detail;

// One copy per layer arrangement the plot uses, so that no lane pays for a layer the row lacks.
template <bool Glow, bool Under, int Over, bool ARGB>
void blendPortable(const BlendRow& row, const Covers& covers, const Pixel32* base, const Pixel32* bezel, Pixel32* out,
                   int n)
{
    blendKernel<Glow, Under, Over, ARGB>(row, covers, base, bezel, out, n);
}

u16 inkFactor(float value) noexcept
{
    // Rounded up, so that a full coverage of an opaque colour never lands below its exact level.
    return (u16) juce::jlimit(0.0f, 65535.0f, std::ceil(value * 65536.0f));
}
} // namespace

CoreInk makeCoreInk(juce::Colour colour, float alpha) noexcept
{
    const float a = juce::jlimit(0.0f, 1.0f, alpha * colour.getFloatAlpha());
    return { inkFactor((float) colour.getBlue() / 255.0f * a), inkFactor((float) colour.getGreen() / 255.0f * a),
             inkFactor((float) colour.getRed() / 255.0f * a), inkFactor(a) };
}

void blendRow(const BlendRow& row, int n, bool wide) noexcept
{
    if (n <= 0)
        return;
    const int over = juce::jlimit(0, BlendRow::kMaxOverCores, row.overCount);
    const auto* base = reinterpret_cast<const Pixel32*>(row.base);
    const auto* bezel = reinterpret_cast<const Pixel32*>(row.bezel);
    // A clear bezel, where the row has none.
    constexpr int kChunk = 512;
    static constexpr Pixel32 clear[kChunk] = {};
#if ONDREL_BLEND_AVX2
    // Whole rows at a time, straight into the frame.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && wide)
    {
        blendRowAvx2(row, n);
        return;
    }
#endif
    if (row.outARGB)
    {
        // Only the base (the static layer and bezel kept with their alpha) is written with alpha.
        jassert (! row.glow && over == 0);
        auto* out = reinterpret_cast<Pixel32*>(row.out);
        for (int done = 0; done < n; done += kChunk)
            blendPortable<false, false, 0, true>(row, {}, base + done, bezel != nullptr ? bezel + done : clear,
                                                 out + done, std::min(kChunk, n - done));
        return;
    }
    using Variant = void (*)(const BlendRow&, const Covers&, const Pixel32*, const Pixel32*, Pixel32*, int);
    constexpr Variant plain[] = { blendPortable<false, false, 0, false>, blendPortable<false, false, 1, false>,
                                  blendPortable<false, false, 2, false> };
    constexpr Variant glow[] = { blendPortable<true, false, 0, false>, blendPortable<true, false, 1, false>,
                                 blendPortable<true, false, 2, false> };
    constexpr Variant glowUnder[] = { blendPortable<true, true, 0, false>, blendPortable<true, true, 1, false>,
                                      blendPortable<true, true, 2, false> };
    const auto variant = ! row.glow ? plain[over] : row.under == nullptr ? glow[over] : glowUnder[over];

    // Blended a chunk at a time into whole pixels on the stack (cache resident), then packed to three bytes.
    Pixel32 chunk[kChunk];
    u16 coverage[1 + BlendRow::kMaxOverCores][kChunk];
    Covers covers;
    covers.under = coverage[0];
    for (int c = 0; c < BlendRow::kMaxOverCores; ++c)
        covers.over[c] = coverage[1 + c];
    auto part = row;
    for (int done = 0; done < n; done += kChunk)
    {
        const int m = std::min(kChunk, n - done);
        if (row.under != nullptr)
            widen(row.under + done, coverage[0], m);
        for (int c = 0; c < over; ++c)
            widen(row.over[c] + done, coverage[1 + c], m);
        variant(part, covers, base + done, bezel != nullptr ? bezel + done : clear, chunk, m);
        packRGBScalar(chunk, row.out + 3 * done, m);
        for (auto& p : part.glowAbove)
            p = p != nullptr ? p + m : p;
        for (auto& p : part.glowBelow)
            p = p != nullptr ? p + m : p;
    }
}
} // namespace ui_core
