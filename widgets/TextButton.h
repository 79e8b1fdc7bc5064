// A button that draws its own one-line text on a rounded translucent background with a one-pixel outline.
#pragma once

#include "widgets/TextButtonStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ui_core
{
class TextButton : public juce::Button
{
public:
    explicit TextButton(const juce::String& name);

    void setStyle(const TextButtonStyle& newStyle);
    const TextButtonStyle& getStyle() const noexcept { return style; }

    void setText(const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    juce::Rectangle<float> getTextArea() const noexcept { return textArea; }

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    void resized() override;
    void focusLost(FocusChangeType cause) override;

private:
    void updateTextArea();

    TextButtonStyle style;
    juce::String text;
    juce::Rectangle<float> textArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TextButton)
};

struct TextButtonFactory
{
    // A button with the neutral dark style; a non-empty text is both its label and its tooltip.
    static std::unique_ptr<TextButton> makeNeutralDarkButton(const juce::String& name, const juce::String& text);
};
} // namespace ui_core
