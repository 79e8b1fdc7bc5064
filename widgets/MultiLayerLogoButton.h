// The logo button: six tinted vector layers stacked in register, with a second set of tints under the mouse.
#pragma once

#include "widgets/MultiLayerLogoButtonStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace ui_core
{
class MultiLayerLogoButton : public juce::Button
{
public:
    static constexpr int kLayers = MultiLayerLogoButtonStyle::kLayers;
    // The artwork's canvas (its SVG view box) is this many units wide and high.
    static constexpr float kCanvasUnits = 6.35f;

    explicit MultiLayerLogoButton(const juce::String& name);

    void setStyle(const MultiLayerLogoButtonStyle& newStyle);
    const MultiLayerLogoButtonStyle& getStyle() const noexcept { return style; }

    // Layer 0 is drawn first; a null or unparsable text leaves that layer empty.
    void setLayerSVGs(const std::array<const char*, kLayers>& svgTexts);

    void rebuildLayerCaches();
    void layoutLayers();

    const juce::Drawable* getLayer(int index, bool hover) const noexcept;

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    void resized() override;

private:
    MultiLayerLogoButtonStyle style;
    std::array<std::unique_ptr<juce::Drawable>, kLayers> sources;
    std::array<std::unique_ptr<juce::Drawable>, kLayers> normalLayers, hoverLayers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MultiLayerLogoButton)
};
} // namespace ui_core
