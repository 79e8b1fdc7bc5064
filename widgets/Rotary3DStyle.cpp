/*
 * Builds the accent preset from design-token colours for the track, value arc, body and pointer,
 * keeping the default sweep, widths and inset.
 */
#include "widgets/Rotary3DStyle.h"

#include "design/DesignTokens.h"

namespace ui_core
{
Rotary3DStyle Rotary3DRoles::Accent()
{
    const auto& c = DesignTokens::Semantic::color();
    Rotary3DStyle s;
    s.trackColour = c[11].withAlpha(DesignTokens::Semantic::opacity()[13]);
    s.valueColour = c[45];
    s.trackWidth = 3.0f;
    s.startAngle = juce::MathConstants<float>::pi * 0.75f;
    s.endAngle = juce::MathConstants<float>::pi * 2.25f;
    s.pointerWidth = 2.0f;
    s.bodyColour = c[3];
    s.pointerColour = c[45];
    s.contentInset = 1;
    return s;
}
} // namespace ui_core
