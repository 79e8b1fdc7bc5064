/*
 * Maps each ThemeSettings field to one key of the theme-settings file. load reads every key with a
 * fallback, and store writes every field back and saves.
 */
#include "presets/ThemeSettingsStore.h"

#include "presets/PluginPreferences.h"

namespace Service
{
ThemeSettings ThemeSettingsStore::load()
{
    constexpr double kDefaultSaturationScale = 1.0;

    // The struct's initialisers supply the fallback for every key except the two saturation
    // scales.
    const ThemeSettings defaults;
    const auto file = PluginPreferences::createThemeSettingsFile();
    // Read once, so both per-colour scales share one fallback: a file holding only
    // saturationScale=0.5 loads both as 0.5.
    const double sharedSaturationScale = file->getDoubleValue("saturationScale", kDefaultSaturationScale);

    ThemeSettings settings;
    settings.primaryHue = file->getDoubleValue("primaryHue", defaults.primaryHue);
    settings.secondaryHue = file->getDoubleValue("secondaryHue", defaults.secondaryHue);
    settings.primarySaturationScale = file->getDoubleValue("primarySaturationScale", sharedSaturationScale);
    settings.secondarySaturationScale = file->getDoubleValue("secondarySaturationScale", sharedSaturationScale);
    settings.glowEnabled = file->getBoolValue("glowEnabled", defaults.glowEnabled);
    settings.glowIntensity = file->getDoubleValue("glowIntensity", defaults.glowIntensity);
    settings.inputLevelOverlayEnabled = file->getBoolValue("inputLevelOverlayEnabled", defaults.inputLevelOverlayEnabled);
    settings.contrastMode = file->getIntValue("contrastMode", defaults.contrastMode);
    return settings;
}

bool ThemeSettingsStore::store(const ThemeSettings& settings)
{
    const auto file = PluginPreferences::createThemeSettingsFile();
    // After a store both per-colour keys exist, so an old saturationScale left in the file no
    // longer affects load.
    file->setValue("primaryHue", settings.primaryHue);
    file->setValue("secondaryHue", settings.secondaryHue);
    file->setValue("primarySaturationScale", settings.primarySaturationScale);
    file->setValue("secondarySaturationScale", settings.secondarySaturationScale);
    file->setValue("glowEnabled", settings.glowEnabled);
    file->setValue("glowIntensity", settings.glowIntensity);
    file->setValue("inputLevelOverlayEnabled", settings.inputLevelOverlayEnabled);
    file->setValue("contrastMode", settings.contrastMode);
    return file->saveIfNeeded();
}
} // namespace Service
