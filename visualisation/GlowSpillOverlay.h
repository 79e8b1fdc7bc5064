// A transparent layer slightly larger than the plot that draws a soft, brightened copy of the primary trace only
// outside the plot's rounded rectangle, so that the glow seems to spill onto the surrounding panel.
#pragma once

#include "visualisation/GlowUpscale.h"
#include "visualisation/PhosphorBlur.h"
#include "visualisation/TraceRaster.h"
#include "visualisation/TraceStroke.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace ui_core
{
class WaveformVisualizer;

class GlowSpillOverlay : public juce::Component, private juce::ComponentListener
{
public:
    static constexpr double kMinimumRepaintIntervalMs = 33.0;

    GlowSpillOverlay();
    ~GlowSpillOverlay() override;

    // Detaches from the previous plot (listener and callbacks) and attaches to the new one, which may be null.
    void setVisualizer(WaveformVisualizer* plot);
    WaveformVisualizer* getVisualizer() const noexcept { return visualizer; }

    // Covers the plot's outer rectangle plus the spill margins, within the parent.
    void updateOverlayBounds();

    // The plot's frame callback: at most one request per 33 ms, repainting only the bands around the plot.
    void throttledRepaint();

    void paint(juce::Graphics& g) override;
    void resized() override;
    void moved() override;

    int getRenderCount() const noexcept { return renders; }
    int getImageRebuildCount() const noexcept { return imageRebuilds; }
    const juce::Image& getImage() const noexcept { return image; }

    // The stretched image is drawn by GlowUpscaler at whole display scales (alpha of fully covered pixels may
    // then differ by one step of 1/256 from juce::Graphics' stretched draw); off draws through juce::Graphics.
    void setDirectUpscale(bool enabled) noexcept { directUpscale = enabled; }

    // Replaces the millisecond clock of the throttle (tests).
    void setClock(std::function<double()> clock);

private:
    void componentMovedOrResized(juce::Component&, bool, bool) override;
    void componentVisibilityChanged(juce::Component&) override;
    void componentBeingDeleted(juce::Component&) override;
    void detach();
    void renderImage();
    void strokeCoverage(juce::Point<float> offset, float width, juce::Colour colour, TraceStroke stroke);
    bool drawStretchedDirect(juce::Graphics& g, juce::Rectangle<float> plotInside);
    juce::Rectangle<float> plotRectInOverlay() const;

    WaveformVisualizer* visualizer = nullptr;
    juce::Image image, wideBand, tallBand;
    GlowUpscaler upscaler;
    bool directUpscale = true;
    CoverageMask mask;
    ColumnRaster columns;
    std::vector<juce::Point<float>> points;
    juce::Rectangle<float> imageBounds;
    BlurSlot blur;
    int imageRebuilds = 0;
    std::uint64_t renderedTraces = ~std::uint64_t(0);
    bool repaintRequested = false;
    bool dirty = true;
    double lastRepaint = 0.0;
    int renders = 0;
    std::function<double()> now;
    juce::Path clipPath; // reused between paints
    std::vector<juce::Rectangle<int>> litAreas;
    std::vector<std::uint8_t> litColumns;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GlowSpillOverlay)
};
} // namespace ui_core
