// The common part of the compact read-outs: hover and press fills, the pop-up panel's show and hide rules, the
// parameter listener and the deferred repaint. Subclasses draw their columns of label and value.
// A parameter change off the message thread (host automation on the audio thread) only leaves a flag: the owner's
// tick calls servePendingRepaint(), as posting a message from there would take the message queue's lock.
#pragma once

#include "editor/strip/DisplayStyles.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

namespace ui_core
{
class ValueDisplay : public juce::Component,
                     public juce::SettableTooltipClient,
                     public juce::AudioProcessorValueTreeState::Listener,
                     public juce::Timer
{
public:
    static constexpr int kHoverPollMs = 100;
    static constexpr float kDisabledOpacity = 0.4f;

    ValueDisplay(juce::AudioProcessorValueTreeState& state, juce::StringArray parameterIds);
    ~ValueDisplay() override;

    std::function<void()> onShowControls;
    std::function<void()> onHideControls;
    std::function<bool()> isMouseOverControls;
    std::function<bool()> isControlsInteracting;

    // Where the mouse is relative to the display; replaceable for tests.
    std::function<juce::Point<int>()> mousePosition;

    void updateControlsVisibility();
    bool areControlsVisible() const noexcept { return controlsVisible; }
    bool isHovered() const noexcept { return hovered; }
    bool isPressed() const noexcept { return pressed; }

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void timerCallback() override;
    // Message thread: repaints when a parameter changed on another thread since the last call.
    void servePendingRepaint();
    bool isRepaintPending() const noexcept { return repaintPending.load(); }
    void paint(juce::Graphics& g) override;

protected:
    struct Column
    {
        juce::String label, value;
    };

    // Called by the most derived class at the end of its constructor and at the start of its destructor: a host may
    // deliver a change on its audio thread while a display is being built or destroyed, and the call must not reach a
    // half-built object (a pure virtual call) or one whose type is being unwound.
    void startListening();
    void stopListening();

    void applyStyle(const ValueDisplayStyle& newStyle);
    // Any thread, from the subclasses' parameterChanged once they stored the new value.
    void valueChanged();
    virtual int numColumns() const = 0;
    virtual Column column(int index) const = 0;

    juce::AudioProcessorValueTreeState& state;

private:
    const juce::StringArray ids;
    ValueDisplayStyle style;
    bool controlsVisible = false, hovered = false, pressed = false;
    std::atomic<bool> repaintPending { false };
};

// "-12.3 dB": one decimal; anything that rounds to zero (a negative zero included) shows "0.0 dB".
juce::String formatDecibels(float db);
} // namespace ui_core
