// A passive one-line text whose look comes from a style record; it never takes clicks or focus.
#pragma once

#include "widgets/TextLabelStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui_core
{
class TextLabel : public juce::Component
{
public:
    explicit TextLabel(const juce::String& text);

    void setStyle(const TextLabelStyle& newStyle);
    const TextLabelStyle& getStyle() const noexcept { return style; }
    const juce::String& getText() const noexcept { return text; }

    // The larger of the minimum height and the font height plus both vertical margins, in whole pixels.
    int getPreferredHeight() const;

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void updateTextArea();

    TextLabelStyle style;
    const juce::String text;
    juce::Rectangle<float> textArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TextLabel)
};
} // namespace ui_core
