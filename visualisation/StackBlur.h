// Integer stack blur over the raw (premultiplied) bytes of an image: a triangle-weighted box of radius r in
// both directions, linear in the pixel count whatever the radius.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ui_core
{
// Each output byte is sum((r + 1 - |i|) * p[clamped(x + i)], i = -r..r) / (r + 1)^2, truncated, first along the
// rows and then along the columns; the radius is clamped to 1..31 and positions outside repeat the edge pixel.
// Working buffers live per thread and only grow, so repeated calls do not allocate.
void stackBlurScalar(juce::Image& image, int radius);
} // namespace ui_core
