// The glow layers of a frame stacked ("over", premultiplied) at the glow images' own resolution and stretched
// bilinearly to the frame's physical pixels one image row at a time: each image row is coloured and stretched once
// per frame, however many output rows it spans, and the row blend mixes two stretched rows.
#pragma once

#include "visualisation/RowBlend.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace ui_core
{
class GlowStack
{
public:
    static constexpr int kMaxSources = 4;

    // One glow layer: a single-channel coverage image, its non-zero columns per row, and the colour and alpha its
    // coverage is drawn with.
    struct Source
    {
        const juce::Image* image = nullptr;
        const int* litLeft = nullptr;
        const int* litRight = nullptr;
        juce::Colour colour;
        float alpha = 1.0f;
    };

    // The stretched rows around one output row and the columns [left, right) outside which both are zero.
    struct Row
    {
        const std::uint16_t* above[BlendRow::kGlowPlanes] = {};
        const std::uint16_t* below[BlendRow::kGlowPlanes] = {};
        std::uint16_t weight = 0;
        int left = 0, right = 0;
    };

    // Sets up one frame's stack: the sources from the bottom up, all images of one size covering bounds (logical);
    // topSource is the source whose own alpha the row blend needs (-1 for none). Output rows firstRow onwards.
    void begin(const Source* sources, int count, int topSource, juce::Rectangle<float> bounds, float scale,
               int frameWidth, int firstRow, int rowCount);
    // Output rows must be asked for from the top down.
    Row row(int y);

    // How far past the stretch of its non-zero image pixels the bilinear stretch reaches, in physical pixels.
    static int reach(float scale) noexcept { return (int) std::ceil(scale) + 1; }

private:
    struct Stretched
    {
        std::vector<std::uint16_t> planes;
        int source = -1, left = 0, right = 0;
    };
    Stretched& stretched(int imageRow, int keep);
    void fill(Stretched& target, int imageRow);

    Source sources[kMaxSources];
    int count = 0, top = -1;
    juce::Rectangle<float> bounds;
    float scale = 1.0f;
    int wholeFactor = 0; // physical pixels per image pixel when that is 2 or 4, else 0
    int frameWidth = 0, stride = 0, firstRow = 0, imageWidth = 0, imageHeight = 0;
    std::vector<int> columnIndex, rowIndex;
    std::vector<float> columnWeight, rowWeight;
    std::vector<float> stack; // one image row's premultiplied planes, 8.8 units
    Stretched rows[2];
};
} // namespace ui_core
