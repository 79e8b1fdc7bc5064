// The look of a passive one-line label.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <tuple>

namespace ui_core
{
// Value record for TextLabel. minimumHeight only feeds getPreferredHeight, and a background with
// zero alpha makes paint skip the fill.
struct TextLabelStyle
{
    juce::Font font {};
    int justification = juce::Justification::centred;
    bool upperCase = false;
    juce::Colour textColour { juce::Colours::white };
    juce::Colour disabledTextColour { juce::Colours::grey };
    juce::Colour background { juce::Colours::transparentBlack };
    int innerMarginX = 0;
    int innerMarginY = 0;
    int minimumHeight = 0;

    // Every member is tied into the tuple that equality compares. TextLabel::setStyle returns
    // early on equal records, so a member left out would not trigger a repaint when it alone
    // changes.
    auto fields() const
    {
        return std::tie(font, justification, upperCase, textColour, disabledTextColour, background, innerMarginX,
                        innerMarginY, minimumHeight);
    }
    bool operator==(const TextLabelStyle& other) const { return fields() == other.fields(); }
    bool operator!=(const TextLabelStyle& other) const { return ! (*this == other); }
};

struct TextLabelRoles
{
    // Small spaced upper-case captions over controls.
    static TextLabelStyle ControlCaption();
};
} // namespace ui_core
