/*
 * Builds the NeutralDark combo box style from the design tokens. Text, border and arrow colours
 * come per state from the semantic colours and the neutral-dark button variant. Every fill state
 * uses the same field background and differs only by its alpha. Spacing and corner shape come from
 * the semantic scales, and the popup gets its own colours but reuses the field font.
 */
#include "widgets/ComboBoxStyle.h"

#include "design/DesignTokens.h"

#include <cmath>

namespace ui_core
{
ComboBoxStyle ComboBoxRoles::NeutralDark()
{
    const auto& c = DesignTokens::Semantic::color();
    const auto& opacity = DesignTokens::Semantic::opacity();
    const auto& field = DesignTokens::Theme::field();
    const auto& variant = DesignTokens::Theme::button().variants[DesignTokens::Theme::ButtonTheme::kNeutralDark];
    const auto type = typography::make(DesignTokens::Typography::body());

    ComboBoxStyle s;
    s.font = type.font;
    s.justification = juce::Justification::centredLeft;
    s.upperCase = false;
    s.textIdle = variant.text;
    s.textHover = variant.text;
    s.textPressed = c[9];
    s.textFocused = variant.text;
    s.textDisabled = c[12];
    s.placeholder = field.secondaryText;
    // One colour for all four fill states, so only the fillAlpha fields below tell them apart.
    s.fillIdle = s.fillHover = s.fillPressed = s.fillDisabled = field.background;
    s.borderIdle = field.border;
    s.borderHover = c[16];
    s.borderPressed = c[18];
    s.borderFocused = field.border;
    s.borderDisabled = c[12].withAlpha(0.4f);
    s.arrowIdle = c[55];
    s.arrowHover = c[54];
    s.arrowPressed = c[54];
    s.arrowDisabled = c[58];
    s.fillAlphaIdle = opacity[0];
    s.fillAlphaHover = opacity[1];
    s.fillAlphaPressed = opacity[2];
    s.fillAlphaDisabled = opacity[0] / 2.0f;
    s.borderWidth = 1.0f;
    s.cornerRadius = DesignTokens::Semantic::shape()[3];
    s.innerMarginX = DesignTokens::Semantic::space()[1];
    s.innerMarginY = DesignTokens::Semantic::space()[2];
    // The arrow column is 35% of the dimension entry, rounded, but never under 12. An entry of 40
    // gives 14, while one of 30 gives 10.5, which rounds to 11 and is lifted to 12.
    s.arrowWidth = juce::jmax(12, juce::roundToInt(0.35f * DesignTokens::Semantic::dimension().entry(3)));
    s.focusBorderEnabled = true;
    // The menu items use the same font as the box text.
    s.popup.font = s.font;
    s.popup.backgroundColour = c[1];
    s.popup.textColour = c[8];
    s.popup.highlightedTextColour = c[7];
    s.popup.highlightedBackgroundColour = field.border.withAlpha(0.2f);
    return s;
}
} // namespace ui_core
