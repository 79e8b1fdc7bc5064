// The look of the waveform plot: colours, widths, glow and spill settings, margins, grid lines and bezel.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <tuple>

namespace ui_core
{
// The colour, alpha and width of one kind of grid line. The alpha is kept apart from the colour,
// so one colour can serve several lines.
struct PlotLineStyle
{
    juce::Colour colour { juce::Colours::white };
    // With this default alpha of zero, a default-built line has no opacity; borderLine in
    // WaveformVisualizerStyle keeps that zero.
    float alpha = 0.0f;
    float width = 1.0f;

    // std::tie gives a tuple of references, and tuples compare element by element, so equality
    // needs no hand-written list of comparisons.
    auto fields() const { return std::tie(colour, alpha, width); }
    bool operator==(const PlotLineStyle& o) const { return fields() == o.fields(); }
    bool operator!=(const PlotLineStyle& o) const { return ! (*this == o); }
};

// Compared as a whole by the plot's setStyle, which returns early when nothing differs, and in
// part through layerFields to decide whether the cached layers are rebuilt.
struct WaveformVisualizerStyle
{
    juce::Colour backgroundColour { juce::Colours::black };
    juce::Colour primaryColour { juce::Colours::white };
    float primaryWidth = 2.0f;
    bool glowEnabled = false;
    float glowIntensity = 0.0f;
    float glowSpread = 1.0f;
    float glowReach = 24.0f;
    float spillOpacity = 0.25f;
    float spillBlurScale = 4.0f;
    float spillMarginTop = 24.0f;
    float spillMarginBottom = 24.0f;
    float spillMarginSides = 24.0f;
    float spillEdgeFade = 8.0f;
    juce::Colour primaryCoreColour { juce::Colours::white };
    float primaryCoreWidth = 1.0f;
    juce::Colour secondaryColour { juce::Colours::grey };
    juce::Colour secondaryCoreColour { juce::Colours::white };
    float secondaryWidth = 1.75f;
    float secondaryAlpha = 0.7f;
    float plotMarginLeft = 0.0f;
    float plotMarginRight = 0.0f;
    float plotMarginTop = 0.0f;
    float plotMarginBottom = 0.0f;
    bool gridEnabled = true;
    PlotLineStyle minorLine { juce::Colours::grey, 0.05f, 1.0f };
    // How often a grid line is drawn in the major style instead of the minor one.
    int majorEvery = 2;
    PlotLineStyle majorLine { juce::Colours::grey, 0.1f, 1.0f };
    PlotLineStyle centreLine { juce::Colours::grey, 0.15f, 1.0f };
    PlotLineStyle borderLine { juce::Colours::grey, 0.0f, 1.0f };
    float cornerRadius = 0.0f;
    bool boundaryFadeEnabled = false;
    juce::Colour boundaryFadeColour { juce::Colours::black };
    bool insetShadowEnabled = false;
    float insetShadowSize = 6.0f;
    float insetShadowAlpha = 1.0f;

    // Every member must be listed here. A member left out would make two different styles compare
    // equal, so setStyle would return early and the change would never show.
    auto fields() const
    {
        return std::tie(backgroundColour, primaryColour, primaryWidth, glowEnabled, glowIntensity, glowSpread,
                        glowReach, spillOpacity, spillBlurScale, spillMarginTop, spillMarginBottom,
                        spillMarginSides, spillEdgeFade, primaryCoreColour, primaryCoreWidth, secondaryColour,
                        secondaryCoreColour, secondaryWidth, secondaryAlpha, plotMarginLeft, plotMarginRight,
                        plotMarginTop, plotMarginBottom, gridEnabled, minorLine, majorEvery, majorLine, centreLine,
                        borderLine, cornerRadius, boundaryFadeEnabled, boundaryFadeColour, insetShadowEnabled,
                        insetShadowSize, insetShadowAlpha);
    }
    // What the cached background and bezel layers are painted from; the traces read the rest.
    auto layerFields() const
    {
        // This is a subset of fields(), with the glow, spill, trace and core fields left out. For
        // example, a new primaryColour makes fields() differ but leaves this tuple equal, so
        // setStyle restarts the glow without invalidating the caches. A field that the layers are
        // painted from but that is missing here would leave stale layers on screen.
        return std::tie(backgroundColour, plotMarginLeft, plotMarginRight, plotMarginTop, plotMarginBottom, gridEnabled,
                        minorLine, majorEvery, majorLine, centreLine, borderLine, cornerRadius, boundaryFadeEnabled,
                        boundaryFadeColour, insetShadowEnabled, insetShadowSize, insetShadowAlpha);
    }
    // operator!= is defined through operator==, so the two can never disagree.
    bool operator==(const WaveformVisualizerStyle& o) const { return fields() == o.fields(); }
    bool operator!=(const WaveformVisualizerStyle& o) const { return ! (*this == o); }
};

// Named constructors of complete styles, one for each place a plot appears.
struct WaveformVisualizerRoles
{
    // The editor's plot: token colours and sizes with the display settings' glow switch and intensity.
    static WaveformVisualizerStyle Editor(bool glowEnabled, float glowIntensity);
};
} // namespace ui_core
