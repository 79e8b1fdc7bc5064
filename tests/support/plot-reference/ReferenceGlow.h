// One trace's glow drawn through juce::Graphics: the trace path stroked wide into a half-resolution ARGB image,
// blurred, and stretched back over the plot. The geometry, stroke width and blur are the plot renderer's; only
// the drawing differs, which makes it the reference the plot's own glow coverage is compared against.
#pragma once

#include "visualisation/CpuPhosphorRenderer.h"
#include "visualisation/GlowUpscale.h"
#include "visualisation/PhosphorBlur.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace plot_reference
{
class ReferenceGlow
{
public:
    void configure(const ui_core::CpuPhosphorRenderer::Config& newConfig) { config = newConfig; }

    // Draws the glow of path (plot coordinates) around area (the plot's inner rectangle) into g.
    void draw(juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> area);

    // The stretch is done by GlowUpscaler where the display scale makes it a whole, exact factor (the same pixels
    // as JUCE's stretched draw, in less time); off, JUCE's stretched draw does all of it.
    void setDirectUpscale(bool enabled) noexcept { directUpscale = enabled; }

    const juce::Image& getImage() const noexcept { return image; }
    juce::Rectangle<float> getImageBounds() const noexcept { return imageBounds; }

private:
    // Logical areas around the image's non-empty tiles: the stretched draw is limited to them, since a blurred
    // trace leaves most of the plot empty and sampling empty pixels changes nothing.
    void collectLitArea();
    void drawStretched(juce::Graphics& g);
    bool borderTilesUnlit() const noexcept;
    template <typename Run>
    void forEachNeededRun(Run&& run) const;

    static constexpr int kTile = 16;

    ui_core::CpuPhosphorRenderer::Config config;
    juce::RectangleList<int> litArea;
    std::vector<std::uint8_t> litTiles, neededTiles;
    int tilesX = 0, tilesY = 0;
    bool directUpscale = true;
    ui_core::GlowUpscaler upscaler;
    juce::Image band;
    juce::Image image;
    juce::Rectangle<float> imageBounds;
    ui_core::BlurSlot blur;
};
} // namespace plot_reference
