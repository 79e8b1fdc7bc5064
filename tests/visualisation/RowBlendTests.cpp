// The frame's 16-bit row blend against the "over" operator computed literally in floating point, layer by layer.
#include "visualisation/RowBlend.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cmath>
#include <vector>

namespace
{
// Premultiplied ARGB as floats 0..255, in the order b, g, r, a.
using Pixel = std::array<double, 4>;

Pixel over(const Pixel& src, const Pixel& dst)
{
    Pixel out;
    for (int c = 0; c < 4; ++c)
        out[(size_t) c] = src[(size_t) c] + dst[(size_t) c] * (1.0 - src[3] / 255.0);
    return out;
}

// A layer of colour k drawn with coverage times alpha.
Pixel ink(juce::Colour k, double coverage)
{
    return { k.getBlue() * coverage, k.getGreen() * coverage, k.getRed() * coverage, 255.0 * coverage };
}

// As the 8-bit premultiplied pixels of the static layer and bezel hold it.
Pixel premultiplied(juce::Colour c)
{
    const auto p = c.getPixelARGB();
    return { (double) p.getBlue(), (double) p.getGreen(), (double) p.getRed(), (double) p.getAlpha() };
}

struct BlendCase
{
    const char* name;
    juce::Colour base, bezel;   // straight colours, premultiplied for the blend
    juce::Colour glowBelow;     // drawn with glowBelowCover
    double glowBelowCover;
    juce::Colour glowTop;       // the glow layer above the under core, drawn with glowTopCover
    double glowTopCover;
    juce::Colour underColour, overColour[2];
    float underAlpha, overAlpha[2];
    std::uint8_t underCover, overCover[2];
};

const juce::Colour kOrange(0xffe8803a), kTeal(0xff2fb8a8), kWhite(0xffffffff), kBlack(0xff000000);
const juce::Colour kClear(0x00000000), kHalfGrey(0x80808080), kPanel(0xff141414);

const BlendCase kCases[] = {
    // name, base, bezel, glow below, cover, glow top, cover, under core, over cores, alphas, covers
    { "nothing over an opaque base", kPanel, kClear, kOrange, 0.0, kTeal, 0.0, kOrange, { kTeal, kWhite },
      1.0f, { 1.0f, 1.0f }, 0, { 0, 0 } },
    { "an opaque core", kPanel, kClear, kOrange, 0.0, kTeal, 0.0, kOrange, { kTeal, kWhite },
      1.0f, { 1.0f, 1.0f }, 0, { 255, 0 } },
    { "saturated white over black", kBlack, kClear, kWhite, 1.0, kWhite, 1.0, kWhite, { kWhite, kWhite },
      1.0f, { 1.0f, 1.0f }, 255, { 255, 255 } },
    { "an opaque core over a translucent one", kPanel, kClear, kOrange, 0.0, kTeal, 0.0, kOrange, { kTeal, kWhite },
      1.0f, { 0.7f, 1.0f }, 0, { 255, 255 } },
    { "half covered cores at partial alpha", kPanel, kClear, kOrange, 0.0, kTeal, 0.0, kOrange, { kTeal, kOrange },
      1.0f, { 0.7f, 0.5f }, 0, { 128, 200 } },
    { "glows alone", kPanel, kClear, kOrange, 0.35, kTeal, 0.2, kOrange, { kTeal, kWhite },
      1.0f, { 1.0f, 1.0f }, 0, { 0, 0 } },
    { "a core between two glows", kPanel, kClear, kTeal, 0.3, kOrange, 0.45, kTeal, { kOrange, kWhite },
      0.7f, { 1.0f, 1.0f }, 190, { 0, 0 } },
    { "every layer at once", kPanel, kClear, kTeal, 0.5, kOrange, 0.25, kTeal, { kOrange, kWhite },
      0.7f, { 1.0f, 0.5f }, 255, { 77, 255 } },
    { "under an opaque bezel", kPanel, kBlack, kTeal, 0.5, kOrange, 0.25, kTeal, { kOrange, kWhite },
      0.7f, { 1.0f, 1.0f }, 255, { 77, 255 } },
    { "under a half transparent bezel", kPanel, kHalfGrey, kTeal, 0.5, kOrange, 0.25, kTeal, { kOrange, kWhite },
      0.7f, { 1.0f, 1.0f }, 100, { 77, 30 } },
    { "over a transparent base", kClear, kClear, kWhite, 0.0, kWhite, 0.0, kWhite, { kOrange, kWhite },
      1.0f, { 0.6f, 1.0f }, 0, { 255, 0 } },
    { "a translucent core colour", kPanel, kClear, kTeal, 0.3, kOrange, 0.45, kOrange.withAlpha(0.5f),
      { kTeal.withAlpha(0.8f), kWhite }, 0.7f, { 0.6f, 1.0f }, 230, { 255, 0 } },
    { "over a half transparent base", kHalfGrey, kClear, kTeal, 0.6, kOrange, 0.0, kTeal, { kOrange, kWhite },
      1.0f, { 1.0f, 1.0f }, 0, { 0, 0 } },
};

std::uint8_t byte(double v) { return (std::uint8_t) std::lround(v); }

constexpr std::uint8_t kGuard = 0xab;
constexpr int kGuardBytes = 16;

// A row of n equal premultiplied ARGB pixels.
std::vector<std::uint8_t> pixelRow(juce::Colour colour, int n)
{
    const auto p = premultiplied(colour);
    std::uint8_t pixel[4];
    pixel[juce::PixelARGB::indexB] = byte(p[0]);
    pixel[juce::PixelARGB::indexG] = byte(p[1]);
    pixel[juce::PixelARGB::indexR] = byte(p[2]);
    pixel[juce::PixelARGB::indexA] = byte(p[3]);
    std::vector<std::uint8_t> row;
    for (int x = 0; x < n; ++x)
        row.insert(row.end(), pixel, pixel + 4);
    return row;
}

struct Arrangement
{
    bool glow, underCore;
    int overCount;
};

// The literal stack: the glow below, the under core, the glow above, the over cores; over the base, the bezel over
// all.
Pixel literalBlend(const BlendCase& c, Arrangement a)
{
    Pixel stack {};
    if (a.glow)
    {
        stack = ink(c.glowBelow, c.glowBelowCover);
        if (a.underCore)
            stack = over(ink(c.underColour, c.underCover / 255.0 * c.underAlpha * c.underColour.getFloatAlpha()),
                         stack);
        stack = over(ink(c.glowTop, c.glowTopCover), stack);
    }
    for (int o = 0; o < a.overCount; ++o)
        stack = over(ink(c.overColour[o], c.overCover[o] / 255.0 * c.overAlpha[o] * c.overColour[o].getFloatAlpha()),
                     stack);
    return over(premultiplied(c.bezel), over(stack, premultiplied(c.base)));
}

// The row blend of n equal pixels, followed in the output by guard bytes it must leave alone.
std::vector<std::uint8_t> rowBlend(const BlendCase& c, Arrangement a, int n, bool wide, bool noBezel = false)
{
    // The glow planes hold the two glows stacked, and the upper one's own alpha.
    const Pixel below = ink(c.glowBelow, c.glowBelowCover), top = ink(c.glowTop, c.glowTopCover);
    const Pixel glows = over(top, below);
    std::vector<std::uint16_t> planes[ui_core::BlendRow::kGlowPlanes];
    for (int p = 0; p < ui_core::BlendRow::kGlowPlanes; ++p)
        planes[p].assign((size_t) n, (std::uint16_t) std::lround(256.0 * (p < 4 ? glows[(size_t) p] : top[3])));
    const std::vector<std::uint8_t> underRow((size_t) n, c.underCover);
    const std::vector<std::uint8_t> overRows[2] = { std::vector<std::uint8_t>((size_t) n, c.overCover[0]),
                                                    std::vector<std::uint8_t>((size_t) n, c.overCover[1]) };
    const auto base = pixelRow(c.base, n), bezel = pixelRow(c.bezel, n);
    std::vector<std::uint8_t> out((size_t) (3 * n + kGuardBytes), kGuard);

    ui_core::BlendRow row;
    row.glow = a.glow;
    for (int p = 0; p < ui_core::BlendRow::kGlowPlanes; ++p)
        row.glowAbove[p] = row.glowBelow[p] = planes[p].data();
    row.glowWeight = 0x5555;
    if (a.underCore)
    {
        row.under = underRow.data();
        row.underInk = ui_core::makeCoreInk(c.underColour, c.underAlpha);
        row.topColour[0] = (std::uint16_t) (c.glowTop.getBlue() << 8);
        row.topColour[1] = (std::uint16_t) (c.glowTop.getGreen() << 8);
        row.topColour[2] = (std::uint16_t) (c.glowTop.getRed() << 8);
        row.topColour[3] = 0xff00;
    }
    row.overCount = a.overCount;
    for (int o = 0; o < 2; ++o)
    {
        row.over[o] = overRows[o].data();
        row.overInk[o] = ui_core::makeCoreInk(c.overColour[o], c.overAlpha[o]);
    }
    row.base = base.data();
    row.bezel = noBezel ? nullptr : bezel.data();
    row.out = out.data();
    ui_core::blendRow(row, n, wide);
    return out;
}

// Every pixel of the row is the same, so that each lane of the vector loops and of their tails is checked; 32
// pixels end on a whole vector step, 37 leave a tail.
TEST(RowBlend, MatchesTheLiteralOverOfEachLayerWithinOneLevel)
{
    const Arrangement arrangements[] = { { false, false, 0 }, { false, false, 1 }, { false, false, 2 },
                                         { true, false, 0 },  { true, false, 1 },  { true, false, 2 },
                                         { true, true, 0 },   { true, true, 1 },   { true, true, 2 } };
    const int index[3] = { juce::PixelRGB::indexB, juce::PixelRGB::indexG, juce::PixelRGB::indexR };
    for (const auto& c : kCases)
        for (const auto& a : arrangements)
            for (const int n : { 32, 37 })
            {
                const auto want = literalBlend(c, a);
                const auto wide = rowBlend(c, a, n, true), portable = rowBlend(c, a, n, false);
                const auto where = juce::String(c.name) + (a.glow ? ", glow" : "") + (a.underCore ? ", under core" : "")
                                   + ", " + juce::String(a.overCount) + " over cores, " + juce::String(n) + " pixels";
                ASSERT_TRUE(wide == portable) << where << ": the AVX2 and portable blends differ";
                for (int x = 0; x < n; ++x)
                    for (int ch = 0; ch < 3; ++ch)
                        ASSERT_NEAR(wide[(size_t) (3 * x + index[ch])], want[(size_t) ch], 1.0)
                            << where << ", channel " << ch << " pixel " << x;
                for (int k = 0; k < kGuardBytes; ++k)
                    ASSERT_EQ(wide[(size_t) (3 * n + k)], kGuard) << where << ": written past the row";
                // No bezel at all is the same as a clear one.
                if (c.bezel.getARGB() == 0)
                {
                    ASSERT_TRUE(rowBlend(c, a, n, true, true) == wide) << where << ", no bezel";
                    ASSERT_TRUE(rowBlend(c, a, n, false, true) == wide) << where << ", no bezel, portable";
                }
            }
}

// The static layer and bezel kept with their alpha (the base of the frame's rounded edge): alpha is blended too.
TEST(RowBlend, BaseWithAlphaKeepsTheBezelOverTheStaticLayer)
{
    const juce::Colour cases[][2] = { { kPanel, kClear }, { kHalfGrey, kClear }, { kClear, kHalfGrey },
                                      { kHalfGrey, kHalfGrey }, { kPanel, kBlack }, { kClear, kClear } };
    const int index[4] = { juce::PixelARGB::indexB, juce::PixelARGB::indexG, juce::PixelARGB::indexR,
                           juce::PixelARGB::indexA };
    constexpr int n = 21;
    for (const auto& c : cases)
        for (const bool wide : { true, false })
        {
            const auto base = pixelRow(c[0], n), bezel = pixelRow(c[1], n);
            std::vector<std::uint8_t> out(4 * n, 0);
            ui_core::BlendRow row;
            row.base = base.data();
            row.bezel = bezel.data();
            row.out = out.data();
            row.outARGB = true;
            ui_core::blendRow(row, n, wide);
            const auto want = over(premultiplied(c[1]), premultiplied(c[0]));
            for (int x = 0; x < n; ++x)
                for (int ch = 0; ch < 4; ++ch)
                    ASSERT_NEAR(out[(size_t) (4 * x + index[ch])], want[(size_t) ch], 1.0)
                        << c[0].toString() << " under " << c[1].toString() << ", channel " << ch << " pixel " << x
                        << (wide ? "" : ", portable");
        }
}
} // namespace
