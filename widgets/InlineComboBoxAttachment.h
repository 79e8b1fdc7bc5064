// Keeps an InlineComboBox in step with a choice parameter: option id n stands for choice n - 1. A change made off the
// message thread reaches the box when servePendingChange() runs. Destroy it before the box and the parameter state.
#pragma once

#include "widgets/InlineComboBox.h"
#include "widgets/PolledParameterAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace ui_panels
{
class InlineComboBoxAttachment
{
public:
    InlineComboBoxAttachment(juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                             ui_core::InlineComboBox& box);
    ~InlineComboBoxAttachment();

    // False when the ID names no choice parameter; the box then changes nothing.
    bool isConnected() const noexcept { return attachment != nullptr; }

    // Message thread: selects the choice the parameter took on another thread since the last call.
    void servePendingChange();

    // Told with the old and new choice index whenever a selection actually changed the parameter.
    std::function<void(float oldValue, float newValue)> onParameterChangedByBox;

private:
    void parameterChanged(float denormalisedValue);
    void boxSelected(int id);
    int numChoices() const;

    ui_core::InlineComboBox& box;
    juce::AudioParameterChoice* choice = nullptr;
    std::unique_ptr<PolledParameterAttachment> attachment;
    bool updatingBox = false;

    JUCE_DECLARE_NON_COPYABLE(InlineComboBoxAttachment)
};
} // namespace ui_panels
