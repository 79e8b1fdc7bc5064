// Stretching of the half-resolution glow image by a whole factor with the bilinear weights and rounding of JUCE's
// software renderer (pixel centres aligned, edge pixels repeated), so that the result equals a stretched drawImage
// pixel for pixel, at a fraction of its cost.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <vector>

namespace ui_core
{
class GlowUpscaler
{
public:
    // Factors whose sample positions are exact in the renderer's 1/256-pixel fixed point.
    static bool supportsFactor(int factor) noexcept { return factor == 1 || factor == 2 || factor == 4 || factor == 8; }

    // Where the source image lies on the output pixel grid: output pixel 0 is the one holding the image's left
    // (top) edge, which sits q of a pixel into it; phase = 128 - 256 q must be a multiple of the factor for the
    // sample positions to be exact (an edge on a pixel boundary gives 128).
    struct Grid
    {
        int factor = 2;
        int phaseX = 128, phaseY = 128;
    };

    // The grid for an image whose edge lies at physical position (x, y), or false when the renderer's sample
    // positions for it are not exact in its fixed point.
    static bool gridFor(float x, float y, int factor, Grid& grid) noexcept;

    // The output pixel holding an edge at physical position v (output pixel 0 of the grid above).
    static float firstPixel(float v) noexcept { return std::floor(v + 1.0e-3f); }

    // Writes the pixels of area, in output pixel coordinates, into dst at (dx, dy). Both images are 4 bytes per
    // pixel; the channels are treated alike.
    void upscale(const juce::Image::BitmapData& src, const Grid& grid, juce::Rectangle<int> area,
                 juce::Image::BitmapData& dst, int dx, int dy);

private:
    std::vector<float> rows;
    std::vector<int> colA, colB;
    std::vector<float> colW0, colW1;
};
} // namespace ui_core
