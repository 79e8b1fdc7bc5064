// Process-wide theme settings that every design token is derived from; the editor edits them and bumps the
// generation so that the token caches rebuild on their next use.
#pragma once

#include <atomic>
#include <cstdint>

class ThemeOverrides
{
public:
    static constexpr float kMinSaturationScale = 0.0f;
    static constexpr float kMaxSaturationScale = 2.0f;

    static ThemeOverrides& instance();

    float primaryHue = 0.011f;
    float secondaryHue = 0.086f;
    float primarySaturationScale = 1.0f;
    float secondarySaturationScale = 1.0f;
    bool glowEnabled = true;
    float glowIntensity = 0.716f;
    bool inputLevelOverlayEnabled = true;
    std::uint8_t contrastMode = 0; // 0 follow system, 1 standard, 2 medium, 3 high
    bool systemHighContrast = false;
    std::atomic<int> generation { 0 };

    int currentGeneration() const noexcept { return generation.load(); }
    void bumpGeneration() noexcept { generation.fetch_add(1); }

    // Puts every setting back to its default and bumps the generation.
    void restoreDefaults() noexcept;

    // No platform contrast source exists here, so an editor clears the flag when it is created.
    void clearSystemHighContrast() noexcept;

    ThemeOverrides(const ThemeOverrides&) = delete;
    ThemeOverrides& operator=(const ThemeOverrides&) = delete;

private:
    ThemeOverrides() = default;
};
