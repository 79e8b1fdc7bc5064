// The row blend's fixed-point arithmetic, shared by its portable and AVX2 paths (RowBlend.cpp, RowBlendAvx2.cpp):
// not for use elsewhere.
#pragma once

#include "visualisation/RowBlend.h"

#include <algorithm>
#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
 #define ONDREL_BLEND_AVX2 1
#else
 #define ONDREL_BLEND_AVX2 0
#endif

namespace ui_core::blend_detail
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
inline constexpr u16 kFinalRound = 3;

// Pixels of the static layer, bezel and frame read and written whole, so that the loops vectorise on 32-bit lanes.
using Pixel32 = std::uint32_t __attribute__((may_alias));

// A channel of an ARGB pixel in 8.8.
template <int Index>
inline u16 channel(std::uint32_t pixel) { return (u16) (((pixel >> (8 * Index)) & 0xff) << 8); }

// The cores' coverage in 8.8, widened before the portable blend: with byte lanes in its loop the compiler doubles
// every register and spills.
struct Covers
{
    const u16* under = nullptr;
    const u16* over[BlendRow::kMaxOverCores] = {};
};

// Coverage bytes to 8.8, and whole pixels to three-byte ones.
void widen(const u8* in, u16* out, int n);
void packRGBScalar(const Pixel32* in, u8* out, int n);

// The blend of n pixels into whole pixels (alpha 255 unless ARGB): the glow rows mixed, the under core, the over
// cores, the base under and the bezel over the result.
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
// The blend of a whole row (any length) with AVX2; the processor must have it.
void blendRowAvx2(const BlendRow& row, int n);
#endif
} // namespace ui_core::blend_detail
