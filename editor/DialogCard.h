// The look the editor's dialogs share (artist name, update check): a rounded card in the surface colour with a thin
// outline, a one-line title and wrapped body text, all from the design tokens.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace dialog_card
{
inline constexpr int kPadding = 24;

juce::Font titleFont();
juce::Font bodyFont();
juce::Colour titleColour();
juce::Colour bodyColour();
// The space between the title and the body.
int gapBelowTitle();

// Body text wrapped to the width, top-left, with the dialogs' line spacing.
juce::TextLayout layoutBody(const juce::String& text, float width, juce::Colour colour);

// The card over the whole of bounds: fill and outline.
void paintCard(juce::Graphics& g, juce::Rectangle<float> bounds);

// The card with its one-line title and, a gap below it, the wrapped body text, both inside the padding.
void paintCardWithText(juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& title,
                       const juce::String& body);
} // namespace dialog_card
