/*
 * Provides the single process-wide settings object and two mutators. Both mutators end by bumping
 * the generation so the token caches rebuild on their next use.
 */
#include "design/ThemeOverrides.h"

ThemeOverrides& ThemeOverrides::instance()
{
    // The object is created on the first call and lives until the process exits.
    static ThemeOverrides overrides;
    return overrides;
}

void ThemeOverrides::restoreDefaults() noexcept
{
    primaryHue = 0.011f;
    secondaryHue = 0.086f;
    primarySaturationScale = 1.0f;
    secondarySaturationScale = 1.0f;
    glowEnabled = true;
    glowIntensity = 0.716f;
    inputLevelOverlayEnabled = true;
    contrastMode = 0;
    systemHighContrast = false;
    // The bump comes after every field is written, so a cache rebuilt after seeing the new
    // generation reads the restored values.
    bumpGeneration();
}

void ThemeOverrides::clearSystemHighContrast() noexcept
{
    // The generation is bumped only when the flag actually changes, so a redundant clear does not
    // force every cache to rebuild.
    if (systemHighContrast)
    {
        systemHighContrast = false;
        bumpGeneration();
    }
}
