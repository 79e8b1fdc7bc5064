/*
 * Blends plot rows sixteen pixels a step in AVX2 registers, reproducing blendKernel's truncating
 * 8.8 arithmetic lane for lane so that both paths write the same bytes. blendRowAvx2 picks one
 * blendKernelAvx2 copy from the row's glow flag, under core and clamped over-core count. That
 * kernel mixes the glow planes, composes the under and over cores, splits base and bezel pixels
 * into 8.8 channels, composes them, and packs the channels back into ARGB words or three-byte
 * pixels. The pixels after the last whole group of sixteen are staged on the stack and blended by
 * blendKernel. The caller must have checked that the processor has AVX2.
 */
#include "visualisation/RowBlendKernel.h"

#if ONDREL_BLEND_AVX2
 #include <immintrin.h>

 #include <cstring>

namespace ui_core::blend_detail
{
namespace
{
// The same arithmetic as blendKernel, sixteen pixels a step in AVX2 registers (bit for bit the same results): the
// compiler's own vectorisation of the kernel spills heavily once the under core's terms are in, and cannot be
// told to keep 16-bit lanes. The last pixels of a row go through blendKernel.
static_assert(juce::PixelARGB::indexB == 0 && juce::PixelARGB::indexG == 1 && juce::PixelARGB::indexR == 2
                  && juce::PixelARGB::indexA == 3,
              "the AVX2 blend assumes the little-endian pixel layout");

 // Each helper is compiled for AVX2 and forced inline, so its instructions end up inside
 // blendKernelAvx2, which has the same target.
 #define ONDREL_AVX2 __attribute__((target("avx2"), always_inline)) inline

using V = __m256i;

// The cast to short keeps the bit pattern, so a value such as 0xff00 is broadcast unchanged to all
// sixteen lanes.
ONDREL_AVX2 V splat(u16 v) { return _mm256_set1_epi16((short) v); }
ONDREL_AVX2 V load(const u16* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
// The vector form of mulhi: the unsigned high half of each product, truncated the same way.
ONDREL_AVX2 V hi(V a, V b) { return _mm256_mulhi_epu16(a, b); }

// As factor does: clamp at 0xff00, then add the high byte, so 0xff00 becomes 0xffff and 0x8000
// becomes 0x8080.
ONDREL_AVX2 V factorV(V alpha)
{
    alpha = _mm256_min_epu16(alpha, splat(0xff00));
    return _mm256_add_epi16(alpha, _mm256_srli_epi16(alpha, 8));
}

// One channel of sixteen ARGB pixels (two registers) in 8.8, in pixel order.
template <int Index>
ONDREL_AVX2 V channelV(V p0, V p1)
{
    // Shifting left by 8, or right by 8 * Index - 8, brings the chosen byte to bits 8 to 15 of its
    // 32-bit lane; the mask keeps only those bits. The values are never above 0xff00, so the
    // saturating pack to 16 bits never clips.
    const V mask = _mm256_set1_epi32(0xff00);
    V a, b;
    if constexpr (Index == 0)
        a = _mm256_slli_epi32(p0, 8), b = _mm256_slli_epi32(p1, 8);
    else
        a = _mm256_srli_epi32(p0, 8 * Index - 8), b = _mm256_srli_epi32(p1, 8 * Index - 8);
    // The pack interleaves the two registers' 128-bit halves; the permute puts the pixels back in order.
    return _mm256_permute4x64_epi64(_mm256_packus_epi32(_mm256_and_si256(a, mask), _mm256_and_si256(b, mask)), 0xd8);
}

// p - p·w + q·w, the same order of terms as the scalar mix; the 16-bit adds and subtracts wrap as
// the u16 casts do.
ONDREL_AVX2 V mixV(V p, V q, V w) { return _mm256_add_epi16(_mm256_sub_epi16(p, hi(p, w)), hi(q, w)); }
ONDREL_AVX2 V overV(V s, V src, V f) { return _mm256_add_epi16(src, _mm256_sub_epi16(s, hi(s, f))); }
// The saturating subtract gives g - min(g, top·k), matching the scalar put; k is the glow colour
// and top that glow's factor.
ONDREL_AVX2 V underV(V g, V k, V core, V top, V f)
{
    const V d = _mm256_subs_epu16(g, hi(top, k));
    return _mm256_add_epi16(_mm256_sub_epi16(g, hi(d, f)), _mm256_sub_epi16(core, hi(core, top)));
}
// s + b - b·stackAlpha, the static layer under the stack.
ONDREL_AVX2 V overBaseV(V s, V b, V stackAlpha) { return _mm256_sub_epi16(_mm256_add_epi16(s, b), hi(b, stackAlpha)); }
ONDREL_AVX2 V bezelOverV(V s, V z, V bezelFactor, V round)
{
    return _mm256_add_epi16(_mm256_sub_epi16(_mm256_add_epi16(z, s), hi(s, bezelFactor)), round);
}

// Sixteen coverage bytes in 8.8.
ONDREL_AVX2 V coverV(const u8* p)
{
    // Reads exactly sixteen bytes, which is why the main loop only runs while x + 16 <= n.
    return _mm256_slli_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))), 8);
}

