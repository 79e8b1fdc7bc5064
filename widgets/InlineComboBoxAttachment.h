// Keeps an InlineComboBox in step with a choice parameter: option id n stands for choice n - 1.
// Destroy it before the box and the parameter state it refers to.
#pragma once

#include "widgets/InlineComboBox.h"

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

    // Told with the old and new choice index whenever a selection actually changed the parameter.
    std::function<void(float oldValue, float newValue)> onParameterChangedByBox;

private:
    void parameterChanged(float denormalisedValue);
    void boxSelected(int id);
    int numChoices() const;

    ui_core::InlineComboBox& box;
    juce::AudioParameterChoice* choice = nullptr;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool updatingBox = false;

    JUCE_DECLARE_NON_COPYABLE(InlineComboBoxAttachment)
};
} // namespace ui_panels
