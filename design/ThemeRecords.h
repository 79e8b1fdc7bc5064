// Per-widget theme records picked from the colour scales. Each function returns a cached record; read it right
// away, do not keep the reference across a theme change.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace DesignTokens::Theme
{
struct ButtonVariant
{
    juce::Colour background, hover, pressed;
    juce::Colour text, hoverText;
    float hoverAlpha = 0.0f, pressedAlpha = 0.0f;
    float cornerRadius = 0.0f;
    int marginX = 0, marginY = 0;
};

// Variants: 0 accent, 1 secondary accent, 2 ghost, 3 neutral dark, 4 neutral light, 5 outline.
struct ButtonTheme
{
    static constexpr int kAccent = 0;
    static constexpr int kNeutralDark = 3;
    std::array<ButtonVariant, 6> variants;
};

struct FieldTheme
{
    juce::Colour background, text, secondaryText, border, focus, accent, innerBackground;
};

// Entry numbers in comments are the order of the record.
struct ComboTheme
{
    juce::Colour text;              // 0
    juce::Colour hoverFill;         // 1
    juce::Colour hoverBorder;       // 2
    float hoverFillAlpha = 0.0f;    // 3
    float hoverBorderAlpha = 0.0f;  // 4
    float cornerRadius = 0.0f;      // 5
    int itemHeight = 0;             // 6
    int marginX = 0;                // 7
    float borderWidth = 0.0f;       // 8
};

struct PanelTheme
{
    juce::Colour background;   // strip and panel surface
    juce::Colour card;         // raised cards and dialogs
    juce::Colour border;
    juce::Colour outline;      // strip outline
    float backgroundAlpha = 1.0f;
    float outlineAlpha = 0.0f;
    float cornerRadius = 0.0f;
    int padding = 0;
};

struct IconTheme
{
    juce::Colour normal;            // 0
    juce::Colour hover;             // 1
    juce::Colour accent;            // 2
    juce::Colour pressed;           // 3
    juce::Colour disabled;          // 4
    juce::Colour focus;             // 5
    juce::Colour toggled;           // 6
    float hoverAlpha = 0.0f;        // 7
    float pressedAlpha = 0.0f;      // 8
    int size = 0;                   // 9
    float cornerRadius = 0.0f;      // 10
    int inset = 0;                  // 11
};

struct VisualizationTheme
{
    juce::Colour background;        // n(1, Surface)
    juce::Colour accent;            // p(7)
    juce::Colour accentDim;         // p(4)
    juce::Colour accentBright;      // p(8)
    juce::Colour surface;           // n(2, Surface)
    juce::Colour trace;
    juce::Colour traceCore;
    juce::Colour secondaryTrace;
    juce::Colour secondaryTraceCore;
    juce::Colour grid;
    juce::Colour crosshair;
    juce::Colour minorLine, majorLine, centreLine, borderLine;
    float minorLineAlpha = 0.0f, majorLineAlpha = 0.0f, centreLineAlpha = 0.0f, borderLineAlpha = 0.0f;
    float overlayAlpha = 0.0f;      // 0.8
    float fillAlpha = 0.0f;         // 0.1
    float traceWidth = 0.0f;
    float gridWidth = 0.0f;
    float minorLineWidth = 0.0f, majorLineWidth = 0.0f, centreLineWidth = 0.0f, borderLineWidth = 0.0f;
    float cornerRadius = 0.0f;
    int padding = 0;                // 16
    juce::Colour plotBackground;    // n(0, Surface)
    juce::Colour marker;            // p(7)
    float markerRadius = 0.0f;      // 3.75
    int tickCount = 0;              // 4
    float outlineWidth = 0.0f;      // 1.5
};

const ButtonTheme& button();
const FieldTheme& field();
const ComboTheme& combo();
const PanelTheme& panel();
const IconTheme& icon();
const VisualizationTheme& visualization();
} // namespace DesignTokens::Theme