// Four pixels of a 128-bit lane, compacted to three bytes each, stored without touching the bytes after them.
ONDREL_AVX2 void storeRGB(u8* out, __m128i v)
{
    // Eight bytes and then four more: twelve bytes, four three-byte pixels, with no write past
    // them.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), v);
    const int last = _mm_cvtsi128_si32(_mm_srli_si128(v, 8));
    std::memcpy(out + 8, &last, 4);
}

template <bool Glow, bool Under, int Over, bool ARGB>
__attribute__((target("avx2"))) void blendKernelAvx2(const BlendRow& row, int n)
{
    static_assert(juce::PixelRGB::indexB == 0 && juce::PixelRGB::indexG == 1 && juce::PixelRGB::indexR == 2);
    const auto* base = reinterpret_cast<const Pixel32*>(row.base);
    const auto* bezel = reinterpret_cast<const Pixel32*>(row.bezel);
    u8* out = row.out;
    // The shuffle pattern is repeated in both halves because the byte shuffle works within each
    // 128-bit lane on its own.
    const V compact = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, //
                                       0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    // Each constant is broadcast once per row, outside the pixel loop.
    const V w = splat(row.glowWeight), round = splat(kFinalRound), zero = _mm256_setzero_si256();
    const V ub = splat(row.underInk.b), ug = splat(row.underInk.g), ur = splat(row.underInk.r),
            ua = splat(row.underInk.a);
    const V tb = splat(row.topColour[0]), tg = splat(row.topColour[1]), tr = splat(row.topColour[2]),
            ta = splat(row.topColour[3]);
    // Both over inks are broadcast whatever Over is; the loop only reads the first Over of them.
    const V ob[2] = { splat(row.overInk[0].b), splat(row.overInk[1].b) };
    const V og[2] = { splat(row.overInk[0].g), splat(row.overInk[1].g) };
    const V orr[2] = { splat(row.overInk[0].r), splat(row.overInk[1].r) };
    const V oa[2] = { splat(row.overInk[0].a), splat(row.overInk[1].a) };

    int x = 0;
    // Whole groups only: each step reads sixteen 16-bit glow values and two registers of eight
    // base pixels.
    for (; x + 16 <= n; x += 16)
    {
        // The stack starts transparent, so without glow the over cores are composed over zero.
        V sb = zero, sg = zero, sr = zero, sa = zero;
        if constexpr (Glow)
        {
            sb = mixV(load(row.glowAbove[0] + x), load(row.glowBelow[0] + x), w);
            sg = mixV(load(row.glowAbove[1] + x), load(row.glowBelow[1] + x), w);
            sr = mixV(load(row.glowAbove[2] + x), load(row.glowBelow[2] + x), w);
            sa = mixV(load(row.glowAbove[3] + x), load(row.glowBelow[3] + x), w);
            if constexpr (Under)
            {
                // Plane 4 is the alpha of the glow above the under core; as a factor it scales
                // both that glow's colour and the core beneath it.
                const V top = factorV(mixV(load(row.glowAbove[4] + x), load(row.glowBelow[4] + x), w));
                const V c = coverV(row.under + x);
                const V ca = hi(c, ua), f = factorV(ca);
                sb = underV(sb, tb, hi(c, ub), top, f);
                sg = underV(sg, tg, hi(c, ug), top, f);
                sr = underV(sr, tr, hi(c, ur), top, f);
                sa = underV(sa, ta, ca, top, f);
            }
        }
        for (int o = 0; o < Over; ++o)
        {
            const V c = coverV(row.over[o] + x);
            const V ca = hi(c, oa[o]), f = factorV(ca);
            sb = overV(sb, hi(c, ob[o]), f);
            sg = overV(sg, hi(c, og[o]), f);
            sr = overV(sr, hi(c, orr[o]), f);
            sa = overV(sa, ca, f);
        }

        // p0 holds pixels x to x + 7 and p1 holds x + 8 to x + 15.
        const V p0 = _mm256_loadu_si256(reinterpret_cast<const V*>(base + x));
        const V p1 = _mm256_loadu_si256(reinterpret_cast<const V*>(base + x + 8));
        const V stackAlpha = factorV(sa);
        sb = overBaseV(sb, channelV<0>(p0, p1), stackAlpha);
        sg = overBaseV(sg, channelV<1>(p0, p1), stackAlpha);
        sr = overBaseV(sr, channelV<2>(p0, p1), stackAlpha);
        // For RGB output the base alpha is not composed, because the alpha byte is set to 0xff
        // below.
        if constexpr (ARGB)
            sa = overBaseV(sa, channelV<3>(p0, p1), stackAlpha);
        if (bezel != nullptr)
        {
            const V z0 = _mm256_loadu_si256(reinterpret_cast<const V*>(bezel + x));
            const V z1 = _mm256_loadu_si256(reinterpret_cast<const V*>(bezel + x + 8));
            const V bezelAlpha = channelV<3>(z0, z1), bezelFactor = factorV(bezelAlpha);
            sb = bezelOverV(sb, channelV<0>(z0, z1), bezelFactor, round);
            sg = bezelOverV(sg, channelV<1>(z0, z1), bezelFactor, round);
            sr = bezelOverV(sr, channelV<2>(z0, z1), bezelFactor, round);
            if constexpr (ARGB)
                sa = bezelOverV(sa, bezelAlpha, bezelFactor, round);
        }
        else
        {
            // A clear bezel leaves the pixel as it is (bezelOverV with zeros), the final rounding included.
            sb = _mm256_add_epi16(sb, round);
            sg = _mm256_add_epi16(sg, round);
            sr = _mm256_add_epi16(sr, round);
            if constexpr (ARGB)
                sa = _mm256_add_epi16(sa, round);
        }
        // For RGB the alpha bits are the constant 0xff00, giving a 0xff alpha byte, as the scalar
        // kernel writes.
        V alphaBits = splat(0xff00);
        if constexpr (ARGB)
            alphaBits = _mm256_and_si256(sa, splat(0xff00));
        // Words of blue and green, and of red and alpha, interleaved into pixels.
        const V bg = _mm256_or_si256(_mm256_srli_epi16(sb, 8), _mm256_and_si256(sg, splat(0xff00)));
        const V ra = _mm256_or_si256(_mm256_srli_epi16(sr, 8), alphaBits);
        // The word unpacks interleave within each 128-bit lane, so lo holds pixels 0 to 3 and 8 to
        // 11 and hiPixels holds 4 to 7 and 12 to 15; the two lane permutes put pixels 0 to 7 in
        // first and 8 to 15 in second.
        const V lo = _mm256_unpacklo_epi16(bg, ra), hiPixels = _mm256_unpackhi_epi16(bg, ra);
        const V first = _mm256_permute2x128_si256(lo, hiPixels, 0x20);
        const V second = _mm256_permute2x128_si256(lo, hiPixels, 0x31);
        if constexpr (ARGB)
        {
            // Sixteen ARGB pixels fill 64 bytes, written as two 32-byte stores.
            _mm256_storeu_si256(reinterpret_cast<V*>(out + 4 * x), first);
            _mm256_storeu_si256(reinterpret_cast<V*>(out + 4 * x + 32), second);
        }
        else
        {
            // Each shuffled half holds four three-byte pixels, so the four stores advance 12 bytes
            // apiece and together cover 48 bytes.
            const V a = _mm256_shuffle_epi8(first, compact), b = _mm256_shuffle_epi8(second, compact);
            storeRGB(out + 3 * x, _mm256_castsi256_si128(a));
            storeRGB(out + 3 * x + 12, _mm256_extracti128_si256(a, 1));
            storeRGB(out + 3 * x + 24, _mm256_castsi256_si128(b));
            storeRGB(out + 3 * x + 36, _mm256_extracti128_si256(b, 1));
        }
    }
    // For n = 37 the loop stops at x = 32, leaving m = 5 pixels for blendKernel.
    if (x < n)
    {
        // Fewer than sixteen pixels: the scalar kernel, through the same staging as the chunks of blendRow.
        const int m = n - x;
        // A copy, so that the glow pointers can be moved on by x without touching the caller's
        // row; planes that are null stay null.
        auto rest = row;
        for (int p = 0; p < BlendRow::kGlowPlanes; ++p)
        {
            rest.glowAbove[p] = rest.glowAbove[p] != nullptr ? rest.glowAbove[p] + x : nullptr;
            rest.glowBelow[p] = rest.glowBelow[p] != nullptr ? rest.glowBelow[p] + x : nullptr;
        }
        // Sixteen entries are enough, since m is below sixteen. Covers entries stay null for cores
        // that are absent, and blendKernel reads only the ones its template arguments name.
        u16 coverage[1 + BlendRow::kMaxOverCores][16];
        Covers covers;
        if (row.under != nullptr)
            widen(row.under + x, coverage[0], m), covers.under = coverage[0];
        for (int o = 0; o < Over; ++o)
            widen(row.over[o] + x, coverage[1 + o], m), covers.over[o] = coverage[1 + o];
        Pixel32 pixels[16];
        // A clear bezel of zero pixels gives the same bytes as the vector path's branch for a
        // missing bezel.
        static constexpr Pixel32 clear[16] = {};
        blendKernel<Glow, Under, Over, ARGB>(rest, covers, base + x, bezel != nullptr ? bezel + x : clear, pixels, m);
        if constexpr (ARGB)
            std::memcpy(out + 4 * x, pixels, (size_t) m * 4);
        else
            packRGBScalar(pixels, out + 3 * x, m);
    }
}
 #undef ONDREL_AVX2
} // namespace

