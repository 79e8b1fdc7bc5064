// The plot frame's blend of one row in 16-bit fixed point: the stretched glow, the cores' coverage, the static layer
// and the bezel over each other in one pass that writes the finished pixels.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace ui_core
{
// A core layer's colour times its alpha (the colour's own included), as 0.16 factors that turn a coverage byte into
// premultiplied 8.8 values (blue, green, red, alpha).
struct CoreInk
{
    std::uint16_t b = 0, g = 0, r = 0, a = 0;
};

CoreInk makeCoreInk(juce::Colour colour, float alpha) noexcept;

// Everything one row's blend reads, each pointer at the row's first blended pixel. Colour values are premultiplied
// and in 8.8 fixed point (255 is 0xff00).
struct BlendRow
{
    static constexpr int kMaxOverCores = 2;
    static constexpr int kGlowPlanes = 5;

    // The glow stretched along the row from the two glow image rows around it (blue, green, red, alpha, and the
    // alpha of the one glow layer that lies above the under core), mixed with glowWeight (0.16) of the second.
    const std::uint16_t* glowAbove[kGlowPlanes] = {};
    const std::uint16_t* glowBelow[kGlowPlanes] = {};
    std::uint16_t glowWeight = 0;
    bool glow = false;

    // A core under the glow layer above it (the secondary core between the two glows), drawn exactly as if the
    // layers were stacked one by one; topColour is that glow's colour in 8.8 (blue, green, red, alpha 0xff00).
    const std::uint8_t* under = nullptr;
    CoreInk underInk;
    std::uint16_t topColour[4] = {};

    // Cores over everything above, in order.
    const std::uint8_t* over[kMaxOverCores] = {};
    CoreInk overInk[kMaxOverCores];
    int overCount = 0;

    const std::uint8_t* base = nullptr;  // premultiplied ARGB
    const std::uint8_t* bezel = nullptr; // premultiplied ARGB; null where the bezel is clear
    std::uint8_t* out = nullptr;
    bool outARGB = false; // else RGB, three bytes a pixel
};

// Blends n pixels: the layers over each other, over the base, the bezel over the result. Wide uses AVX2 when the
// processor has it; the portable path gives the same bytes (the tests run both).
void blendRow(const BlendRow& row, int n, bool wide = true) noexcept;
} // namespace ui_core
