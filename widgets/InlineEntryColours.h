// Colours of the bare text editors that open over a value control: themed text, caret and selection on a
// transparent field, since the control paints its own backdrop.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui_core
{
// Selection tint: the entry's text colour as light as the styled text field's highlight (0.3), so the selected
// text keeps its own colour instead of JUCE's default white on teal.
constexpr float kEntrySelectionAlpha = 0.3f;

inline void applyInlineEntryColours(juce::TextEditor& editor, juce::Colour text, juce::Colour caret)
{
    editor.setColour(juce::TextEditor::textColourId, text);
    editor.setColour(juce::TextEditor::highlightedTextColourId, text);
    editor.setColour(juce::TextEditor::highlightColourId, text.withMultipliedAlpha(kEntrySelectionAlpha));
    editor.setColour(juce::CaretComponent::caretColourId, caret);
    editor.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor.setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
}
} // namespace ui_core
