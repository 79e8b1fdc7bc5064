// The look of the self-painted combo box (rounded field, text, arrow) and of its menu.
#pragma once

#include "widgets/ComboBoxPopupLookAndFeel.h"

#include <tuple>

namespace ui_core
{
// A plain value type. Text, fill, border and arrow each have their own colour per state. Fill also
// has an alpha per state. Focus has its own text and border colours only.
struct ComboBoxStyle
{
    juce::Font font { 15.0f };
    // Holds juce::Justification flags as a plain int.
    int justification = juce::Justification::centredLeft;
    bool upperCase = false;
    juce::Colour textIdle { juce::Colours::white }, textHover { juce::Colours::white },
        textPressed { juce::Colours::white }, textFocused { juce::Colours::white };
    juce::Colour textDisabled { juce::Colours::grey };
    juce::Colour placeholder { juce::Colours::grey };
    juce::Colour fillIdle { juce::Colours::black }, fillHover { juce::Colours::black },
        fillPressed { juce::Colours::black }, fillDisabled { juce::Colours::black };
    juce::Colour borderIdle { juce::Colours::grey }, borderHover { juce::Colours::grey },
        borderPressed { juce::Colours::grey }, borderFocused { juce::Colours::lightblue },
        borderDisabled { juce::Colours::grey.withAlpha(0.4f) };
    juce::Colour arrowIdle { juce::Colours::white }, arrowHover { juce::Colours::white },
        arrowPressed { juce::Colours::white }, arrowDisabled { juce::Colours::grey };
    // One alpha per fill state, with no focused entry.
    float fillAlphaIdle = 0.4f, fillAlphaHover = 0.6f, fillAlphaPressed = 0.8f, fillAlphaDisabled = 0.2f;
    float borderWidth = 1.0f;
    float cornerRadius = 6.0f;
    int innerMarginX = 16;
    int innerMarginY = 8;
    int arrowWidth = 12;
    bool focusBorderEnabled = true;
    // The nested menu style, compared as part of this style.
    ComboBoxPopupStyle popup {};

    // Ties references to every field, the popup style included, so equality compares each of them
    // in turn. A field that is added to the struct but left out of this list is ignored by ==.
    auto fields() const
    {
        return std::tie(font, justification, upperCase, textIdle, textHover, textPressed, textFocused, textDisabled,
                        placeholder, fillIdle, fillHover, fillPressed, fillDisabled, borderIdle, borderHover,
                        borderPressed, borderFocused, borderDisabled, arrowIdle, arrowHover, arrowPressed,
                        arrowDisabled, fillAlphaIdle, fillAlphaHover, fillAlphaPressed, fillAlphaDisabled, borderWidth,
                        cornerRadius, innerMarginX, innerMarginY, arrowWidth, focusBorderEnabled, popup);
    }
    // An exact comparison: float and colour fields must be equal in value. Even the smallest alpha
    // change therefore counts as a different style.
    bool operator==(const ComboBoxStyle& other) const { return fields() == other.fields(); }
    bool operator!=(const ComboBoxStyle& other) const { return ! (*this == other); }
};

struct ComboBoxRoles
{
    // Display settings selectors: light text on a translucent dark field.
    static ComboBoxStyle NeutralDark();
};
} // namespace ui_core
