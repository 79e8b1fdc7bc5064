// The soft glow of one trace: the trace stroked wide into a half-resolution single-channel coverage image and
// blurred; the plot's frame stretches it back over the plot in the trace colour and strokes the sharp core on top.
#pragma once

#include "visualisation/PhosphorBlur.h"
#include "visualisation/TraceStroke.h"

#include <juce_graphics/juce_graphics.h>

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

    // Renders the glow coverage of a trace's vertices (plot coordinates, stroked as the kind says) around area (the
    // plot's inner rectangle) into the single-channel image; draws nothing.
    // The image covers area grown by padFor, or by minimumPad when that is larger: glows that are stacked pixel for
    // pixel need one grid.
    void renderCoverage(const juce::Point<float>* points, int count, TraceStroke stroke, juce::Rectangle<float> area,
                        float minimumPad = 0.0f);
    // The image's rectangle holding non-zero coverage after renderCoverage (image pixels; empty when none).
    juce::Rectangle<int> getLitPixels() const noexcept { return litPixels; }
    // Per image row, the columns [left, right) holding non-zero coverage after renderCoverage.
    const int* getLitLeft() const noexcept { return litLeft.data(); }
    const int* getLitRight() const noexcept { return litRight.data(); }

    // Forces a fresh image on the next render.
    void releaseImage() { image = {}; }

    int framesRemaining = 0;

    const juce::Image& getImage() const noexcept { return image; }
    juce::Rectangle<float> getImageBounds() const noexcept { return imageBounds; }
    int getBlurRadius() const noexcept { return blur.currentRadius(); }
    int getBlurRebuilds() const noexcept { return blur.rebuilds(); }

    // Geometry of one render, shared with the tests and their reference renderer: the pad around the area, the
    // glow stroke's width, the blur radius, and the image's size in pixels with the logical rectangle it covers.
    static float padFor(const Config& c) noexcept { return c.width + c.reach * c.width * c.spread; }
    static float strokeWidthFor(const Config& c) noexcept;
    static int blurRadiusFor(float traceWidth) noexcept;
    struct ImageGeometry
    {
        int width = 1, height = 1;
        juce::Rectangle<float> bounds;
    };
    static ImageGeometry imageGeometryFor(const Config& c, juce::Rectangle<float> area,
                                          float minimumPad = 0.0f) noexcept;

private:
    bool prepareImage(juce::Rectangle<float> area, float minimumPad);

    Config config;
    CoverageMask mask;
    ColumnRaster columnRaster;
    std::vector<juce::Point<float>> scaled;
    juce::Rectangle<int> litPixels;
    std::vector<int> litLeft, litRight;
    juce::Image image;
    juce::Rectangle<float> imageBounds;
    BlurSlot blur;
};
} // namespace ui_core
