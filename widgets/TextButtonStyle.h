// The look of a text button: font, text colours per state, state backgrounds and outlines, margins.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <tuple>

namespace ui_core
{
// Plain value record. By default every background and outline colour is transparent black and
// every background alpha is 0, while the text colours are opaque.
struct TextButtonStyle
{
    juce::Font font { 14.0f };
    int justification = juce::Justification::centred;
    bool upperCase = false;
    juce::Colour textColour { juce::Colours::white };
    juce::Colour hoverTextColour { juce::Colours::white };
    juce::Colour pressedTextColour { juce::Colours::lightgrey };
    juce::Colour disabledTextColour { juce::Colours::grey };
    // Unlike the other text colours, the toggled text colour defaults to transparent black, so a
    // role has to set it for toggled text to show.
    juce::Colour toggledTextColour { juce::Colours::transparentBlack };
    juce::Colour background { juce::Colours::transparentBlack };
    juce::Colour hoverBackground { juce::Colours::transparentBlack };
    juce::Colour pressedBackground { juce::Colours::transparentBlack };
    juce::Colour toggledBackground { juce::Colours::transparentBlack };
    juce::Colour outlineColour { juce::Colours::transparentBlack };
    juce::Colour hoverOutlineColour { juce::Colours::transparentBlack };
    juce::Colour pressedOutlineColour { juce::Colours::transparentBlack };
    juce::Colour toggledOutlineColour { juce::Colours::transparentBlack };
    // Background alphas are kept apart from the colours. Toggled hover and toggled pressed have an
    // alpha of their own but no colour of their own.
    float backgroundAlpha = 0.0f;
    float hoverBackgroundAlpha = 0.0f;
    float pressedBackgroundAlpha = 0.0f;
    float toggledBackgroundAlpha = 0.0f;
    float toggledHoverBackgroundAlpha = 0.0f;
    float toggledPressedBackgroundAlpha = 0.0f;
    float cornerRadius = 6.0f;
    int innerMarginX = 10;
    int innerMarginY = 6;

    // Ties references to every member, in declaration order, into one tuple. A member left out of
    // this list would be ignored by operator==.
    auto fields() const
    {
        return std::tie(font, justification, upperCase, textColour, hoverTextColour, pressedTextColour,
                        disabledTextColour, toggledTextColour, background, hoverBackground, pressedBackground,
                        toggledBackground, outlineColour, hoverOutlineColour, pressedOutlineColour,
                        toggledOutlineColour, backgroundAlpha, hoverBackgroundAlpha, pressedBackgroundAlpha,
                        toggledBackgroundAlpha, toggledHoverBackgroundAlpha, toggledPressedBackgroundAlpha,
                        cornerRadius, innerMarginX, innerMarginY);
    }
    // std::tuple compares element by element, using the == of juce::Font and juce::Colour for
    // those members.
    bool operator==(const TextButtonStyle& other) const { return fields() == other.fields(); }
    bool operator!=(const TextButtonStyle& other) const { return ! (*this == other); }
};

struct TextButtonRoles
{
    // The standard dark button: neutral text on a translucent field background.
    static TextButtonStyle NeutralDark();
};
} // namespace ui_core
