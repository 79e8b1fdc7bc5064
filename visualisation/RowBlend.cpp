#include "visualisation/RowBlend.h"
#include "visualisation/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
 #include <immintrin.h>
 #define ONDREL_BLEND_AVX2 1
#else
 #define ONDREL_BLEND_AVX2 0
#endif

namespace ui_core
{
namespace
{
using u16 = std::uint16_t;
using u8 = std::uint8_t;

// The high half of a 16 x 16-bit product: one instruction a lane. It truncates, so "over" (dst - dst * a) comes out
// at most a 256th of a level high and a coloured source at most that low.
inline u16 mulhi(u16 a, u16 b) { return (u16) (((std::uint32_t) a * b) >> 16); }

// An 8.8 alpha as a 0.16 factor (x * 65535 / 65280, one unit low at most). The truncating steps can leave an
// opaque alpha a few units above 0xff00, which must not wrap round to transparent.
inline u16 factor(u16 alpha)
{
    alpha = std::min(alpha, (u16) 0xff00);
    return (u16) (alpha + (alpha >> 8));
}

// Rounds the last few 256ths of a level up at the final truncation: the truncating steps above can leave an exact
// level (an opaque core, say) just below itself, which truncation would then lose whole.
constexpr u16 kFinalRound = 3;

// Pixels of the static layer, bezel and frame read and written whole, so that the loops vectorise on 32-bit lanes.
using Pixel32 = std::uint32_t __attribute__((may_alias));

// A channel of an ARGB pixel in 8.8.
template <int Index>
inline u16 channel(std::uint32_t pixel) { return (u16) (((pixel >> (8 * Index)) & 0xff) << 8); }

// The cores' coverage in 8.8: widened before the blend, so that its loop has no byte lanes and vectorises with
// 16-bit lanes (with byte lanes the compiler doubles every register and spills).
struct Covers
{
    const u16* under = nullptr;
    const u16* over[BlendRow::kMaxOverCores] = {};
};

ONDREL_VECTOR_CLONES
void widen(const u8* __restrict in, u16* __restrict out, int n)
{
    for (int x = 0; x < n; ++x)
        out[x] = (u16) (in[x] << 8);
}

template <bool Glow, bool Under, int Over, bool ARGB>
inline __attribute__((always_inline)) void blendKernel(const BlendRow& row, const Covers& covers,
                                                       const Pixel32* __restrict base,
                                                       const Pixel32* __restrict bezel, Pixel32* __restrict out,
                                                       int n)
{
    const u16* __restrict a0 = row.glowAbove[0];
    const u16* __restrict a1 = row.glowAbove[1];
    const u16* __restrict a2 = row.glowAbove[2];
    const u16* __restrict a3 = row.glowAbove[3];
    const u16* __restrict a4 = row.glowAbove[4];
    const u16* __restrict b0 = row.glowBelow[0];
    const u16* __restrict b1 = row.glowBelow[1];
    const u16* __restrict b2 = row.glowBelow[2];
    const u16* __restrict b3 = row.glowBelow[3];
    const u16* __restrict b4 = row.glowBelow[4];
    const u16 w = row.glowWeight;
    const u16* __restrict under = covers.under;
    const CoreInk ui = row.underInk;
    const u16 tb = row.topColour[0], tg = row.topColour[1], tr = row.topColour[2], ta = row.topColour[3];
    const u16* __restrict over0 = covers.over[0];
    const u16* __restrict over1 = covers.over[1];
    const CoreInk o0 = row.overInk[0], o1 = row.overInk[1];

    for (int x = 0; x < n; ++x)
    {
        u16 sb = 0, sg = 0, sr = 0, sa = 0;
        if constexpr (Glow)
        {
            auto mix = [w](u16 p, u16 q) { return (u16) (p - mulhi(p, w) + mulhi(q, w)); };
            sb = mix(a0[x], b0[x]);
            sg = mix(a1[x], b1[x]);
            sr = mix(a2[x], b2[x]);
            sa = mix(a3[x], b3[x]);
            if constexpr (Under)
            {
                // With T the glow above it, C the core and G the glows composed together, T over C over the glow
                // below is (1 - aC) G + aC T + (1 - aT) C, that is G - aC (G - T) + (1 - aT) C; G >= T in every
                // channel, since G is T over something.
                const u16 top = factor(mix(a4[x], b4[x]));
                const u16 c = under[x];
                const u16 cb = mulhi(c, ui.b), cg = mulhi(c, ui.g), cr = mulhi(c, ui.r), ca = mulhi(c, ui.a);
                const u16 f = factor(ca);
                auto put = [top, f](u16 g, u16 k, u16 core)
                {
                    const u16 t = mulhi(top, k);
                    const u16 d = (u16) (g - std::min(g, t));
                    return (u16) (g - mulhi(d, f) + core - mulhi(core, top));
                };
                sb = put(sb, tb, cb);
                sg = put(sg, tg, cg);
                sr = put(sr, tr, cr);
                sa = put(sa, ta, ca);
            }
        }
        auto overCore = [&](u16 c, const CoreInk& ink)
        {
            const u16 ca = mulhi(c, ink.a), f = factor(ca);
            sb = (u16) (mulhi(c, ink.b) + sb - mulhi(sb, f));
            sg = (u16) (mulhi(c, ink.g) + sg - mulhi(sg, f));
            sr = (u16) (mulhi(c, ink.r) + sr - mulhi(sr, f));
            sa = (u16) (ca + sa - mulhi(sa, f));
        };
        if constexpr (Over >= 1)
            overCore(over0[x], o0);
        if constexpr (Over >= 2)
            overCore(over1[x], o1);

        // The stack over the static layer, then the bezel over that.
        const std::uint32_t p = base[x], z = bezel[x];
        const u16 stackAlpha = factor(sa);
        const u16 bb = channel<juce::PixelARGB::indexB>(p), bg = channel<juce::PixelARGB::indexG>(p),
                  br = channel<juce::PixelARGB::indexR>(p);
        sb = (u16) (sb + bb - mulhi(bb, stackAlpha));
        sg = (u16) (sg + bg - mulhi(bg, stackAlpha));
        sr = (u16) (sr + br - mulhi(br, stackAlpha));
        const u16 bezelAlpha = channel<juce::PixelARGB::indexA>(z);
        const u16 bezelFactor = factor(bezelAlpha);
        sb = (u16) (channel<juce::PixelARGB::indexB>(z) + sb - mulhi(sb, bezelFactor) + kFinalRound);
        sg = (u16) (channel<juce::PixelARGB::indexG>(z) + sg - mulhi(sg, bezelFactor) + kFinalRound);
        sr = (u16) (channel<juce::PixelARGB::indexR>(z) + sr - mulhi(sr, bezelFactor) + kFinalRound);
        std::uint32_t a = 0xff;
        if constexpr (ARGB)
        {
            const u16 ba = channel<juce::PixelARGB::indexA>(p);
            sa = (u16) (sa + ba - mulhi(ba, stackAlpha));
            sa = (u16) (bezelAlpha + sa - mulhi(sa, bezelFactor) + kFinalRound);
            a = (std::uint32_t) (sa >> 8);
        }
        out[x] = ((std::uint32_t) (sb >> 8) << (8 * juce::PixelARGB::indexB))
                 | ((std::uint32_t) (sg >> 8) << (8 * juce::PixelARGB::indexG))
                 | ((std::uint32_t) (sr >> 8) << (8 * juce::PixelARGB::indexR))
                 | (a << (8 * juce::PixelARGB::indexA));
    }
}

#if ONDREL_BLEND_AVX2
// The same arithmetic as blendKernel, sixteen pixels a step in AVX2 registers (bit for bit the same results): the
// compiler's own vectorisation of the kernel spills heavily once the under core's terms are in, and cannot be
// told to keep 16-bit lanes. The last pixels of a row go through blendKernel.
static_assert(juce::PixelARGB::indexB == 0 && juce::PixelARGB::indexG == 1 && juce::PixelARGB::indexR == 2
                  && juce::PixelARGB::indexA == 3,
              "the AVX2 blend assumes the little-endian pixel layout");

