// The theme's settings named once, each with its range. The display settings panel's values, the stored settings and
// the process-wide theme are copied into one another by walking this one list.
#pragma once

#include "design/ThemeOverrides.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace theme_fields
{
// Calls visit(to.field, from.field, low, high) for each setting.
template <typename To, typename From, typename Visit>
void forEach(To& to, const From& from, Visit&& visit)
{
    const double minScale = ThemeOverrides::kMinSaturationScale, maxScale = ThemeOverrides::kMaxSaturationScale;
    visit(to.primaryHue, from.primaryHue, 0.0, 1.0);
    visit(to.secondaryHue, from.secondaryHue, 0.0, 1.0);
    visit(to.primarySaturationScale, from.primarySaturationScale, minScale, maxScale);
    visit(to.secondarySaturationScale, from.secondarySaturationScale, minScale, maxScale);
    visit(to.glowEnabled, from.glowEnabled, 0.0, 1.0);
    visit(to.glowIntensity, from.glowIntensity, 0.0, 1.0);
    visit(to.inputLevelOverlayEnabled, from.inputLevelOverlayEnabled, 0.0, 1.0);
    visit(to.contrastMode, from.contrastMode, 0.0, 3.0);
}

// Every setting as it is.
template <typename To, typename From>
void copy(To& to, const From& from)
{
    forEach(to, from, [](auto& t, const auto& f, double, double) { t = static_cast<std::decay_t<decltype(t)>>(f); });
}

// Every number that is not one (a damaged file) replaced by the fallback's.
template <typename Settings>
void replaceNonFinite(Settings& settings, const Settings& fallback)
{
    forEach(settings, fallback, [](auto& s, const auto& f, double, double) {
        if (! std::isfinite(static_cast<double>(s)))
            s = f;
    });
}

// Into the theme, each number clamped to its range; the generation is bumped, so that the token caches rebuild.
template <typename From>
void applyToTheme(const From& from)
{
    auto& theme = ThemeOverrides::instance();
    auto clampedInto = [](auto& t, const auto& f, double low, double high) {
        using T = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<T, bool>)
            t = f;
        else
            t = static_cast<T>(std::clamp(static_cast<double>(f), low, high));
    };
    forEach(theme, from, clampedInto);
    theme.bumpGeneration();
}
} // namespace theme_fields
