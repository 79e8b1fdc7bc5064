/*
 * Builds the portrait logo style from the theme overrides. Three neutral colours share the primary
 * hue and a scaled saturation, at fixed brightness. The hover set swaps the light tint for a
 * lighter one and takes two layers from the palette.
 */
#include "widgets/MultiLayerLogoButtonStyle.h"

#include "design/DesignTokens.h"

#include <algorithm>

namespace ui_core
{
MultiLayerLogoButtonStyle MultiLayerLogoButtonRoles::KorvathPortrait(int size, int inset)
{
    const auto& o = ThemeOverrides::instance();
    // Plain neutral steps 8, 9 and 0 without contrast adjustment: the logo keeps its look in every contrast mode.
    const float saturation = std::clamp(0.027f * o.primarySaturationScale, 0.0f, 1.0f);
    const auto light = juce::Colour(o.primaryHue, saturation, 0.83f, (juce::uint8) 255);
    const auto lighter = juce::Colour(o.primaryHue, saturation, 0.94f, (juce::uint8) 255);
    const auto dark = juce::Colour(o.primaryHue, saturation, 0.07f, (juce::uint8) 255);
    const auto& c = DesignTokens::Semantic::color();

    MultiLayerLogoButtonStyle s;
    s.layerColours = { light, light, dark, light, dark, light };
    s.hoverLayerColours = { lighter, DesignTokens::Scale::primary(10), dark, lighter, dark, c[45] };
    s.logoSize = size;
    s.inset = inset;
    s.cornerRadius = 6.0f;
    s.hoverBackground = juce::Colours::transparentBlack;
    // An alpha of 0 makes paintButton skip the hover backdrop altogether.
    s.hoverBackgroundAlpha = 0.0f;
    return s;
}
} // namespace ui_core
