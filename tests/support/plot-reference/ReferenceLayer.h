// A cached layer of the plot (static layer or bezel) blitted through juce::Graphics, as the plot drew its layers
// before it composed its own frame. The image itself comes from the plot's LayerCache.
#pragma once

#include "visualisation/LayerCache.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace plot_reference
{
class ReferenceLayer
{
public:
    // Draws the layer of a width x height component into g, rebuilding the image through paintLayer when needed.
    // The blit can leave out an area the layer keeps transparent. When the layer is opaque over opaqueHint (checked
    // at each rebuild), that part is kept as an RGB copy too, which blits as a plain copy instead of a blend: the
    // same pixels, since an opaque pixel blended over anything is itself.
    void draw(juce::Graphics& g, int width, int height, const std::function<void(juce::Graphics&)>& paintLayer,
              juce::Rectangle<int> skipArea = {}, juce::Rectangle<float> opaqueHint = {});

    int getRebuildCount() const noexcept { return cache.getRebuildCount(); }
    // The logical area blitted from the RGB copy (empty when there is none).
    juce::Rectangle<int> getOpaqueArea() const noexcept { return opaqueArea; }

private:
    void makeOpaqueCopy(juce::Rectangle<float> hint);

    ui_core::LayerCache cache;
    juce::Image opaqueCopy;
    juce::Rectangle<int> opaqueArea;
};
} // namespace plot_reference
