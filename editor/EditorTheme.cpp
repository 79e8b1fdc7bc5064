#include "editor/EditorTheme.h"

#include "design/ThemeOverrides.h"
#include "presets/ThemeSettingsStore.h"

#include <algorithm>
#include <cmath>

namespace
{
// A value that is not a number (a damaged file) falls back to the default.
float clamped(double value, double low, double high, double fallback)
{
    return (float) (std::isfinite(value) ? std::clamp(value, low, high) : fallback);
}
} // namespace

void loadThemeIntoOverrides()
{
    const auto stored = Service::ThemeSettingsStore::load();
    auto& theme = ThemeOverrides::instance();
    theme.clearSystemHighContrast();

    theme.contrastMode = (std::uint8_t) std::clamp(stored.contrastMode, 0, 3);
    theme.bumpGeneration();

    const Service::ThemeSettings defaults;
    const double minScale = ThemeOverrides::kMinSaturationScale, maxScale = ThemeOverrides::kMaxSaturationScale;
    theme.primaryHue = clamped(stored.primaryHue, 0.0, 1.0, defaults.primaryHue);
    theme.secondaryHue = clamped(stored.secondaryHue, 0.0, 1.0, defaults.secondaryHue);
    theme.primarySaturationScale = clamped(stored.primarySaturationScale, minScale, maxScale, 1.0);
    theme.secondarySaturationScale = clamped(stored.secondarySaturationScale, minScale, maxScale, 1.0);
    theme.glowEnabled = stored.glowEnabled;
    theme.glowIntensity = clamped(stored.glowIntensity, 0.0, 1.0, defaults.glowIntensity);
    theme.inputLevelOverlayEnabled = stored.inputLevelOverlayEnabled;
    theme.bumpGeneration();
}
