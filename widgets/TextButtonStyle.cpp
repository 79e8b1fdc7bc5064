/*
 * Builds the neutral dark button style from design tokens: the font and upper-casing come from the
 * button typography, the normal and hover text colours and the geometry from the theme's neutral
 * dark variant, and the other colours and alphas from indexed semantic colour and opacity tokens.
 */
#include "widgets/TextButtonStyle.h"

#include "design/DesignTokens.h"

namespace ui_core
{
TextButtonStyle TextButtonRoles::NeutralDark()
{
    const auto& c = DesignTokens::Semantic::color();
    const auto& opacity = DesignTokens::Semantic::opacity();
    const auto& field = DesignTokens::Theme::field();
    const auto& variant = DesignTokens::Theme::button().variants[DesignTokens::Theme::ButtonTheme::kNeutralDark];
    const auto type = typography::make(DesignTokens::Typography::button());

    TextButtonStyle s;
    s.font = type.font;
    s.justification = juce::Justification::centred;
    s.upperCase = type.upperCase;
    s.textColour = variant.text;
    s.hoverTextColour = variant.hoverText;
    s.pressedTextColour = c[9];
    s.disabledTextColour = c[12];
    s.toggledTextColour = c[7];
    // All four state backgrounds share the field background, so on the background the states
    // differ only through the six alpha values set below.
    s.background = field.background;
    s.hoverBackground = field.background;
    s.pressedBackground = field.background;
    s.toggledBackground = field.background;
    s.outlineColour = field.border;
    s.hoverOutlineColour = c[16];
    s.pressedOutlineColour = c[18];
    s.toggledOutlineColour = field.focus;
    s.backgroundAlpha = opacity[6];
    s.hoverBackgroundAlpha = opacity[7];
    s.pressedBackgroundAlpha = opacity[8];
    s.toggledBackgroundAlpha = opacity[9];
    s.toggledHoverBackgroundAlpha = opacity[10];
    s.toggledPressedBackgroundAlpha = opacity[11];
    // Corner radius and inner margins come from the same variant as the normal and hover text
    // colours.
    s.cornerRadius = variant.cornerRadius;
    s.innerMarginX = variant.marginX;
    s.innerMarginY = variant.marginY;
    return s;
}
} // namespace ui_core
