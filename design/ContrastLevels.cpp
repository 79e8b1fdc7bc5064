/*
 * Maps the theme's contrast mode to a level from 0 to 2. That level picks per-kind factors that
 * lift a brightness towards 1 or darken it towards 0, and it also picks the alpha of dimmed text.
 * Every call reads ThemeOverrides again, so results change as soon as the settings do.
 */
#include "design/ContrastLevels.h"

#include "design/ThemeOverrides.h"

#include <algorithm>
#include <array>

namespace DesignTokens::ContrastLevels
{
int level() noexcept
{
    const auto& overrides = ThemeOverrides::instance();
    switch (overrides.contrastMode)
    {
        // Mode 0 follows the system flag and gives only level 0 or level 2, never level 1.
        case 0: return overrides.systemHighContrast ? 2 : 0;
        case 1: return 0;
        case 2: return 1;
        // Any mode above 2 counts as high contrast.
        default: return 2;
    }
}

float factor(Kind kind) noexcept
{
    // Columns: Foreground, Stroke, Surface, Muted.
    static constexpr std::array<std::array<float, 4>, 3> kFactors { {
        { 0.0f, 0.0f, 0.0f, 0.0f },
        { 0.35f, 0.25f, 0.35f, 0.24f },
        { 0.6f, 0.45f, 0.6f, 0.3f },
    } };

    // Plain (0) gives column -1 and so a factor of 0. Foreground to Muted map to columns 0 to 3,
    // and any other value is also rejected.
    const auto column = static_cast<int>(kind) - 1;
    if (column < 0 || column > 3)
        return 0.0f;
    return kFactors[(size_t) level()][(size_t) column];
}

float adjustValue(Kind kind, float brightness) noexcept
{
    const float f = factor(kind);
    float result = brightness;
    switch (kind)
    {
        case Kind::Foreground:
        // The factor moves the brightness that share of the way to white. At level 2, 0.94 becomes
        // 0.94 + 0.06 * 0.6 = 0.976.
        case Kind::Stroke: result = brightness + (1.0f - brightness) * f; break;
        // The factor scales the brightness down towards black. At level 2, surface brightness 0.10
        // becomes 0.04.
        case Kind::Surface: result = brightness * (1.0f - f); break;
        // Muted is lifted even at level 0, where its factor is 0. For example, 0.27 becomes 0.27 +
        // 0.73 * 0.27 = 0.467, and at level 1 (f = 0.24) it becomes 0.27 + 0.73 * 0.4452 = 0.595.
        case Kind::Muted: result = brightness + (1.0f - brightness) * (0.27f + 0.73f * f); break;
        case Kind::Plain: break;
    }
    return std::clamp(result, 0.0f, 1.0f);
}

float dimmedTextAlpha() noexcept
{
    static constexpr std::array<float, 3> kAlpha { 0.3f, 0.45f, 0.6f };
    return kAlpha[(size_t) level()];
}
} // namespace DesignTokens::ContrastLevels
