// Typed access to the "theme-settings" file. Values come back as stored; the theme clamps them to its ranges.
#pragma once

#include <juce_core/juce_core.h>

namespace Service
{
struct ThemeSettings
{
    double primaryHue = 0.011;
    double secondaryHue = 0.086;
    // When missing, both scales default to the older shared key "saturationScale" (itself 1.0 when missing).
    double primarySaturationScale = 1.0;
    double secondarySaturationScale = 1.0;
    bool glowEnabled = true;
    double glowIntensity = 0.716;
    bool inputLevelOverlayEnabled = true;
    int contrastMode = 0;
};

class ThemeSettingsStore
{
public:
    static ThemeSettings load();

    // Writes every key except "saturationScale", which is only ever read. Returns whether the file now holds them.
    static bool store(const ThemeSettings& settings);
};
} // namespace Service
