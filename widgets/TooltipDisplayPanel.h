// A one-line status display that shows the tooltip of whatever the mouse is over inside its owner, scrolling texts
// too long for the line. It polls the mouse on a timer, so it needs no listeners on the controls, and takes no clicks.
#pragma once

#include "widgets/TooltipDisplayStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui_core
{
class TooltipDisplayPanel : public juce::Component, public juce::Timer
{
public:
    explicit TooltipDisplayPanel(juce::Component& owner);
    ~TooltipDisplayPanel() override;

    void setStyle(const TooltipDisplayStyle& newStyle);
    const TooltipDisplayStyle& getStyle() const noexcept { return style; }

    const juce::String& getText() const noexcept { return text; }

    // A message of the editor's own (a result, a note on the capture), shown whenever the mouse rests on nothing with
    // a tooltip; an empty one clears it. The next poll shows it.
    void setStatusMessage(const juce::String& message) { statusMessage = message; }
    const juce::String& getStatusMessage() const noexcept { return statusMessage; }
    float getScrollOffset() const noexcept { return scrollOffset; }
    int getScrollPause() const noexcept { return scrollPause; }
    bool isScrolling() const noexcept { return scrolling; }

    // Where the mouse is, in screen coordinates; the main mouse source unless replaced (tests drive it).
    std::function<juce::Point<float>()> mouseScreenPosition;

    void timerCallback() override;
    void paint(juce::Graphics& g) override;

private:
    juce::String tooltipUnderMouse() const;
    void advanceScroll(float overflow);
    // Back to the start of the text, polling at the idle rate.
    void stopScrolling();
    juce::Rectangle<float> textArea() const;

    juce::Component& ownerComponent;
    TooltipDisplayStyle style;
    juce::String text;
    juce::String statusMessage;
    float scrollOffset = 0.0f;
    int scrollPause = 0;
    bool scrolling = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TooltipDisplayPanel)
};
} // namespace ui_core