 #define ONDREL_AVX2 __attribute__((target("avx2"), always_inline)) inline

using V = __m256i;

ONDREL_AVX2 V splat(u16 v) { return _mm256_set1_epi16((short) v); }
ONDREL_AVX2 V load(const u16* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
ONDREL_AVX2 V hi(V a, V b) { return _mm256_mulhi_epu16(a, b); }

ONDREL_AVX2 V factorV(V alpha)
{
    alpha = _mm256_min_epu16(alpha, splat(0xff00));
    return _mm256_add_epi16(alpha, _mm256_srli_epi16(alpha, 8));
}

// One channel of sixteen ARGB pixels (two registers) in 8.8, in pixel order.
template <int Index>
ONDREL_AVX2 V channelV(V p0, V p1)
{
    const V mask = _mm256_set1_epi32(0xff00);
    V a, b;
    if constexpr (Index == 0)
        a = _mm256_slli_epi32(p0, 8), b = _mm256_slli_epi32(p1, 8);
    else
        a = _mm256_srli_epi32(p0, 8 * Index - 8), b = _mm256_srli_epi32(p1, 8 * Index - 8);
    // The pack interleaves the two registers' 128-bit halves; the permute puts the pixels back in order.
    return _mm256_permute4x64_epi64(_mm256_packus_epi32(_mm256_and_si256(a, mask), _mm256_and_si256(b, mask)), 0xd8);
}

ONDREL_AVX2 V mixV(V p, V q, V w) { return _mm256_add_epi16(_mm256_sub_epi16(p, hi(p, w)), hi(q, w)); }
ONDREL_AVX2 V overV(V s, V src, V f) { return _mm256_add_epi16(src, _mm256_sub_epi16(s, hi(s, f))); }
ONDREL_AVX2 V underV(V g, V k, V core, V top, V f)
{
    const V d = _mm256_subs_epu16(g, hi(top, k));
    return _mm256_add_epi16(_mm256_sub_epi16(g, hi(d, f)), _mm256_sub_epi16(core, hi(core, top)));
}
ONDREL_AVX2 V overBaseV(V s, V b, V stackAlpha) { return _mm256_sub_epi16(_mm256_add_epi16(s, b), hi(b, stackAlpha)); }
ONDREL_AVX2 V bezelOverV(V s, V z, V bezelFactor, V round)
{
    return _mm256_add_epi16(_mm256_sub_epi16(_mm256_add_epi16(z, s), hi(s, bezelFactor)), round);
}

// Sixteen coverage bytes in 8.8.
ONDREL_AVX2 V coverV(const u8* p)
{
    return _mm256_slli_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))), 8);
}

