// The editor's UI scale steps, size limits and the arithmetic that fits a scaled editor onto a display.
// Pure functions, so the editor's scaling decisions can be tested without a window or a display.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace ui_core::display_scale
{
// UI scales the user can choose, smallest first.
inline constexpr std::array<float, 5> kSteps { 1.0f, 1.25f, 1.5f, 1.75f, 2.0f };

// Logical editor size limits. The height may grow further than the width.
inline constexpr int kMinWidth = 600;
inline constexpr int kMaxWidth = 1600;
inline constexpr int kMinHeight = 400;
inline constexpr int kMaxHeight = 2000;

// Size used when no usable size is stored.
inline constexpr int kDefaultWidth = 700;
inline constexpr int kDefaultHeight = 550;

// Nearest entry of kSteps; on a tie the smaller step wins. Finite values outside the range snap to the nearest
// end (negative -> 1.0, 5 -> 2.0); NaN and infinities are treated as unreadable and give 1.0.
float snapToStep(double value);

// Number of logical pixels n that fit into physicalPixels at the given scale with room to spare: the largest
// n <= floor(physical / scale) with ceil(n * scale) < physical. 0 when none does, or for a non-positive size or
// a non-positive or non-finite scale.
int logicalExtent(int physicalPixels, float hostScale);

// Largest UI scale a display of this logical size can hold; 2.0 when either side is unknown (0 or less).
float scaleCapForDisplay(int logicalWidth, int logicalHeight);

// Which kSteps entries a display of this logical size allows; all of them when either side is unknown.
std::array<bool, kSteps.size()> allowedSteps(int logicalWidth, int logicalHeight);

// Largest logical editor size that fits into area (physical pixels) at the effective scale. At scale 1 or less
// the plain maxima; otherwise the display's logical extent kept one above the minimum and at most the maxima.
juce::Point<int> maximumLogicalSize(juce::Rectangle<int> area, float effectiveScale);

// Size the editor takes after fitting: grown to the minimum when below it, else shrunk to the maximum if needed.
juce::Point<int> fittedLogicalSize(juce::Point<int> current, juce::Point<int> maximum);

// Editor size to open with from a stored width and height: clamped to the limits when both are at least 1,
// else the default size.
juce::Point<int> clampStoredSize(int width, int height);

// Window moved left and up by whatever sticks out past the area's right and bottom edges, but never left of or
// above the area's origin; a window that does not stick out, or an empty area, leaves it where it is.
juce::Rectangle<int> keepOnScreen(juce::Rectangle<int> window, juce::Rectangle<int> area);

// Scale factors compared within float rounding: relative 2^-23, or absolute 1.1754944e-38 near zero.
bool sameScale(float a, float b);
} // namespace ui_core::display_scale
