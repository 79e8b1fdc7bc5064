// The look and behaviour flags of a styled text field.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <tuple>

namespace ui_core
{
// Value record read by TextEditor::applyStyle. Each colour with a matching alpha is multiplied by
// it there; for example, the default background is dark grey at 0.8 of its own alpha. The text,
// caret and scroll bar thumb colours have no separate alpha.
struct TextEditorStyle
{
    juce::Font font {};
    int justification = juce::Justification::centredLeft;
    juce::Colour textColour { juce::Colours::white };
    juce::Colour highlightColour { juce::Colours::lightblue };
    juce::Colour caretColour { juce::Colours::white };
    juce::Colour backgroundColour { juce::Colours::darkgrey };
    juce::Colour outlineColour { juce::Colours::grey };
    juce::Colour focusedOutlineColour { juce::Colours::lightblue };
    juce::Colour shadowColour { juce::Colours::transparentBlack };
    juce::Colour scrollBarThumbColour { juce::Colours::grey.withAlpha(0.3f) };
    float backgroundAlpha = 0.8f;
    float highlightAlpha = 0.3f;
    float outlineAlpha = 0.7f;
    float focusedOutlineAlpha = 0.8f;
    float shadowAlpha = 0.5f;
    int leftIndent = 8;
    int topIndent = 4;
    bool multiLine = false;
    bool readOnly = false;

    // Every member is tied here in order, and equality compares the tuples. TextEditor::setStyle
    // skips an equal style, so a member missing from this list would never cause a re-apply when
    // it alone changes.
    auto fields() const
    {
        return std::tie(font, justification, textColour, highlightColour, caretColour, backgroundColour, outlineColour,
                        focusedOutlineColour, shadowColour, scrollBarThumbColour, backgroundAlpha, highlightAlpha,
                        outlineAlpha, focusedOutlineAlpha, shadowAlpha, leftIndent, topIndent, multiLine, readOnly);
    }
    bool operator==(const TextEditorStyle& other) const { return fields() == other.fields(); }
    bool operator!=(const TextEditorStyle& other) const { return ! (*this == other); }
};

struct TextEditorRoles
{
    // The single-line name field of the artist-name dialog.
    static TextEditorStyle ArtistNameField();
};
} // namespace ui_core
