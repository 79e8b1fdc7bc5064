// A text field styled from a record that reports Return, Escape, Up, Down and focus loss through its own callbacks.
#pragma once

#include "widgets/TextEditorStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui_core
{
class TextEditor : public juce::TextEditor
{
public:
    explicit TextEditor(const juce::String& name);

    void setStyle(const TextEditorStyle& newStyle);
    const TextEditorStyle& getStyle() const noexcept { return style; }
    void applyStyle();

    // Separate from juce::TextEditor's onReturnKey/onEscapeKey/onFocusLost, which stay with the base class.
    std::function<void()> onReturnPressed, onEscapePressed, onUpPressed, onDownPressed, onEditorFocusLost;

    bool keyPressed(const juce::KeyPress& key) override;
    void focusLost(FocusChangeType cause) override;

private:
    TextEditorStyle style;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TextEditor)
};
} // namespace ui_core
