// The look of an icon button: icon tints per state, state backgrounds, outlines and the icon box.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <tuple>

namespace ui_core
{
struct IconButtonStyle
{
    juce::Colour iconColour { juce::Colours::lightgrey };
    juce::Colour iconHoverColour { juce::Colours::white };
    juce::Colour iconPressedColour { juce::Colours::grey };
    juce::Colour iconDisabledColour { juce::Colours::grey };
    juce::Colour background { juce::Colours::transparentBlack };
    juce::Colour hoverBackground { juce::Colours::transparentBlack };
    juce::Colour pressedBackground { juce::Colours::transparentBlack };
    juce::Colour focusOutlineColour { juce::Colours::transparentBlack };
    juce::Colour iconToggledColour { juce::Colours::transparentBlack };
    juce::Colour toggleOutlineColour { juce::Colours::transparentBlack };
    float hoverBackgroundAlpha = 0.0f;
    float pressedBackgroundAlpha = 0.0f;
    float cornerRadius = 6.0f;
    int iconInset = 6;
    int iconSize = 24;
    bool showFocusOutline = false;

    auto fields() const
    {
        return std::tie(iconColour, iconHoverColour, iconPressedColour, iconDisabledColour, background, hoverBackground,
                        pressedBackground, focusOutlineColour, iconToggledColour, toggleOutlineColour,
                        hoverBackgroundAlpha, pressedBackgroundAlpha, cornerRadius, iconInset, iconSize,
                        showFocusOutline);
    }
    bool operator==(const IconButtonStyle& other) const { return fields() == other.fields(); }
    bool operator!=(const IconButtonStyle& other) const { return ! (*this == other); }
};

struct IconRoles
{
    // Play and freeze: accent icon on a faint accent fill under the mouse.
    static IconButtonStyle AccentAttentionPanelFill();
    // Save: light neutral icon on a neutral fill under the mouse.
    static IconButtonStyle NeutralCompactPanelFill();
};
} // namespace ui_core
