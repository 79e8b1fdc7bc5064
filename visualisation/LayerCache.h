// An image of one static layer kept at the display's physical pixel scale, rebuilt only when invalidated or when
// the scale changes, and reused by every frame otherwise.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace ui_core
{
class LayerCache
{
public:
    // Rebuilds the image for a width x height component at the given physical scale when needed; true if it did.
    bool prepare(float physicalScale, int width, int height, const std::function<void(juce::Graphics&)>& paintLayer);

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
