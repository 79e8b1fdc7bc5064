// Looks of the compact read-outs in the control strip, of their pop-up knob panels, and of the strip itself.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <tuple>

namespace ui_core
{
// Shared look of a compact read-out: fonts and colours for its label and value rows, a background
// per interaction state with its own alpha multiplier, the outline shown while lit, and the insets
// of the text area. A display holds these defaults until its constructor applies a role.
struct ValueDisplayStyle
{
    juce::Font valueFont {};
    juce::Font labelFont {};
    juce::Colour labelColour { juce::Colours::grey };
    juce::Colour valueColour { juce::Colours::white };
    juce::Colour normalBackground { juce::Colours::transparentBlack };
    float normalBackgroundAlpha = 0.0f;
    juce::Colour hoverBackground { juce::Colours::grey };
    float hoverBackgroundAlpha = 0.3f;
    juce::Colour pressedBackground { juce::Colours::grey };
    float pressedBackgroundAlpha = 0.5f;
    juce::Colour outlineColour { juce::Colours::grey };
    float outlineAlpha = 0.6f;
    float outlineThickness = 1.0f;
    float cornerRadius = 4.0f;
    // Pixels taken off each side before the label and value rows are laid out.
    int insetX = 2;
    int insetY = 2;

    // One tuple of references to every field, so equality compares them all in order. A new field
    // must be added here too, or == will ignore it.
    auto fields() const
    {
        return std::tie(valueFont, labelFont, labelColour, valueColour, normalBackground, normalBackgroundAlpha,
                        hoverBackground, hoverBackgroundAlpha, pressedBackground, pressedBackgroundAlpha,
                        outlineColour, outlineAlpha, outlineThickness, cornerRadius, insetX, insetY);
    }
    bool operator==(const ValueDisplayStyle& o) const { return fields() == o.fields(); }
    bool operator!=(const ValueDisplayStyle& o) const { return ! (*this == o); }
};

// Empty subtypes that give each display a setStyle accepting only its own role's style.
struct ScaleDisplayStyle : ValueDisplayStyle
{
};

struct SmoothingDisplayStyle : ValueDisplayStyle
{
};

struct ScaleDisplayRoles
{
    static ScaleDisplayStyle NeutralDark();
};

struct SmoothingDisplayRoles
{
    static SmoothingDisplayStyle NeutralDark();
};

// Look of the pop-up knob panel: surface values in the form paintRaisedSurface takes them, plus
// the spacing inside the panel.
struct ScaleControlsPanelStyle
{
    juce::Colour background { juce::Colours::black };
    float backgroundAlpha = 0.98f;
    juce::Colour outline { juce::Colours::grey };
    float outlineAlpha = 0.6f;
    float outlineThickness = 1.0f;
    float cornerRadius = 8.0f;
    float shadowAlpha = 0.3f;
    // Negative, so the shadow falls above the panel.
    float shadowOffsetY = -2.0f;
    float shadowRadius = 8.0f;
    int padding = 6;
    int knobGap = 8;
    int captionGap = 2;

    // Must list every field, as in ValueDisplayStyle, or equality misses it.
    auto fields() const
    {
        return std::tie(background, backgroundAlpha, outline, outlineAlpha, outlineThickness, cornerRadius,
                        shadowAlpha, shadowOffsetY, shadowRadius, padding, knobGap, captionGap);
    }
    bool operator==(const ScaleControlsPanelStyle& o) const { return fields() == o.fields(); }
    bool operator!=(const ScaleControlsPanelStyle& o) const { return ! (*this == o); }
};

struct ScaleControlsPanelRoles
{
    // The pop-up panels above the scale and smoothing displays.
    static ScaleControlsPanelStyle Popup();
};

// Look of the strip's background surface, its padding and gaps, and its separator lines.
struct HorizontalStripStyle
{
    juce::Colour background { juce::Colours::black };
    float backgroundAlpha = 1.0f;
    juce::Colour outline { juce::Colours::grey };
    float outlineAlpha = 0.3f;
    float outlineThickness = 1.0f;
    float cornerRadius = 6.0f;
    float shadowAlpha = 0.06f;
    float shadowOffsetY = 1.0f;
    float shadowRadius = 3.0f;
    int padding = 4;
    int groupGap = 6;
    int itemGap = 4;
    juce::Colour separatorColour { juce::Colours::grey };
    float separatorAlpha = 0.0f;
    float separatorThickness = 1.0f;
    float separatorInset = 0.25f;

    auto fields() const
    {
        return std::tie(background, backgroundAlpha, outline, outlineAlpha, outlineThickness, cornerRadius,
                        shadowAlpha, shadowOffsetY, shadowRadius, padding, groupGap, itemGap, separatorColour,
                        separatorAlpha, separatorThickness, separatorInset);
    }
    bool operator==(const HorizontalStripStyle& o) const { return fields() == o.fields(); }
    bool operator!=(const HorizontalStripStyle& o) const { return ! (*this == o); }
};

struct HorizontalStripRoles
{
    static HorizontalStripStyle TopPanel();
};

// A rounded rectangle (plain when the radius is 0) with an optional black drop shadow, fill and outline: the
// surface the panels and the strip draw.
void paintRaisedSurface(juce::Graphics& g, juce::Rectangle<float> bounds, float cornerRadius, juce::Colour fill,
                        float fillAlpha, juce::Colour outline, float outlineAlpha, float outlineThickness,
                        float shadowAlpha, float shadowRadius, float shadowOffsetY);
} // namespace ui_core
