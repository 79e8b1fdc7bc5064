// The look of the layered logo: one tint per layer, a second set under the mouse, and the logo box.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <tuple>

namespace ui_core
{
struct MultiLayerLogoButtonStyle
{
    static constexpr int kLayers = 6;

    std::array<juce::Colour, kLayers> layerColours {};
    std::array<juce::Colour, kLayers> hoverLayerColours {};
    int logoSize = 30;
    int inset = 3;
    float cornerRadius = 8.0f;
    juce::Colour hoverBackground { juce::Colours::transparentBlack };
    float hoverBackgroundAlpha = 0.0f;

    auto fields() const
    {
        return std::tie(layerColours, hoverLayerColours, logoSize, inset, cornerRadius, hoverBackground,
                        hoverBackgroundAlpha);
    }
    bool operator==(const MultiLayerLogoButtonStyle& other) const { return fields() == other.fields(); }
    bool operator!=(const MultiLayerLogoButtonStyle& other) const { return ! (*this == other); }
};

struct MultiLayerLogoButtonRoles
{
    // The maker's portrait: light strokes on dark cut-outs, warming to the accent under the mouse.
    static MultiLayerLogoButtonStyle KorvathPortrait(int size, int inset);
};
} // namespace ui_core
