/*
 * Repaints a cached layer into an image at physical resolution, but only when it was invalidated
 * or the scale has moved by 0.01 or more.
 */
#include "visualisation/LayerCache.h"

#include <cmath>

namespace ui_core
{
bool LayerCache::prepare(float physicalScale, int width, int height,
                         const std::function<void(juce::Graphics&)>& paintLayer)
{
    const float wanted = juce::jmax(1.0f, physicalScale);
    // Width and height are not compared here, so a resize takes effect only after invalidate().
    if (valid && std::abs(scale - wanted) < 0.01f)
        return false;
    scale = wanted;
    valid = true;
    if (width <= 0 || height <= 0)
    {
        image = {};
    }
    else
    {
        // The image is sized in physical pixels: 300 x 200 at scale 1.5 gives 450 x 300. The
        // transform lets paintLayer draw in component coordinates.
        image = juce::Image(juce::Image::ARGB, juce::roundToInt((float) width * scale),
                            juce::roundToInt((float) height * scale), true);
        juce::Graphics ig(image);
        ig.addTransform(juce::AffineTransform::scale(scale));
        paintLayer(ig);
        ++rebuilds;
    }
    return true;
}
} // namespace ui_core
