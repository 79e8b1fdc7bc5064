// The look and drag feel of a number box: caption and value fonts and colours, state fills and borders.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <tuple>

namespace ui_core
{
// A plain value record. Every field takes part in the equality below, so NumberBox::setStyle
// repaints only on a real change. Each state has a colour and a separate alpha that is multiplied
// in at paint time; an alpha of 0 skips that fill or border.
struct NumberBoxStyle
{
    juce::Font valueFont {};
    juce::Font captionFont {};
    int justification = juce::Justification::centred;
    juce::Colour captionColour { juce::Colours::grey };
    juce::Colour valueColour { juce::Colours::white };
    juce::Colour editingTextColour { juce::Colours::white };
    int captionGap = 2;
    juce::Colour idleFill { juce::Colours::transparentBlack };
    float idleFillAlpha = 0.0f;
    juce::Colour hoverFill { juce::Colours::white };
    float hoverFillAlpha = 0.05f;
    juce::Colour dragFill { juce::Colours::white };
    float dragFillAlpha = 0.1f;
    juce::Colour editingFill { juce::Colours::black };
    float editingFillAlpha = 0.3f;
    juce::Colour idleBorder { juce::Colours::transparentBlack };
    float idleBorderAlpha = 0.0f;
    juce::Colour hoverBorder { juce::Colours::grey };
    float hoverBorderAlpha = 0.6f;
    juce::Colour editingBorder { juce::Colours::white };
    float editingBorderAlpha = 0.8f;
    float borderWidth = 1.0f;
    float cornerRadius = 4.0f;
    // Shrink the text editor's area on each side; negative values count as 0.
    int innerMarginX = 0;
    int innerMarginY = 0;
    // Hundreds of pixels per full range when dragging; shift divides this by 0.1.
    float dragSensitivity = 4.0f;
    // Appended to every shown value, including formatter output.
    juce::String valueSuffix { " samples" };

    // A field left out of this list is ignored by equality, so a change to it alone would not
    // repaint.
    auto fields() const
    {
        return std::tie(valueFont, captionFont, justification, captionColour, valueColour, editingTextColour,
                        captionGap, idleFill, idleFillAlpha, hoverFill, hoverFillAlpha, dragFill, dragFillAlpha,
                        editingFill, editingFillAlpha, idleBorder, idleBorderAlpha, hoverBorder, hoverBorderAlpha,
                        editingBorder, editingBorderAlpha, borderWidth, cornerRadius, innerMarginX, innerMarginY,
                        dragSensitivity, valueSuffix);
    }
    bool operator==(const NumberBoxStyle& other) const { return fields() == other.fields(); }
    bool operator!=(const NumberBoxStyle& other) const { return ! (*this == other); }
};

// Named presets built from the design tokens.
struct NumberBoxRoles
{
    // The latency boxes: monospaced accent value under a small caption.
    static NumberBoxStyle LatencyCompensation();
};
} // namespace ui_core
