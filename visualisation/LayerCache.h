// An image of one static layer kept at the display's physical pixel scale, rebuilt only when invalidated or when
// the scale changes, and blitted otherwise.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace ui_core
{
class LayerCache
{
public:
    // Draws the layer of a width x height component into g, rebuilding the image through paintLayer when needed.
    // The blit can be limited to an area of the component (all of it when empty). When the layer is opaque over
    // opaqueHint (checked at each rebuild), that part is kept as an RGB copy too, which blits as a plain copy
    // instead of a blend: the same pixels, since an opaque pixel blended over anything is itself.
    void draw(juce::Graphics& g, int width, int height, const std::function<void(juce::Graphics&)>& paintLayer,
              juce::Rectangle<int> skipArea = {}, juce::Rectangle<float> opaqueHint = {});

    // Rebuilds the image for a width x height component at the given physical scale when needed; true if it did.
    bool prepare(float physicalScale, int width, int height, const std::function<void(juce::Graphics&)>& paintLayer,
                 juce::Rectangle<float> opaqueHint = {});

    void invalidate() noexcept { valid = false; }
    bool isValid() const noexcept { return valid; }
    float getScale() const noexcept { return scale; }
    int getRebuildCount() const noexcept { return rebuilds; }
    const juce::Image& getImage() const noexcept { return image; }
    // The logical area blitted from the RGB copy (empty when there is none).
    juce::Rectangle<int> getOpaqueArea() const noexcept { return opaqueArea; }

private:
    void makeOpaqueCopy(juce::Rectangle<float> hint);

    juce::Image image, opaqueCopy;
    juce::Rectangle<int> opaqueArea;
    float scale = 1.0f;
    bool valid = false;
    int rebuilds = 0;
};
} // namespace ui_core