// Four pixels of a 128-bit lane, compacted to three bytes each, stored without touching the bytes after them.
ONDREL_AVX2 void storeRGB(u8* out, __m128i v)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), v);
    const int last = _mm_cvtsi128_si32(_mm_srli_si128(v, 8));
    std::memcpy(out + 8, &last, 4);
}

void packRGBScalar(const Pixel32* in, u8* out, int n);

template <bool Glow, bool Under, int Over, bool ARGB>
__attribute__((target("avx2"))) void blendKernelAvx2(const BlendRow& row, int n)
{
    static_assert(juce::PixelRGB::indexB == 0 && juce::PixelRGB::indexG == 1 && juce::PixelRGB::indexR == 2);
    const auto* base = reinterpret_cast<const Pixel32*>(row.base);
    const auto* bezel = reinterpret_cast<const Pixel32*>(row.bezel);
    u8* out = row.out;
    const V compact = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, //
                                       0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const V w = splat(row.glowWeight), round = splat(kFinalRound), zero = _mm256_setzero_si256();
    const V ub = splat(row.underInk.b), ug = splat(row.underInk.g), ur = splat(row.underInk.r),
            ua = splat(row.underInk.a);
    const V tb = splat(row.topColour[0]), tg = splat(row.topColour[1]), tr = splat(row.topColour[2]),
            ta = splat(row.topColour[3]);
    const V ob[2] = { splat(row.overInk[0].b), splat(row.overInk[1].b) };
    const V og[2] = { splat(row.overInk[0].g), splat(row.overInk[1].g) };
    const V orr[2] = { splat(row.overInk[0].r), splat(row.overInk[1].r) };
    const V oa[2] = { splat(row.overInk[0].a), splat(row.overInk[1].a) };

    int x = 0;
    for (; x + 16 <= n; x += 16)
    {
        V sb = zero, sg = zero, sr = zero, sa = zero;
        if constexpr (Glow)
        {
            sb = mixV(load(row.glowAbove[0] + x), load(row.glowBelow[0] + x), w);
            sg = mixV(load(row.glowAbove[1] + x), load(row.glowBelow[1] + x), w);
            sr = mixV(load(row.glowAbove[2] + x), load(row.glowBelow[2] + x), w);
            sa = mixV(load(row.glowAbove[3] + x), load(row.glowBelow[3] + x), w);
            if constexpr (Under)
            {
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

        const V p0 = _mm256_loadu_si256(reinterpret_cast<const V*>(base + x));
        const V p1 = _mm256_loadu_si256(reinterpret_cast<const V*>(base + x + 8));
        const V z0 = _mm256_loadu_si256(reinterpret_cast<const V*>(bezel + x));
        const V z1 = _mm256_loadu_si256(reinterpret_cast<const V*>(bezel + x + 8));
        const V stackAlpha = factorV(sa);
        sb = overBaseV(sb, channelV<0>(p0, p1), stackAlpha);
        sg = overBaseV(sg, channelV<1>(p0, p1), stackAlpha);
        sr = overBaseV(sr, channelV<2>(p0, p1), stackAlpha);
        const V bezelAlpha = channelV<3>(z0, z1), bezelFactor = factorV(bezelAlpha);
        sb = bezelOverV(sb, channelV<0>(z0, z1), bezelFactor, round);
        sg = bezelOverV(sg, channelV<1>(z0, z1), bezelFactor, round);
        sr = bezelOverV(sr, channelV<2>(z0, z1), bezelFactor, round);
        V alphaBits = splat(0xff00);
        if constexpr (ARGB)
        {
            sa = bezelOverV(overBaseV(sa, channelV<3>(p0, p1), stackAlpha), bezelAlpha, bezelFactor, round);
            alphaBits = _mm256_and_si256(sa, splat(0xff00));
        }
        // Words of blue and green, and of red and alpha, interleaved into pixels.
        const V bg = _mm256_or_si256(_mm256_srli_epi16(sb, 8), _mm256_and_si256(sg, splat(0xff00)));
        const V ra = _mm256_or_si256(_mm256_srli_epi16(sr, 8), alphaBits);
        const V lo = _mm256_unpacklo_epi16(bg, ra), hiPixels = _mm256_unpackhi_epi16(bg, ra);
        const V first = _mm256_permute2x128_si256(lo, hiPixels, 0x20);
        const V second = _mm256_permute2x128_si256(lo, hiPixels, 0x31);
        if constexpr (ARGB)
        {
            _mm256_storeu_si256(reinterpret_cast<V*>(out + 4 * x), first);
            _mm256_storeu_si256(reinterpret_cast<V*>(out + 4 * x + 32), second);
        }
        else
        {
            const V a = _mm256_shuffle_epi8(first, compact), b = _mm256_shuffle_epi8(second, compact);
            storeRGB(out + 3 * x, _mm256_castsi256_si128(a));
            storeRGB(out + 3 * x + 12, _mm256_extracti128_si256(a, 1));
            storeRGB(out + 3 * x + 24, _mm256_castsi256_si128(b));
            storeRGB(out + 3 * x + 36, _mm256_extracti128_si256(b, 1));
        }
    }
    if (x < n)
    {
        // Fewer than sixteen pixels: the scalar kernel, through the same staging as the chunks of blendRow.
        const int m = n - x;
        auto rest = row;
        for (int p = 0; p < BlendRow::kGlowPlanes; ++p)
        {
            rest.glowAbove[p] = rest.glowAbove[p] != nullptr ? rest.glowAbove[p] + x : nullptr;
            rest.glowBelow[p] = rest.glowBelow[p] != nullptr ? rest.glowBelow[p] + x : nullptr;
        }
        u16 coverage[1 + BlendRow::kMaxOverCores][16];
        Covers covers;
        if (row.under != nullptr)
            widen(row.under + x, coverage[0], m), covers.under = coverage[0];
        for (int o = 0; o < Over; ++o)
            widen(row.over[o] + x, coverage[1 + o], m), covers.over[o] = coverage[1 + o];
        Pixel32 pixels[16];
        blendKernel<Glow, Under, Over, ARGB>(rest, covers, base + x, bezel + x, pixels, m);
        if constexpr (ARGB)
            std::memcpy(out + 4 * x, pixels, (size_t) m * 4);
        else
            packRGBScalar(pixels, out + 3 * x, m);
    }
}
 #undef ONDREL_AVX2
#endif

// One copy per layer arrangement the plot uses, so that no lane pays for a layer the row lacks.
#if ONDREL_BLEND_AVX2
 #define ONDREL_BLEND_VARIANT(name, glow, under, over, argb)                                                 \
     void name(const BlendRow& row, const Covers& covers, const Pixel32* base, const Pixel32* bezel,          \
               Pixel32* out, int n)                                                                          \
     {                                                                                                       \
         blendKernel<glow, under, over, argb>(row, covers, base, bezel, out, n);                             \
     }                                                                                                       \
     void name##Avx2(const BlendRow& row, int n) { blendKernelAvx2<glow, under, over, argb>(row, n); }
#else
 #define ONDREL_BLEND_VARIANT(name, glow, under, over, argb)                                                 \
     void name(const BlendRow& row, const Covers& covers, const Pixel32* base, const Pixel32* bezel,          \
               Pixel32* out, int n)                                                                          \
     {                                                                                                       \
         blendKernel<glow, under, over, argb>(row, covers, base, bezel, out, n);                             \
     }
#endif

ONDREL_BLEND_VARIANT(blendBaseARGB, false, false, 0, true)
ONDREL_BLEND_VARIANT(blendBase, false, false, 0, false)
ONDREL_BLEND_VARIANT(blendCore, false, false, 1, false)
ONDREL_BLEND_VARIANT(blendCores, false, false, 2, false)
ONDREL_BLEND_VARIANT(blendGlow, true, false, 0, false)
ONDREL_BLEND_VARIANT(blendGlowCore, true, false, 1, false)
ONDREL_BLEND_VARIANT(blendGlowCores, true, false, 2, false)
ONDREL_BLEND_VARIANT(blendGlowUnder, true, true, 0, false)
ONDREL_BLEND_VARIANT(blendGlowUnderCore, true, true, 1, false)
ONDREL_BLEND_VARIANT(blendGlowUnderCores, true, true, 2, false)
#undef ONDREL_BLEND_VARIANT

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
#if ONDREL_BLEND_AVX2
    // Whole rows at a time, straight into the frame.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && wide)
    {
        using Wide = void (*)(const BlendRow&, int);
        if (row.outARGB)
        {
            jassert (! row.glow && over == 0);
            blendBaseARGBAvx2(row, n);
            return;
        }
        const Wide plain[] = { blendBaseAvx2, blendCoreAvx2, blendCoresAvx2 };
        const Wide glow[] = { blendGlowAvx2, blendGlowCoreAvx2, blendGlowCoresAvx2 };
        const Wide glowUnder[] = { blendGlowUnderAvx2, blendGlowUnderCoreAvx2, blendGlowUnderCoresAvx2 };
        (! row.glow ? plain[over] : row.under == nullptr ? glow[over] : glowUnder[over])(row, n);
        return;
    }
#endif
    if (row.outARGB)
    {
        // Only the base (the static layer and bezel kept with their alpha) is written with alpha.
        jassert (! row.glow && over == 0);
        blendBaseARGB(row, {}, base, bezel, reinterpret_cast<Pixel32*>(row.out), n);
        return;
    }
    using Variant = void (*)(const BlendRow&, const Covers&, const Pixel32*, const Pixel32*, Pixel32*, int);
    const Variant plain[] = { blendBase, blendCore, blendCores };
    const Variant glow[] = { blendGlow, blendGlowCore, blendGlowCores };
    const Variant glowUnder[] = { blendGlowUnder, blendGlowUnderCore, blendGlowUnderCores };
    const auto variant = ! row.glow ? plain[over] : row.under == nullptr ? glow[over] : glowUnder[over];

    // Blended a chunk at a time into whole pixels on the stack (cache resident), then packed to three bytes.
    constexpr int kChunk = 512;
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
        variant(part, covers, base + done, bezel + done, chunk, m);
        packRGBScalar(chunk, row.out + 3 * done, m);
        for (auto& p : part.glowAbove)
            p = p != nullptr ? p + m : p;
        for (auto& p : part.glowBelow)
            p = p != nullptr ? p + m : p;
    }
}
} // namespace ui_core