void blendRowAvx2(const BlendRow& row, int n)
{
    // One copy per layer arrangement the plot uses, so that no lane pays for a layer the row lacks.
    using Variant = void (*)(const BlendRow&, int);
    // Clamped like the portable path, so that an overCount of 5 selects the two-core copy and the
    // tables are never indexed past their end.
    const int over = juce::jlimit(0, BlendRow::kMaxOverCores, row.overCount);
    // ARGB output carries only the base and bezel: no glow and no cores, as the assertion
    // requires.
    if (row.outARGB)
    {
        jassert (! row.glow && over == 0);
        blendKernelAvx2<false, false, 0, true>(row, n);
        return;
    }
    constexpr Variant plain[] = { blendKernelAvx2<false, false, 0, false>, blendKernelAvx2<false, false, 1, false>,
                                  blendKernelAvx2<false, false, 2, false> };
    constexpr Variant glow[] = { blendKernelAvx2<true, false, 0, false>, blendKernelAvx2<true, false, 1, false>,
                                 blendKernelAvx2<true, false, 2, false> };
    constexpr Variant glowUnder[] = { blendKernelAvx2<true, true, 0, false>, blendKernelAvx2<true, true, 1, false>,
                                      blendKernelAvx2<true, true, 2, false> };
    (! row.glow ? plain[over] : row.under == nullptr ? glow[over] : glowUnder[over])(row, n);
}
} // namespace ui_core::blend_detail
#endif
