// Typography roles (family, weight, size, line height, tracking) and the fonts made from them.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace DesignTokens::Typography
{
inline constexpr std::uint8_t kMonoFamily = 0;
inline constexpr std::uint8_t kUiFamily = 1;

struct Role
{
    std::uint8_t category = 0;
    std::uint8_t family = kUiFamily;
    std::uint8_t weight = 2;
    float size = 0.0f;
    float lineHeight = 0.0f;
    float tracking = 0.0f;
    bool upperCase = false;
};

const Role& body();
const Role& body_small();
const Role& button();
const Role& caption();
const Role& heading_medium();
const Role& mono_body();
} // namespace DesignTokens::Typography

namespace ui_core::typography
{
struct TypeStyle
{
    juce::Font font;
    float lineHeight = 0.0f;
    float tracking = 0.0f;
    bool upperCase = false;
};

// UI roles are drawn 7 % larger than their nominal size; monospaced roles at their size.
TypeStyle make(const DesignTokens::Typography::Role& role);
} // namespace ui_core::typography
