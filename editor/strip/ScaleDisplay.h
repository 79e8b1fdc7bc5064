// Read-out of the X and Y display gains in decibels; hovering it pops up the scale knobs.
#pragma once

#include "editor/strip/ValueDisplay.h"
#include "processor/ParameterIds.h"

#include <atomic>

namespace ui_core
{
class ScaleDisplay final : public ValueDisplay
{
public:
    ScaleDisplay(juce::AudioProcessorValueTreeState& state, const juce::String& xId = ParameterIds::scaleX,
                 const juce::String& yId = ParameterIds::scaleY);
    ~ScaleDisplay() override;

    void setStyle(const ScaleDisplayStyle& newStyle) { applyStyle(newStyle); }
    void parameterChanged(const juce::String& id, float value) override;

    float getScaleX() const noexcept { return scaleX.load(); }
    float getScaleY() const noexcept { return scaleY.load(); }
    juce::String valueText(int column) const;

private:
    int numColumns() const override { return 2; }
    Column column(int index) const override;

    const juce::String xId, yId;
    std::atomic<float> scaleX { 0.0f }, scaleY { 0.0f };
};
} // namespace ui_core
