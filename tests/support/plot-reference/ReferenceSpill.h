// The glow spill overlay's picture drawn through juce::Graphics: the plot's primary trace stroked as a juce::Path
// into the quarter-resolution image, and the image stretched by JUCE's own draw. The blur, gain and edge fade are
// the overlay's, so that the stroke and the stretch are what the overlay is compared on.
#pragma once

#include "visualisation/GlowSpillOverlay.h"
#include "visualisation/PhosphorBlur.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace plot_reference
{
class ReferenceSpill
{
public:
    // Paints what the overlay shows for its plot's current data into g, whose origin is the overlay's top left.
    // The image is rendered anew on every paint.
    void paint(juce::Graphics& g, const ui_core::GlowSpillOverlay& overlay);

private:
    void renderImage(const ui_core::GlowSpillOverlay& overlay, const ui_core::WaveformVisualizer& plot);

    juce::Image image;
    juce::Rectangle<float> imageBounds;
    ui_core::BlurSlot blur;
    juce::Path primary, secondary, clipPath;
};
} // namespace plot_reference
