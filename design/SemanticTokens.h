// Semantic token tables: the 71 interface colours picked from the scales, and the fixed opacity, shape, spacing,
// thickness and dimension tables. Each function returns a cached record; read it right away, do not keep the
// reference across a theme change.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace DesignTokens::Semantic
{
using ColourTable = std::array<juce::Colour, 71>;
using OpacityTable = std::array<float, 32>;
using ShapeTable = std::array<float, 8>;
using SpaceTable = std::array<int, 9>;
using ThicknessTable = std::array<float, 5>;

// Entries 0..5 are whole pixels, entries 6..8 fractional: entry i < 6 is sizes[i], entry i >= 6 is ratios[i - 6].
struct DimensionTable
{
    std::array<int, 6> sizes {};
    std::array<float, 3> ratios {};

    float entry(int index) const noexcept;
};

const ColourTable& color();
const OpacityTable& opacity();
const ShapeTable& shape();
const SpaceTable& space();
const ThicknessTable& thickness();
const DimensionTable& dimension();
} // namespace DesignTokens::Semantic
