// Keeps a control in step with a parameter without touching the message queue from the thread that changed it.
// A change made on the message thread reaches the control at once; one made on any other thread (a host delivers
// automation on its audio thread) only leaves the value and a flag, which servePendingChange() delivers from the
// owner's tick. juce::ParameterAttachment posts a message instead, which takes the queue's lock on the audio thread.
// Destroy it before the parameter it refers to.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace ui_panels
{
class PolledParameterAttachment : private juce::AudioProcessorParameter::Listener
{
public:
    // onChange receives the parameter's denormalised value, always on the message thread.
    PolledParameterAttachment(juce::RangedAudioParameter& parameter, std::function<void(float)> onChange,
                              juce::UndoManager* undoManager);
    ~PolledParameterAttachment() override;

    // Message thread, from here on.
    void sendInitialUpdate();
    // Hands the control the value a change on another thread left behind, if any.
    void servePendingChange();

    // Begins an undo transaction (when there is an undo manager), then one host gesture around the value.
    void setValueAsCompleteGesture(float newDenormalisedValue);
    void beginGesture();
    void setValueAsPartOfGesture(float newDenormalisedValue);
    void endGesture();

private:
    void parameterValueChanged(int, float newValue) override;
    void parameterGestureChanged(int, bool) override {}
    void deliver();

    juce::RangedAudioParameter& parameter;
    juce::UndoManager* const undoManager;
    const std::function<void(float)> onChange;
    std::atomic<float> lastValue { 0.0f };
    std::atomic<bool> changePending { false };

    JUCE_DECLARE_NON_COPYABLE(PolledParameterAttachment)
};
} // namespace ui_panels
