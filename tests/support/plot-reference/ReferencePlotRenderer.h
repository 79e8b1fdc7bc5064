// The plot drawn through juce::Graphics, as it was drawn before it composed its own frame: the cached static layer,
// each trace's glow (ReferenceGlow) with its core stroked as a juce::Path on top, the cached bezel over all, and the
// glow spill overlay (ReferenceSpill). The tests and benchmarks measure the plot's own frame against it; it reads
// the plot's state through its public accessors only and is no part of the product.
#pragma once

#include "ReferenceGlow.h"
#include "ReferenceLayer.h"
#include "ReferenceSpill.h"

#include "visualisation/GlowSpillOverlay.h"
#include "visualisation/WaveformVisualizer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace plot_reference
{
class ReferencePlotRenderer
{
public:
    // The trace paths of the plot's current data (secondary: the time-mode Y trace), empty when it draws nothing.
    static void buildPaths(const ui_core::WaveformVisualizer& plot, juce::Path& primary, juce::Path& secondary);

    // Paints the plot and its bezel into g, whose origin is the plot's top left.
    void paint(juce::Graphics& g, const ui_core::WaveformVisualizer& plot);
    // The plot alone in a new image at a display scale, painted as createComponentSnapshot paints a component.
    juce::Image snapshot(const ui_core::WaveformVisualizer& plot, float scale = 1.0f);
    // Paints the overlay's spill into g, whose origin is the overlay's top left.
    void paintSpill(juce::Graphics& g, const ui_core::GlowSpillOverlay& overlay) { spill.paint(g, overlay); }
    // The plot and then the overlay where they lie in their common parent, each clipped to its bounds, as the
    // parent paints its children; g's origin is the parent's top left.
    void paintInParent(juce::Graphics& g, const ui_core::WaveformVisualizer& plot,
                       const ui_core::GlowSpillOverlay& overlay);

    // Off, the glow is stretched by JUCE's draw alone (see ReferenceGlow).
    void setDirectUpscale(bool enabled) noexcept;
    const ReferenceGlow& getGlow(int trace) const noexcept { return glows[trace]; }

private:
    void paintTraces(juce::Graphics& g, const ui_core::WaveformVisualizer& plot);
    struct TraceLook
    {
        juce::Colour colour, coreColour;
        float width, coreWidth, alpha;
    };
    void paintTrace(juce::Graphics& g, ReferenceGlow& glow, const juce::Path& path,
                    const ui_core::WaveformVisualizerStyle& style, juce::Rectangle<float> inner, const TraceLook& look);

    ReferenceLayer staticLayer, bezelLayer;
    ReferenceGlow glows[2]; // secondary, primary
    ReferenceSpill spill;
    juce::Path primaryPath, secondaryPath;
};
} // namespace plot_reference
