/*
 * Builds per-widget theme records from the colour scales. Each record lives in its own TokenCache,
 * so it is rebuilt from the current overrides after a generation bump. Colours come from the
 * primary, secondary and neutral scales, with contrast kinds applied to the neutral ones, and the
 * alphas, radii and margins are constants. The aggregate initialisers fill members in their
 * declaration order in ThemeRecords.h.
 */
#include "design/ThemeRecords.h"

#include "design/ColourScales.h"
#include "design/TokenCache.h"

namespace DesignTokens::Theme
{
namespace
{
using ContrastLevels::Kind;
using Scale::neutral;
using Scale::primary;
using Scale::secondary;
} // namespace

const ButtonTheme& button()
{
    static TokenCache<ButtonTheme> cache;
    // Each variant initialiser follows the ButtonVariant order: background, hover, pressed, text,
    // hoverText, hoverAlpha, pressedAlpha, cornerRadius, marginX, marginY.
    return cache.get([] {
        const auto transparent = juce::Colours::transparentBlack;
        ButtonTheme t;
        t.variants[0] = { primary(6), primary(7), primary(5), neutral(9, Kind::Foreground), neutral(9, Kind::Foreground),
                          0.2f, 0.3f, 8.0f, 16, 8 };
        t.variants[1] = { secondary(6), secondary(7), secondary(5), neutral(9, Kind::Foreground),
                          neutral(9, Kind::Foreground), 0.2f, 0.3f, 8.0f, 16, 8 };
        // The ghost variant has a transparent background, and its hover text turns to primary(6).
        t.variants[2] = { transparent, neutral(3, Kind::Plain), neutral(2, Kind::Plain), neutral(8, Kind::Foreground),
                          primary(6), 0.4f, 0.6f, 6.0f, 12, 6 };
        // Background, hover and pressed are the same colour here, so only the 0.6 alphas can tell
        // these states apart.
        t.variants[3] = { neutral(4, Kind::Plain), neutral(4, Kind::Plain), neutral(4, Kind::Plain),
                          neutral(8, Kind::Foreground), neutral(8, Kind::Foreground), 0.6f, 0.6f, 8.0f, 16, 8 };
        t.variants[4] = { neutral(7, Kind::Plain), neutral(8, Kind::Plain), neutral(6, Kind::Plain),
                          neutral(0, Kind::Plain), neutral(0, Kind::Plain), 0.8f, 0.9f, 8.0f, 16, 8 };
        // The Surface kind darkens the hover and pressed fills as the contrast level rises.
        t.variants[5] = { transparent, neutral(2, Kind::Surface), neutral(1, Kind::Surface), neutral(8, Kind::Foreground),
                          neutral(9, Kind::Foreground), 0.6f, 0.8f, 6.0f, 12, 6 };
        return t;
    });
}

const FieldTheme& field()
{
    static TokenCache<FieldTheme> cache;
    return cache.get([] {
        // Values follow the FieldTheme order: background, text, secondaryText, border, focus,
        // accent, innerBackground.
        return FieldTheme { neutral(0, Kind::Surface), neutral(9, Kind::Foreground), neutral(6, Kind::Foreground),
                            neutral(3, Kind::Stroke),  primary(5),                   primary(8),
                            neutral(0, Kind::Plain) };
    });
}

const ComboTheme& combo()
{
    static TokenCache<ComboTheme> cache;
    return cache.get([] {
        // Hover fill and hover border share neutral(3) and differ only by alpha (0.6 and 0.8). The
        // values then give cornerRadius 6, itemHeight 16, marginX 6 and borderWidth 1.
        return ComboTheme { neutral(8, Kind::Foreground), neutral(3, Kind::Plain), neutral(3, Kind::Plain), 0.6f, 0.8f, 6.0f,
                            16, 6, 1.0f };
    });
}

const PanelTheme& panel()
{
    static TokenCache<PanelTheme> cache;
    return cache.get([] {
        // Fields are in order: background, card, border, outline, then background alpha 1, outline
        // alpha 0.6, corner radius 12 and padding 16.
        return PanelTheme { neutral(2, Kind::Surface), neutral(1, Kind::Surface), neutral(2, Kind::Stroke),
                            neutral(4, Kind::Stroke), 1.0f, 0.6f, 12.0f, 16 };
    });
}

const IconTheme& icon()
{
    static TokenCache<IconTheme> cache;
    return cache.get([] {
        // After the seven colours come hoverAlpha 0.2, pressedAlpha 0.3, size 27, cornerRadius 8
        // and inset 8. Disabled uses the Muted kind, so it is lifted even at contrast level 0.
        return IconTheme { neutral(8, Kind::Foreground), primary(6), primary(7), neutral(1, Kind::Plain),
                           neutral(4, Kind::Muted), primary(5), primary(6), 0.2f, 0.3f, 27, 8.0f, 8 };
    });
}

const VisualizationTheme& visualization()
{
    static TokenCache<VisualizationTheme> cache;
    return cache.get([] {
        VisualizationTheme v;
        v.background = neutral(1, Kind::Surface);
        v.accent = primary(7);
        v.accentDim = primary(4);
        v.accentBright = primary(8);
        v.surface = neutral(2, Kind::Surface);
        v.trace = primary(6);
        v.traceCore = primary(10);
        v.secondaryTrace = secondary(7);
        v.secondaryTraceCore = secondary(10);
        v.grid = neutral(4, Kind::Stroke);
        v.crosshair = primary(7);
        // The chained assignment gives all four line kinds the same stroke colour, so they differ
        // only by the alphas set below.
        v.minorLine = v.majorLine = v.centreLine = v.borderLine = neutral(4, Kind::Stroke);
        v.minorLineAlpha = 0.05f;
        v.majorLineAlpha = 0.1f;
        v.centreLineAlpha = 0.15f;
        // With an alpha of 0, border lines drawn from this record do not show.
        v.borderLineAlpha = 0.0f;
        v.overlayAlpha = 0.8f;
        v.fillAlpha = 0.1f;
        v.traceWidth = 2.0f;
        v.gridWidth = 1.0f;
        v.minorLineWidth = v.majorLineWidth = v.centreLineWidth = v.borderLineWidth = 1.0f;
        v.cornerRadius = 6.0f;
        v.padding = 16;
        v.plotBackground = neutral(0, Kind::Surface);
        v.marker = primary(7);
        v.markerRadius = 3.75f;
        v.tickCount = 4;
        v.outlineWidth = 1.5f;
        return v;
    });
}
} // namespace DesignTokens::Theme
