// Contrast levels: how far neutral steps are lifted (foreground, strokes) or darkened (surfaces).
#pragma once

#include <cstdint>

namespace DesignTokens::ContrastLevels
{
enum class Kind : std::uint8_t
{
    Plain = 0,
    Foreground = 1,
    Stroke = 2,
    Surface = 3,
    Muted = 4
};

// 0, 1 or 2 from the contrast mode; "follow system" is 2 only while the system asks for high contrast.
int level() noexcept;

// The adjustment factor of the current level for a kind (0 for Plain).
float factor(Kind kind) noexcept;

// A brightness adjusted for the current level, clamped to 0..1.
float adjustValue(Kind kind, float brightness) noexcept;

// Alpha of dimmed text at the current level.
float dimmedTextAlpha() noexcept;
} // namespace DesignTokens::ContrastLevels
