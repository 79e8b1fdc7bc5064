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
    // The blit can be limited to an area of the component (all of it when empty).
    void draw(juce::Graphics& g, int width, int height, const std::function<void(juce::Graphics&)>& paintLayer,
              juce::Rectangle<int> skipArea = {});

    void invalidate() noexcept { valid = false; }
    bool isValid() const noexcept { return valid; }
    float getScale() const noexcept { return scale; }
    int getRebuildCount() const noexcept { return rebuilds; }
    const juce::Image& getImage() const noexcept { return image; }

private:
    juce::Image image;
    float scale = 1.0f;
    bool valid = false;
    int rebuilds = 0;
};
} // namespace ui_core
