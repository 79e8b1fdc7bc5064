// Pixel operations of the glow spill: the brightening gain that makes up for the blur's spreading, and the edge
// fade that lets the quarter-resolution image fall to nothing at its border.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace ui_core::spill
{
// The byte multiplier (in 1/256) for a trace width, glow intensity and blur radius; 0 means no gain.
int gainMultiplier(float primaryWidth, float intensity, int blurRadius) noexcept;

// Every byte b becomes min(255, (b * m) >> 8), saturating to 255 when b * m exceeds 65535.
void applyGain(juce::Image& image, int multiplier);

// Rows and columns within n of the border are scaled by smoothstep factors; n from the fade width in logical px.
int edgeFadeDepth(float edgeFadePx, int imageWidth, int imageHeight) noexcept;
void applyEdgeFade(juce::Image& image, int depth);

// The parts of area (pixels of the image stretched by factor, pixel centres aligned) that a bilinear stretch of the
// image can make non-zero: the rest samples only clear pixels, so drawing it would change nothing. Lit columns
// closer than a few image pixels share a part. Parts are appended to parts and lie inside area.
void litParts(const juce::Image::BitmapData& image, juce::Rectangle<int> area, int factor,
              std::vector<juce::Rectangle<int>>& parts, std::vector<std::uint8_t>& columnScratch);

// The blur radius of the spill for a trace width and the style's blur scale.
int blurRadius(float primaryWidth, float blurScale) noexcept;
} // namespace ui_core::spill
