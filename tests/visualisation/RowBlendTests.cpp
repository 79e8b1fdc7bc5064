// The frame's 16-bit row blend against the "over" operator computed literally in floating point, layer by layer.
#include "visualisation/RowBlend.h"

#include <gtest/gtest.h>

#include <array>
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

// The row blend writes the base and bezel pixel by pixel, so one pixel a case tells it all; the row is long enough
// for the vector loops and their tails, each pixel the same.
TEST(RowBlend, MatchesTheLiteralOverOfEachLayerWithinOneLevel)
{
    constexpr int n = 37;
    for (const auto& c : kCases)
        for (const bool glow : { false, true })
            for (const bool underCore : { false, true })
                for (int overCount = 0; overCount <= 2; ++overCount)
                {
                    if (underCore && ! glow)
                        continue;
                    // The literal stack: glow below, the under core, the glow above, then the over cores.
                    Pixel stack {};
                    const Pixel below = ink(c.glowBelow, c.glowBelowCover), top = ink(c.glowTop, c.glowTopCover);
                    if (glow)
                    {
                        stack = below;
                        if (underCore)
                            stack = over(ink(c.underColour, c.underCover / 255.0 * c.underAlpha * c.underColour.getFloatAlpha()), stack);
                        stack = over(top, stack);
                    }
                    for (int o = 0; o < overCount; ++o)
                        stack = over(ink(c.overColour[o], c.overCover[o] / 255.0 * c.overAlpha[o] * c.overColour[o].getFloatAlpha()), stack);
                    const Pixel want = over(premultiplied(c.bezel), over(stack, premultiplied(c.base)));

                    // The glow planes hold the two glows stacked, and the upper one's own alpha.
                    const Pixel glows = over(top, below);
                    std::vector<std::uint16_t> planes[ui_core::BlendRow::kGlowPlanes];
                    for (int p = 0; p < ui_core::BlendRow::kGlowPlanes; ++p)
                        planes[p].assign(n, (std::uint16_t) std::lround(256.0 * (p < 4 ? glows[(size_t) p] : top[3])));
                    const std::vector<std::uint8_t> underRow(n, c.underCover), overRows[2] = {
                        std::vector<std::uint8_t>(n, c.overCover[0]), std::vector<std::uint8_t>(n, c.overCover[1])
                    };
                    std::vector<std::uint8_t> base, bezel, out((size_t) n * 3, 0);
                    for (int x = 0; x < n; ++x)
                        for (const auto& [image, colour] : { std::pair { &base, c.base }, std::pair { &bezel, c.bezel } })
                        {
                            const auto p = premultiplied(colour);
                            std::uint8_t pixel[4];
                            pixel[juce::PixelARGB::indexB] = byte(p[0]);
                            pixel[juce::PixelARGB::indexG] = byte(p[1]);
                            pixel[juce::PixelARGB::indexR] = byte(p[2]);
                            pixel[juce::PixelARGB::indexA] = byte(p[3]);
                            image->insert(image->end(), pixel, pixel + 4);
                        }

                    ui_core::BlendRow row;
                    row.glow = glow;
                    for (int p = 0; p < ui_core::BlendRow::kGlowPlanes; ++p)
                        row.glowAbove[p] = row.glowBelow[p] = planes[p].data();
                    row.glowWeight = 0x5555;
                    if (underCore)
                    {
                        row.under = underRow.data();
                        row.underInk = ui_core::makeCoreInk(c.underColour, c.underAlpha);
                        row.topColour[0] = (std::uint16_t) (c.glowTop.getBlue() << 8);
                        row.topColour[1] = (std::uint16_t) (c.glowTop.getGreen() << 8);
                        row.topColour[2] = (std::uint16_t) (c.glowTop.getRed() << 8);
                        row.topColour[3] = 0xff00;
                    }
                    row.overCount = overCount;
                    for (int o = 0; o < 2; ++o)
                    {
                        row.over[o] = overRows[o].data();
                        row.overInk[o] = ui_core::makeCoreInk(c.overColour[o], c.overAlpha[o]);
                    }
                    row.base = base.data();
                    row.bezel = bezel.data();
                    row.out = out.data();
                    ui_core::blendRow(row, n);

                    const int index[3] = { juce::PixelRGB::indexB, juce::PixelRGB::indexG, juce::PixelRGB::indexR };
                    for (int x = 0; x < n; ++x)
                        for (int ch = 0; ch < 3; ++ch)
                            ASSERT_NEAR(out[(size_t) (3 * x + index[ch])], want[(size_t) ch], 1.0)
                                << c.name << (glow ? ", glow" : "") << (underCore ? ", under core" : "") << ", "
                                << overCount << " over cores, channel " << ch << " pixel " << x;
                }
}

// The static layer and bezel kept with their alpha (the base of the frame's rounded edge): alpha is blended too.
TEST(RowBlend, BaseWithAlphaKeepsTheBezelOverTheStaticLayer)
{
    const juce::Colour cases[][2] = { { kPanel, kClear }, { kHalfGrey, kClear }, { kClear, kHalfGrey },
                                      { kHalfGrey, kHalfGrey }, { kPanel, kBlack }, { kClear, kClear } };
    for (const auto& c : cases)
    {
        std::vector<std::uint8_t> base, bezel, out(4 * 5, 0);
        for (int x = 0; x < 5; ++x)
            for (const auto& [image, colour] : { std::pair { &base, c[0] }, std::pair { &bezel, c[1] } })
            {
                const auto p = premultiplied(colour);
                std::uint8_t pixel[4];
                pixel[juce::PixelARGB::indexB] = byte(p[0]);
                pixel[juce::PixelARGB::indexG] = byte(p[1]);
                pixel[juce::PixelARGB::indexR] = byte(p[2]);
                pixel[juce::PixelARGB::indexA] = byte(p[3]);
                image->insert(image->end(), pixel, pixel + 4);
            }
        ui_core::BlendRow row;
        row.base = base.data();
        row.bezel = bezel.data();
        row.out = out.data();
        row.outARGB = true;
        ui_core::blendRow(row, 5);
        const auto want = over(premultiplied(c[1]), premultiplied(c[0]));
        const int index[4] = { juce::PixelARGB::indexB, juce::PixelARGB::indexG, juce::PixelARGB::indexR,
                               juce::PixelARGB::indexA };
        for (int x = 0; x < 5; ++x)
            for (int ch = 0; ch < 4; ++ch)
                ASSERT_NEAR(out[(size_t) (4 * x + index[ch])], want[(size_t) ch], 1.0)
                    << c[0].toString() << " under " << c[1].toString() << ", channel " << ch;
    }
}
} // namespace
