// The look of the one-line status display that shows the tooltip under the mouse.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <tuple>

namespace ui_core
{
struct TooltipDisplayStyle
{
    juce::Colour backgroundColour { juce::Colours::black };
    juce::Colour textColour { juce::Colours::white };
    juce::Font font {};
    int horizontalPadding = 16;
    float cornerRadius = 0.0f;
    juce::Colour outlineColour { juce::Colours::grey };
    float outlineThickness = 0.0f;
    float backgroundAlpha = 0.0f;

    auto fields() const
    {
        return std::tie(backgroundColour, textColour, font, horizontalPadding, cornerRadius, outlineColour,
                        outlineThickness, backgroundAlpha);
    }
    bool operator==(const TooltipDisplayStyle& o) const { return fields() == o.fields(); }
    bool operator!=(const TooltipDisplayStyle& o) const { return ! (*this == o); }
};

struct TooltipDisplayRoles
{
    // Bare text in the control strip: no background, no outline.
    static TooltipDisplayStyle StatusLine();
};
} // namespace ui_core
