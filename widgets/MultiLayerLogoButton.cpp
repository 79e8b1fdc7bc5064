/*
 * Draws a button from stacked SVG layers. setLayerSVGs parses the sources. rebuildLayerCaches
 * makes one normal and one hover tinted copy of each source, using the style's colour arrays.
 * layoutLayers then gives every copy the same scale and offset. paintButton draws the normal or
 * hover set in index order over an optional rounded backdrop. Style changes and new artwork both
 * rebuild the copies, lay them out and repaint.
 */
#include "widgets/MultiLayerLogoButton.h"

#include "widgets/IconButton.h"

namespace ui_core
{
MultiLayerLogoButton::MultiLayerLogoButton(const juce::String& name) : juce::Button(name)
{
    setWantsKeyboardFocus(false);
}

void MultiLayerLogoButton::setStyle(const MultiLayerLogoButtonStyle& newStyle)
{
    // An equal style returns here, which avoids rebuilding every drawable.
    if (newStyle == style)
        return;
    style = newStyle;
    rebuildLayerCaches();
    resized();
    repaint();
}

void MultiLayerLogoButton::setLayerSVGs(const std::array<const char*, kLayers>& svgTexts)
{
    for (size_t i = 0; i < sources.size(); ++i)
        sources[i] = IconButton::createDrawableFromSVG(svgTexts[i]);
    rebuildLayerCaches();
    resized();
    repaint();
}

void MultiLayerLogoButton::rebuildLayerCaches()
{
    for (size_t i = 0; i < sources.size(); ++i)
    {
        normalLayers[i].reset();
        hoverLayers[i].reset();
        // A layer with no parsed source keeps both copies empty; painting and layout skip it.
        if (sources[i] == nullptr)
            continue;
        normalLayers[i] = IconButton::tintedCopy(sources[i].get(), style.layerColours[i]);
        hoverLayers[i] = IconButton::tintedCopy(sources[i].get(), style.hoverLayerColours[i]);
    }
    // The fresh copies carry no transform until this runs.
    layoutLayers();
}

void MultiLayerLogoButton::layoutLayers()
{
    // One shared transform keeps the layers in register; their individual bounds play no part.
    const float size = (float) style.logoSize;
    const float k = size / kCanvasUnits;
    // Example: 36 px wide, inset 3, logo 30 gives x = 3 + 15 − 15 = 3, and k = 30 / 6.35 ≈ 4.72 px
    // per unit. jmax keeps a box narrower than both insets from giving a negative span.
    const float x = (float) style.inset + (float) juce::jmax(0, getWidth() - 2 * style.inset) / 2.0f - size / 2.0f;
    const float y = (float) style.inset + (float) juce::jmax(0, getHeight() - 2 * style.inset) / 2.0f - size / 2.0f;
    const juce::AffineTransform transform(k, 0.0f, x, 0.0f, k, y);

    for (size_t i = 0; i < sources.size(); ++i)
        for (auto* copy : { normalLayers[i].get(), hoverLayers[i].get() })
            if (copy != nullptr)
                copy->setTransform(transform);
}

const juce::Drawable* MultiLayerLogoButton::getLayer(int index, bool hover) const noexcept
{
    if (index < 0 || index >= kLayers)
        return nullptr;
    return hover ? hoverLayers[(size_t) index].get() : normalLayers[(size_t) index].get();
}

void MultiLayerLogoButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    // A pressed button also draws the hover set.
    const bool hover = highlighted || down;
    if (hover && style.hoverBackgroundAlpha > 0.0f)
    {
        g.setColour(style.hoverBackground.withMultipliedAlpha(style.hoverBackgroundAlpha));
        g.fillRoundedRectangle(0.0f, 0.0f, (float) getWidth(), (float) getHeight(), style.cornerRadius);
    }
    // Index order, so each later layer paints over the earlier ones.
    for (const auto& layer : hover ? hoverLayers : normalLayers)
        if (layer != nullptr)
            layer->draw(g, 1.0f);
}

void MultiLayerLogoButton::resized()
{
    layoutLayers();
}
} // namespace ui_core
