/*
 * Shared base for the icon button roles: state tints for hover, press and disable, a transparent
 * idle background, outline colours and the icon box of 27 inside an inset of 8. Each role then
 * adds its own icon and toggled tints, hover and pressed fills with their alphas, and a corner
 * radius.
 */
#include "widgets/IconButtonStyle.h"

#include "design/DesignTokens.h"

namespace ui_core
{
namespace
{
IconButtonStyle panelFillBase()
{
    const auto& c = DesignTokens::Semantic::color();
    IconButtonStyle s;
    s.iconHoverColour = c[54];
    s.iconPressedColour = c[57];
    s.iconDisabledColour = c[58];
    // Transparent, so the button shows a fill only when hovered or pressed.
    s.background = juce::Colours::transparentBlack;
    s.focusOutlineColour = c[19];
    s.toggleOutlineColour = c[19];
    s.iconInset = 8;
    s.iconSize = 27;
    s.showFocusOutline = false;
    return s;
}
} // namespace

IconButtonStyle IconRoles::AccentAttentionPanelFill()
{
    const auto& icon = DesignTokens::Theme::icon();
    const auto& accent = DesignTokens::Theme::button().variants[DesignTokens::Theme::ButtonTheme::kAccent];
    auto s = panelFillBase();
    s.iconColour = icon.accent;
    s.iconToggledColour = icon.accent;
    s.hoverBackground = accent.hover;
    s.pressedBackground = accent.pressed;
    // Faint accent fills: the hover colour at 20% and the pressed colour at 30%.
    s.hoverBackgroundAlpha = 0.2f;
    s.pressedBackgroundAlpha = 0.3f;
    s.cornerRadius = icon.cornerRadius;
    return s;
}

IconButtonStyle IconRoles::NeutralCompactPanelFill()
{
    const auto& c = DesignTokens::Semantic::color();
    const auto& neutral = DesignTokens::Theme::button().variants[DesignTokens::Theme::ButtonTheme::kNeutralDark];
    auto s = panelFillBase();
    s.iconColour = c[55];
    s.iconToggledColour = c[54];
    s.hoverBackground = neutral.hover;
    s.pressedBackground = neutral.pressed;
    // Neutral fills at 60% for both hover and press, so only their colours differ.
    s.hoverBackgroundAlpha = 0.6f;
    s.pressedBackgroundAlpha = 0.6f;
    s.cornerRadius = 8.0f;
    return s;
}
} // namespace ui_core
