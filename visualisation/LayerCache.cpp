#include "visualisation/LayerCache.h"

#include <cmath>

namespace ui_core
{
void LayerCache::draw(juce::Graphics& g, int width, int height, const std::function<void(juce::Graphics&)>& paintLayer,
                      juce::Rectangle<int> skipArea)
{
    const float wanted = juce::jmax(1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());

    if (! valid || std::abs(scale - wanted) >= 0.01f)
    {
        scale = wanted;
        valid = true;
        if (width <= 0 || height <= 0)
        {
            image = {};
        }
        else
        {
            image = juce::Image(juce::Image::ARGB, juce::roundToInt((float) width * scale),
                                juce::roundToInt((float) height * scale), true);
            juce::Graphics ig(image);
            ig.addTransform(juce::AffineTransform::scale(scale));
            paintLayer(ig);
            ++rebuilds;
        }
    }

    if (! image.isValid())
        return;

    juce::Graphics::ScopedSaveState state(g);
    if (! skipArea.isEmpty())
        g.excludeClipRegion(skipArea);
    g.drawImageTransformed(image, juce::AffineTransform::scale(1.0f / scale));
}
} // namespace ui_core
