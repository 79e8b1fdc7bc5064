/*
 * Builds the editor plot's style from the design tokens. Colours come from the semantic palette
 * and the primary, secondary and neutral scales. Line widths, alphas and the corner radius come
 * from the visualisation theme, and the glow switch and intensity come from the caller. The
 * glow-spill numbers are written out even where they equal the struct's defaults, so every field
 * of the editor look can be read in one place.
 */
#include "visualisation/WaveformVisualizerStyle.h"

#include "design/DesignTokens.h"

namespace ui_core
{
WaveformVisualizerStyle WaveformVisualizerRoles::Editor(bool glowEnabled, float glowIntensity)
{
    using DesignTokens::ContrastLevels::Kind;
    namespace Scale = DesignTokens::Scale;
    const auto& semantic = DesignTokens::Semantic::color();
    const auto& vis = DesignTokens::Theme::visualization();
    // One neutral stroke shade is shared by all four grid lines, so they differ only in the
    // theme's alpha and width for each role.
    const auto gridColour = Scale::neutral(4, Kind::Stroke);

    WaveformVisualizerStyle s;
    s.backgroundColour = semantic[5];
    s.primaryColour = Scale::primary(6);
    s.primaryWidth = vis.traceWidth;
    s.glowEnabled = glowEnabled;
    s.glowIntensity = glowIntensity;
    s.glowSpread = 1.0f;
    s.glowReach = 24.0f;
    s.spillOpacity = 0.25f;
    s.spillBlurScale = 4.0f;
    s.spillMarginTop = 24.0f;
    s.spillMarginBottom = 24.0f;
    s.spillMarginSides = 24.0f;
    s.spillEdgeFade = 8.0f;
    s.primaryCoreColour = Scale::primary(10);
    s.primaryCoreWidth = 1.0f;
    s.secondaryColour = Scale::secondary(7);
    s.secondaryCoreColour = Scale::secondary(10);
    s.secondaryWidth = 1.75f;
    s.secondaryAlpha = 0.7f;
    // Left and right use the same spacing token. Top and bottom are zero, so the plot fills the
    // component's full height.
    s.plotMarginLeft = (float) DesignTokens::Semantic::space()[7];
    s.plotMarginRight = (float) DesignTokens::Semantic::space()[7];
    s.plotMarginTop = 0.0f;
    s.plotMarginBottom = 0.0f;
    s.gridEnabled = true;
    s.minorLine = { gridColour, vis.minorLineAlpha, vis.minorLineWidth };
    s.majorEvery = 2;
    s.majorLine = { gridColour, vis.majorLineAlpha, vis.majorLineWidth };
    s.centreLine = { gridColour, vis.centreLineAlpha, vis.centreLineWidth };
    s.borderLine = { gridColour, vis.borderLineAlpha, vis.borderLineWidth };
    s.cornerRadius = vis.cornerRadius;
    s.boundaryFadeEnabled = true;
    // The fade and shadow settings are layer fields, so changing any of them makes
    // WaveformVisualizer::setStyle invalidate the cached layers.
    s.boundaryFadeColour = semantic[1];
    s.insetShadowEnabled = true;
    // The shadow is as deep as the corner is round.
    s.insetShadowSize = vis.cornerRadius;
    s.insetShadowAlpha = 1.0f;
    return s;
}
} // namespace ui_core
