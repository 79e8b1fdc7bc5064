// Read-out of the smoothing window; hovering it pops up the smoothing knob.
#pragma once

#include "editor/strip/ValueDisplay.h"
#include "processor/ParameterIds.h"

#include <atomic>

namespace ui_core
{
class SmoothingDisplay final : public ValueDisplay
{
public:
    explicit SmoothingDisplay(juce::AudioProcessorValueTreeState& state, const juce::String& id = ParameterIds::smoothing);
    ~SmoothingDisplay() override;

    void setStyle(const SmoothingDisplayStyle& newStyle) { applyStyle(newStyle); }
    void parameterChanged(const juce::String& id, float value) override;

    // Reads the atomic, so it may be called from any thread.
    int getSmoothing() const noexcept { return smoothing.load(); }

private:
    int numColumns() const override { return 1; }
    Column column(int index) const override;

    const juce::String id;
    // Atomic because parameterChanged may write it off the message thread while paint reads it on
    // the message thread.
    std::atomic<int> smoothing { 0 };
};
} // namespace ui_core
