// Draws the soft glow of one trace: the trace stroked wide into a half-resolution image, blurred, and stretched
// back over the plot. The plot strokes the sharp core on top itself. The plot's own frame takes the glow as a
// single-channel coverage image (renderCoverage); submit draws a path's glow through juce::Graphics and is kept as
// the reference the tests and benchmarks compare the frame against.
#pragma once

#include "visualisation/GlowUpscale.h"
#include "visualisation/PhosphorBlur.h"
#include "visualisation/TraceRaster.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace ui_core
{
class CpuPhosphorRenderer
{
public:
    static constexpr int kFramesAfterChange = 30;

    struct Config
    {
        juce::Colour colour { juce::Colours::white };
        float width = 2.0f;
        float intensity = 0.05f;
        float reach = 12.0f;
        float spread = 1.0f;
        float alphaScale = 1.0f;
    };

    // Writes the configuration; a change of width, reach or spread restarts the countdown.
    void configure(const Config& newConfig);
    const Config& getConfig() const noexcept { return config; }

    // Draws the glow of path (plot coordinates) around area (the plot's inner rectangle) into g.
    void submit(juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> area);

    // Renders the glow coverage of a polyline (or of dots) in plot coordinates around area into the single-channel
    // image: the same geometry, stroke width and blur as submit, without colour and without drawing anything. The
    // image covers area grown by padFor, or by minimumPad when that is larger: glows that are stacked pixel for pixel
    // need one grid.
    void renderCoverage(const juce::Point<float>* points, int count, bool dots, juce::Rectangle<float> area,
                        float minimumPad = 0.0f);
    // The image's rectangle holding non-zero coverage after renderCoverage (image pixels; empty when none).
    juce::Rectangle<int> getLitPixels() const noexcept { return litPixels; }
    // Per image row, the columns [left, right) holding non-zero coverage after renderCoverage.
    const int* getLitLeft() const noexcept { return litLeft.data(); }
    const int* getLitRight() const noexcept { return litRight.data(); }

    // Forces a fresh image on the next submit.
    void releaseImage() { image = {}; }

    int framesRemaining = 0;

    const juce::Image& getImage() const noexcept { return image; }
    juce::Rectangle<float> getImageBounds() const noexcept { return imageBounds; }
    int getBlurRadius() const noexcept { return blur.currentRadius(); }
    int getBlurRebuilds() const noexcept { return blur.rebuilds(); }

    // Geometry of one submit, shared with the tests.
    static float padFor(const Config& c) noexcept { return c.width + c.reach * c.width * c.spread; }
    static float strokeWidthFor(const Config& c) noexcept;
    static int blurRadiusFor(float traceWidth) noexcept;

    // The stretched glow is drawn by GlowUpscaler whenever the display scale makes it a whole, exact factor;
    // switching it off draws through juce::Graphics (the reference the tests compare against).
    void setDirectUpscale(bool enabled) noexcept { directUpscale = enabled; }

private:
    // Logical areas around the image's non-empty tiles: the stretched draw is limited to them, since a blurred
    // trace leaves most of the plot empty and sampling empty pixels changes nothing.
    void collectLitArea();
    void drawGlow(juce::Graphics& g);
    bool borderTilesUnlit() const noexcept;

    static constexpr int kTile = 16;

    bool prepareImage(juce::Rectangle<float> area, juce::Image::PixelFormat format, float pad);

    Config config;
    CoverageMask mask;
    std::vector<juce::Point<float>> scaled;
    juce::Rectangle<int> litPixels;
    std::vector<int> litLeft, litRight;
    juce::RectangleList<int> litArea;
    std::vector<std::uint8_t> litTiles, neededTiles;
    int tilesX = 0, tilesY = 0;
    bool directUpscale = true;
    GlowUpscaler upscaler;
    juce::Image band;
    juce::Image image;
    juce::Rectangle<float> imageBounds;
    BlurSlot blur;
};
} // namespace ui_core
