// A juce::ComboBox that paints its own rounded field, text and arrow (its inner label stays hidden) and shows
// its menu with the kit's popup look.
#pragma once

#include "widgets/ComboBoxStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui_core
{
class ComboBox : public juce::ComboBox
{
public:
    ComboBox();
    ~ComboBox() override;

    void setStyle(const ComboBoxStyle& newStyle);
    const ComboBoxStyle& getStyle() const noexcept { return style; }
    ComboBoxPopupLookAndFeel& getPopupLookAndFeel() noexcept { return popupLookAndFeel; }

    // The text area and arrow area of the current size.
    juce::Rectangle<float> getTextArea() const;
    juce::Rectangle<float> getArrowArea() const;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void showPopup() override;
    void lookAndFeelChanged() override;
    void focusGained(FocusChangeType cause) override;

private:
    enum class State
    {
        Idle,
        Hover,
        Pressed,
        Disabled
    };

    State currentState() const;
    void hideInnerLabel();
    juce::Rectangle<float> contentArea() const;

    ComboBoxStyle style;
    ComboBoxPopupLookAndFeel popupLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ComboBox)
};
} // namespace ui_core
