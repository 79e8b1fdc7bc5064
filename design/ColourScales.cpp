/*
 * Turns a step number into an opaque HSB colour. Each public function clamps the step into its own
 * table of saturation and brightness pairs. It then reads the hue and saturation scale from the
 * ThemeOverrides singleton and multiplies the table saturation by that scale. Neutral steps also
 * pass their brightness through ContrastLevels::adjustValue, so they follow the current contrast
 * level, while primary and secondary brightness comes straight from the table. Settings are read
 * again on every call, and nothing is cached here.
 */
#include "design/ColourScales.h"

#include "design/ThemeOverrides.h"

#include <algorithm>
#include <array>

namespace DesignTokens::Scale
{
namespace
{
struct Step
{
    float saturation;
    float brightness;
};

constexpr std::array<Step, kPrimarySteps> kPrimary { {
    { 0.948f, 0.30f }, { 0.853f, 0.39f }, { 0.785f, 0.48f }, { 0.731f, 0.58f }, { 0.677f, 0.78f }, { 0.650f, 0.88f },
    { 0.623f, 0.90f }, { 0.636f, 0.99f }, { 0.636f, 1.00f }, { 0.501f, 0.98f }, { 0.474f, 0.99f },
} };

constexpr std::array<Step, kPrimarySteps> kSecondary { {
    { 1.000f, 0.30f }, { 1.000f, 0.39f }, { 1.000f, 0.48f }, { 0.964f, 0.58f }, { 0.893f, 0.78f }, { 0.857f, 0.88f },
    { 0.822f, 0.90f }, { 0.839f, 0.99f }, { 0.839f, 1.00f }, { 0.661f, 0.98f }, { 0.625f, 0.99f },
} };

constexpr std::array<Step, kNeutralSteps> kNeutral { {
    { 0.027f, 0.07f }, { 0.027f, 0.10f }, { 0.041f, 0.14f }, { 0.041f, 0.18f }, { 0.054f, 0.27f },
    { 0.054f, 0.45f }, { 0.041f, 0.64f }, { 0.041f, 0.75f }, { 0.027f, 0.83f }, { 0.027f, 0.94f },
} };

template <size_t N>
const Step& stepAt(const std::array<Step, N>& table, int step)
{
    // Out-of-range steps read the nearest end of the table. Step -3 reads entry 0, and step 20 in
    // the 11-entry primary table reads entry 10.
    return table[(size_t) std::clamp(step, 0, (int) N - 1)];
}

juce::Colour hsb(float hue, float saturation, float brightness)
{
    // Saturation is clamped because the table value is multiplied by a scale that may exceed 1:
    // 0.948 * 1.5 = 1.422 becomes 1.0. The alpha of 255 makes every colour opaque.
    return juce::Colour(hue, std::clamp(saturation, 0.0f, 1.0f), std::clamp(brightness, 0.0f, 1.0f), (juce::uint8) 255);
}
} // namespace

juce::Colour primary(int step)
{
    const auto& o = ThemeOverrides::instance();
    const auto& s = stepAt(kPrimary, step);
    return hsb(o.primaryHue, s.saturation * o.primarySaturationScale, s.brightness);
}

juce::Colour secondary(int step)
{
    const auto& o = ThemeOverrides::instance();
    const auto& s = stepAt(kSecondary, step);
    return hsb(o.secondaryHue, s.saturation * o.secondarySaturationScale, s.brightness);
}

juce::Colour neutral(int step, ContrastLevels::Kind kind)
{
    const auto& o = ThemeOverrides::instance();
    const auto& s = stepAt(kNeutral, step);
    // Neutral colours reuse the primary hue and primary saturation scale, so changing the primary
    // theme also tints the greys.
    return hsb(o.primaryHue, s.saturation * o.primarySaturationScale, ContrastLevels::adjustValue(kind, s.brightness));
}
} // namespace DesignTokens::Scale
