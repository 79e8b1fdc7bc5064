// The look and the layout sizes of the display settings card: colours, fonts, row metrics and the styles of its
// combo boxes and buttons.
#pragma once

#include "widgets/ComboBoxStyle.h"
#include "widgets/TextButtonStyle.h"

#include <juce_graphics/juce_graphics.h>

#include <tuple>

namespace ui_core
{
struct DisplaySettingsStyle
{
    juce::Colour cardColour { juce::Colours::black };
    juce::Colour borderColour { juce::Colours::grey };
    float cardCornerRadius = 12.0f;
    float borderThickness = 1.0f;
    int padding = 24;
    int cardWidth = 360;
    juce::Colour titleColour { juce::Colours::white };
    juce::Font titleFont {};
    juce::Colour sectionColour { juce::Colours::lightgrey };
    juce::Font sectionFont {};
    int sectionHeight = 14;
    juce::Colour labelColour { juce::Colours::lightgrey };
    juce::Font labelFont {};
    juce::Colour valueColour { juce::Colours::white };
    juce::Font valueFont {};
    juce::Colour trackColour { juce::Colours::darkgrey }; // slider tracks and toggle boxes
    juce::Colour thumbColour { juce::Colours::white };    // slider thumbs and the fill of a toggle that is on
    int rowHeight = 20;
    int gap = 8;
    int swatchWidth = 20; // also the width of a toggle's cell
    float smallCornerRadius = 2.0f;
    ComboBoxStyle comboStyle {};
    int comboHeight = 28;
    int comboWidth = 170;
    float disabledTextAlpha = 0.3f;
    TextButtonStyle buttonStyle {};
    int buttonHeight = 28;
    int buttonSpacing = 4;

    auto fields() const
    {
        return std::tie(cardColour, borderColour, cardCornerRadius, borderThickness, padding, cardWidth, titleColour,
                        titleFont, sectionColour, sectionFont, sectionHeight, labelColour, labelFont, valueColour,
                        valueFont, trackColour, thumbColour, rowHeight, gap, swatchWidth, smallCornerRadius,
                        comboStyle, comboHeight, comboWidth, disabledTextAlpha, buttonStyle, buttonHeight,
                        buttonSpacing);
    }
    bool operator==(const DisplaySettingsStyle& o) const { return fields() == o.fields(); }
    bool operator!=(const DisplaySettingsStyle& o) const { return ! (*this == o); }
};

struct DisplaySettingsRoles
{
    // The card over the editor where hues, glow, contrast and UI scale are edited.
    static DisplaySettingsStyle Dark();
};
} // namespace ui_core
