// A rotary knob drawn as a shaded metal cap with a rim highlight, a value arc and a pointer; a double-click opens
// an inline text entry.
#pragma once

#include "widgets/Rotary3DStyle.h"
#include "widgets/SliderTextEntry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui_core
{
class Rotary3DKnob : public juce::Slider
{
public:
    explicit Rotary3DKnob(const Rotary3DStyle& style = {});
    ~Rotary3DKnob() override;

    void setStyle(const Rotary3DStyle& newStyle);
    const Rotary3DStyle& getStyle() const noexcept { return style; }

    // The value as a proportion 0..1 of the range; 0 for an empty range.
    double norm();

    SliderTextEntry& getTextEntry() noexcept { return textEntry; }
    juce::Rectangle<int> getContentBounds() const noexcept { return contentBounds; }
    bool isHovered() const noexcept { return hovered; }
    bool isDraggingKnob() const noexcept { return dragging; }

    // When set, a double-click calls this instead of opening the text entry.
    std::function<void(const juce::MouseEvent&)> onDoubleClick;

    // Shared geometry so that tests and painting agree.
    struct Geometry
    {
        float c, cx, cy, bodyRadius, trackRadius, rimWidth, pointerWidth, pointerCorner;
    };
    Geometry geometry() const;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void valueChanged() override;

private:
    void updateContentBounds();
    void renderChromeWithRim(juce::Graphics& g, float rimAlpha) const;
    void ensureChrome(float scale);

    Rotary3DStyle style;
    bool hovered = false;
    bool dragging = false;
    juce::Image chromeNormal, chromeHighlighted;
    float chromeScale = 0.0f;
    bool chromeValid = false;
    juce::Rectangle<int> contentBounds;
    SliderTextEntry textEntry { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Rotary3DKnob)
};
} // namespace ui_core
