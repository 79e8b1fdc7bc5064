// The look of the rotary knob: track and value arcs, angles, pointer and body.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <tuple>

namespace ui_core
{
struct Rotary3DStyle
{
    juce::Colour trackColour { juce::Colours::transparentBlack };
    juce::Colour valueColour { juce::Colours::transparentBlack };
    float trackWidth = 3.0f;
    // Clockwise from 3 o'clock: 7:30 round through 12 to 4:30.
    float startAngle = juce::MathConstants<float>::pi * 0.75f;
    float endAngle = juce::MathConstants<float>::pi * 2.25f;
    float pointerWidth = 2.0f;
    juce::Colour bodyColour { juce::Colours::darkgrey };
    juce::Colour pointerColour { juce::Colours::white };
    int contentInset = 1;

    auto fields() const
    {
        return std::tie(trackColour, valueColour, trackWidth, startAngle, endAngle, pointerWidth, bodyColour,
                        pointerColour, contentInset);
    }
    bool operator==(const Rotary3DStyle& other) const { return fields() == other.fields(); }
    bool operator!=(const Rotary3DStyle& other) const { return ! (*this == other); }
};

struct Rotary3DRoles
{
    // Accent value arc and pointer on a neutral body.
    static Rotary3DStyle Accent();
};
} // namespace ui_core
