// The look of the compact caption-over-value selector and of its menu.
#pragma once

#include "widgets/ComboBoxPopupLookAndFeel.h"

#include <tuple>

namespace ui_core
{
struct InlineComboBoxStyle
{
    juce::Font valueFont { 13.0f };
    juce::Font captionFont { 11.0f };
    int justification = juce::Justification::centred;
    juce::Colour captionColour { juce::Colours::grey };
    juce::Colour valueColour { juce::Colours::white };
    int captionGap = 2;
    juce::Colour hoverFill { juce::Colours::white };
    float hoverFillAlpha = 0.05f;
    juce::Colour hoverBorder { juce::Colours::grey };
    float hoverBorderAlpha = 0.6f;
    float borderWidth = 1.0f;
    float cornerRadius = 4.0f;
    int innerMarginX = 4;
    int innerMarginY = 2;
    ComboBoxPopupStyle popup {};

    auto fields() const
    {
        return std::tie(valueFont, captionFont, justification, captionColour, valueColour, captionGap, hoverFill,
                        hoverFillAlpha, hoverBorder, hoverBorderAlpha, borderWidth, cornerRadius, innerMarginX,
                        innerMarginY, popup);
    }
    bool operator==(const InlineComboBoxStyle& other) const { return fields() == other.fields(); }
    bool operator!=(const InlineComboBoxStyle& other) const { return ! (*this == other); }
};

struct InlineComboBoxRoles
{
    // The bottom strip's selectors: accent value under a small caption, a soft fill under the mouse.
    static InlineComboBoxStyle Minimal();
};
} // namespace ui_core
