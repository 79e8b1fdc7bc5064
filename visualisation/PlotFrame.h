// The plot's finished picture at physical resolution: the cached static layer, the glow and core coverage of the
// traces and the cached bezel, composed by the plot's own blend into one image that JUCE draws as a plain copy.
#pragma once

#include "visualisation/GlowStack.h"
#include "visualisation/TraceRaster.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace ui_core
{
class PlotFrame
{
public:
    static constexpr int kMaxLayers = 4;

    // One layer drawn over the static layer, in order: a blurred glow image stretched over its logical bounds, or
    // a coverage mask at the frame's resolution; each pixel gets the colour at its coverage times the alpha. The
    // glow images of one compose share one size and bounds (they are stacked pixel for pixel before the stretch),
    // and a core may lie under at most one glow layer.
    struct Layer
    {
        const juce::Image* glow = nullptr;       // single channel, or null
        juce::Rectangle<float> glowBounds;        // logical
        juce::Rectangle<int> glowLit;             // glow image pixels that may be non-zero
        const int* glowLeft = nullptr;            // per glow image row, the non-zero columns [left, right)
        const int* glowRight = nullptr;
        const CoverageMask* core = nullptr;       // physical pixels, or null
        juce::Colour colour;
        float alpha = 1.0f;
    };

    // Takes the cached layers (ARGB at the frame's scale; either may be invalid) and redraws the whole base.
    void setBase(const juce::Image& staticLayer, const juce::Image& bezel, float scale);
    bool hasBase() const noexcept { return frame.isValid(); }
    float getScale() const noexcept { return scale; }
    void releaseBase();

    // Composes the layers over the base inside the area they touch now and the area the previous layers touched.
    void compose(const Layer* layers, int count);

    // One opaque draw of the finished picture, whose pixels map 1:1 to the display's at whole display scales. The
    // few pixels that are not opaque (the antialiased rounded edge under the fade) are drawn from the blended
    // static layer and bezel instead, through a second draw clipped to them. With an underlay colour those pixels
    // are drawn over it, so that the whole frame is opaque and whatever lies behind the plot need not be painted.
    void draw(juce::Graphics& g, std::optional<juce::Colour> underlay = std::nullopt) const;

    const juce::Image& getImage() const noexcept { return frame; }
    // The physical pixels recomposed by the last compose (tests and benchmarks).
    juce::Rectangle<int> getLastComposed() const noexcept { return lastComposed; }

private:
    void composeRows(const Layer* layers, int count, juce::Rectangle<int> area);
    juce::Rectangle<int> glowArea(const Layer& layer) const;

    juce::Image staticImage, bezelImage, frame, baseFrame;
    juce::RectangleList<int> edgeArea;   // logical pixels drawn from the edge pieces
    struct EdgePiece
    {
        juce::Image image;             // the bezel over the static layer under clip, with alpha
        juce::Point<int> origin;       // physical
        juce::Rectangle<int> clip;     // logical
    };
    std::vector<EdgePiece> edgePieces;
    juce::RectangleList<int> opaqueArea; // the rest, drawn from the frame
    float scale = 1.0f;
    juce::Rectangle<int> previousArea, lastComposed;
    GlowStack glowStack;
    std::vector<int> previousLeft, previousRight;     // per row, the columns the last compose blended
    std::vector<int> bezelClearLeft, bezelClearRight; // per row, the longest run of clear bezel pixels
    std::vector<std::uint8_t> transparent;            // a clear row, for a missing core
};
} // namespace ui_core
