/*
 * Builds the preset styles for the strip's read-outs, their pop-up knob panel and the strip itself
 * from the semantic colour, space and shape tokens, and paints the raised surface they share. Each
 * role function fills a fresh style struct, taking colours and spacings by index from the token
 * tables and writing the rest as literals. paintRaisedSurface builds one path and draws shadow,
 * fill and outline over it in that order, so the outline always ends up on top.
 */
#include "editor/strip/DisplayStyles.h"

#include "design/DesignTokens.h"

namespace ui_core
{
namespace
{
// Shared by both read-out roles, so the scale and smoothing displays receive identical values.
// Style must carry every ValueDisplayStyle field, which both derived types do.
template <typename Style>
Style neutralDark()
{
    const auto& c = DesignTokens::Semantic::color();
    const auto& space = DesignTokens::Semantic::space();
    Style s;
    s.valueFont = FontCatalog::ui(FontWeight::SemiBold, 14.0f);
    s.labelFont = FontCatalog::ui(FontWeight::Medium, 11.0f).withExtraKerningFactor(0.1f);
    s.labelColour = c[11];
    s.valueColour = c[45];
    // The transparent colour with zero alpha leaves an idle read-out unfilled; ValueDisplay::paint
    // skips a fill that comes out transparent.
    s.normalBackground = juce::Colours::transparentBlack;
    s.normalBackgroundAlpha = 0.0f;
    s.hoverBackground = c[2];
    s.hoverBackgroundAlpha = 0.3f;
    s.pressedBackground = c[2];
    s.pressedBackgroundAlpha = 0.5f;
    s.outlineColour = c[17];
    s.outlineAlpha = 0.6f;
    s.outlineThickness = 1.0f;
    s.cornerRadius = 4.0f;
    s.insetX = space[4];
    s.insetY = space[4];
    return s;
}
} // namespace

// Both roles return the same values; the separate types only let each display's setStyle accept
// its own role.
ScaleDisplayStyle ScaleDisplayRoles::NeutralDark() { return neutralDark<ScaleDisplayStyle>(); }
SmoothingDisplayStyle SmoothingDisplayRoles::NeutralDark() { return neutralDark<SmoothingDisplayStyle>(); }

ScaleControlsPanelStyle ScaleControlsPanelRoles::Popup()
{
    const auto& c = DesignTokens::Semantic::color();
    const auto& space = DesignTokens::Semantic::space();
    ScaleControlsPanelStyle s;
    s.background = c[0];
    s.backgroundAlpha = 0.98f;
    s.outline = c[17];
    s.outlineAlpha = 0.6f;
    s.outlineThickness = 1.0f;
    s.cornerRadius = 8.0f;
    s.shadowAlpha = 0.3f;
    // A negative offset casts the shadow upward, above the panel, once paintRaisedSurface rounds
    // it to whole pixels.
    s.shadowOffsetY = -2.0f;
    s.shadowRadius = 8.0f;
    s.padding = space[0];
    s.knobGap = space[7];
    s.captionGap = space[4];
    return s;
}

HorizontalStripStyle HorizontalStripRoles::TopPanel()
{
    const auto& c = DesignTokens::Semantic::color();
    const auto& space = DesignTokens::Semantic::space();
    HorizontalStripStyle s;
    s.background = c[0];
    s.backgroundAlpha = 1.0f;
    s.outline = c[18];
    s.outlineAlpha = 0.3f;
    s.outlineThickness = 1.0f;
    // 6 px: the kit's panel record carries 12, which is not the strip's radius, so take the shape token.
    s.cornerRadius = DesignTokens::Semantic::shape()[3];
    s.shadowAlpha = 0.06f;
    s.shadowOffsetY = 1.0f;
    s.shadowRadius = 3.0f;
    s.padding = space[6];
    s.groupGap = space[0];
    s.itemGap = space[6];
    s.separatorColour = c[18];
    // With alpha 0 the separator colour, thickness and inset have no visible effect.
    s.separatorAlpha = 0.0f;
    s.separatorThickness = 1.0f;
    s.separatorInset = 0.25f;
    return s;
}

void paintRaisedSurface(juce::Graphics& g, juce::Rectangle<float> b, float radius, juce::Colour fill, float fillAlpha,
                        juce::Colour outline, float outlineAlpha, float outlineThickness, float shadowAlpha,
                        float shadowRadius, float shadowOffsetY)
{
    juce::Path shape;
    // A radius of zero or below falls back to a plain rectangle.
    if (radius > 0.0f)
        shape.addRoundedRectangle(b, radius);
    else
        shape.addRectangle(b);

    // The shadow is drawn first so the fill covers the part under the shape. Radius and offset are
    // rounded to whole pixels: an offset of -2.0 stays -2, while 0.6 would become 1.
    if (shadowAlpha > 0.0f)
        juce::DropShadow(juce::Colours::black.withAlpha(shadowAlpha), juce::roundToInt(shadowRadius),
                         { 0, juce::roundToInt(shadowOffsetY) })
            .drawForPath(g, shape);

    // The fill is always drawn; at a fillAlpha of 0 it leaves nothing visible.
    g.setColour(fill.withMultipliedAlpha(fillAlpha));
    g.fillPath(shape);

    // Both alpha and thickness must be positive, so setting either to 0 turns the outline off.
    if (outlineAlpha > 0.0f && outlineThickness > 0.0f)
    {
        g.setColour(outline.withMultipliedAlpha(outlineAlpha));
        g.strokePath(shape, juce::PathStrokeType(outlineThickness));
    }
}
} // namespace ui_core
