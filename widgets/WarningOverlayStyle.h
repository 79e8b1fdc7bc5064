// The look of the warning card shown over the plot: colours, fonts, spacing and its signal-flow diagram.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <tuple>

namespace ui_core
{
struct WarningOverlayStyle
{
    juce::Colour backgroundColour { juce::Colours::black };
    juce::Colour outlineColour { juce::Colours::grey };
    float cornerRadius = 12.0f;
    float outlineThickness = 1.0f;
    int padding = 24;
    int titleGap = 8;
    juce::Colour titleColour { juce::Colours::white };
    juce::Font titleFont {};
    juce::Colour bodyColour { juce::Colours::lightgrey };
    juce::Font bodyFont {};
    juce::Colour diagramBoxColour { juce::Colours::white };
    juce::Colour diagramArrowColour { juce::Colours::lightgrey };
    juce::Font diagramFont {};
    int diagramHeight = 100;
    int sectionGap = 12;

    auto fields() const
    {
        return std::tie(backgroundColour, outlineColour, cornerRadius, outlineThickness, padding, titleGap, titleColour,
                        titleFont, bodyColour, bodyFont, diagramBoxColour, diagramArrowColour, diagramFont,
                        diagramHeight, sectionGap);
    }
    bool operator==(const WarningOverlayStyle& o) const { return fields() == o.fields(); }
    bool operator!=(const WarningOverlayStyle& o) const { return ! (*this == o); }
};

struct WarningOverlayRoles
{
    // The card that explains how to route the sidechain when none is connected.
    static WarningOverlayStyle SidechainDisconnected();
};
} // namespace ui_core
