// The small pop-up panels of knobs above the scale and smoothing displays, and the strip behind the controls.
#pragma once

#include "editor/strip/DisplayStyles.h"
#include "visualisation/LayerCache.h"
#include "widgets/Rotary3DKnob.h"
#include "widgets/TextLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ui_panels
{
class ScaleControlsPanel : public juce::Component
{
public:
    ScaleControlsPanel();

    void setStyle(const ui_core::ScaleControlsPanelStyle& newStyle);
    const ui_core::ScaleControlsPanelStyle& getStyle() const noexcept { return style; }

    ui_core::Rotary3DKnob& getScaleXKnob() noexcept { return knobX; }
    ui_core::Rotary3DKnob& getScaleYKnob() noexcept { return knobY; }
    ui_core::TextLabel& getScaleXCaption() noexcept { return captionX; }
    ui_core::TextLabel& getScaleYCaption() noexcept { return captionY; }

    void resized() override;
    void paint(juce::Graphics& g) override;

private:
    ui_core::ScaleControlsPanelStyle style;
    std::unique_ptr<juce::DropShadower> shadower;
    ui_core::Rotary3DKnob knobX, knobY;
    ui_core::TextLabel captionX { "Scale X" }, captionY { "Scale Y" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ScaleControlsPanel)
};

class SmoothingControlsPanel : public juce::Component
{
public:
    SmoothingControlsPanel();

    void setStyle(const ui_core::ScaleControlsPanelStyle& newStyle);
    const ui_core::ScaleControlsPanelStyle& getStyle() const noexcept { return style; }
    ui_core::Rotary3DKnob& getSmoothingKnob() noexcept { return knob; }

    void resized() override;
    void paint(juce::Graphics& g) override;

private:
    ui_core::ScaleControlsPanelStyle style;
    std::unique_ptr<juce::DropShadower> shadower;
    ui_core::Rotary3DKnob knob;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SmoothingControlsPanel)
};

// The background of the control strip. It can also lay out groups of children with separators between them.
class HorizontalStrip : public juce::Component
{
public:
    void setStyle(const ui_core::HorizontalStripStyle& newStyle);
    const ui_core::HorizontalStripStyle& getStyle() const noexcept { return style; }

    // Children in groups, laid out left to right at their own widths; separators are drawn between groups.
    void addGroup(juce::Array<juce::Component*> group);

    void resized() override;
    void paint(juce::Graphics& g) override;

private:
    ui_core::HorizontalStripStyle style;
    // The surface with its drop shadow: blurring the shadow on every paint cost more than the rest of the strip.
    ui_core::LayerCache surface;
    juce::Array<juce::Array<juce::Component*>> groups;
    juce::Array<int> separatorX;
};
} // namespace ui_panels
