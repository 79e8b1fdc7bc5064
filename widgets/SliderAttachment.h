// Keeps a slider in step with a parameter of a value tree state, as juce::AudioProcessorValueTreeState::SliderAttachment
// does (text conversions, range, double-click default, one gesture per drag), but a change made off the message thread
// waits for servePendingChange() instead of posting a message from the audio thread.
// Destroy it before the slider and the state it refers to.
#pragma once

#include "widgets/PolledParameterAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace ui_panels
{
class SliderAttachment : private juce::Slider::Listener
{
public:
    SliderAttachment(juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, juce::Slider& slider);
    ~SliderAttachment() override;

    // False when the ID names no parameter; the slider then changes nothing.
    bool isConnected() const noexcept { return attachment != nullptr; }

    // Message thread: moves the slider to a value the parameter took on another thread since the last call.
    void servePendingChange();

private:
    void setSliderValue(float newValue);
    void sliderValueChanged(juce::Slider*) override;
    void sliderDragStarted(juce::Slider*) override;
    void sliderDragEnded(juce::Slider*) override;

    juce::Slider& slider;
    std::unique_ptr<PolledParameterAttachment> attachment;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE(SliderAttachment)
};
} // namespace ui_panels
