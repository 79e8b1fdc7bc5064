// The three colour scales (primary, secondary, neutral) that turn a step number into an opaque colour.
#pragma once

#include "design/ContrastLevels.h"

#include <juce_graphics/juce_graphics.h>

namespace DesignTokens::Scale
{
inline constexpr int kPrimarySteps = 11;
inline constexpr int kNeutralSteps = 10;

// Steps outside the table are clamped to its ends.
juce::Colour primary(int step);
juce::Colour secondary(int step);
juce::Colour neutral(int step, ContrastLevels::Kind kind = ContrastLevels::Kind::Plain);
} // namespace DesignTokens::Scale
