// The look the editor's dialogs share (artist name, update check): a rounded card in the surface colour with a thin
// outline, a one-line title and wrapped body text, all from the design tokens.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace dialog_card
{
inline constexpr int kPadding = 24;
// The cards shown over the plot (the test signal's progress and report) keep this far from the plot's edge.
inline constexpr int kPlotMargin = 16;

juce::Font titleFont();
juce::Font bodyFont();
juce::Colour titleColour();
juce::Colour bodyColour();
// The space between the title and the body.
int gapBelowTitle();

// A text as a card draws it: its font and the box it is laid out in (wrapped to the box's width), in the card's
// coordinates. Tests lay the text out again in the box to prove that it fits.
struct ShownText
{
    juce::String text;
    juce::Font font;
    juce::Rectangle<float> bounds;
};

// Body text wrapped to the width, top-left, with the dialogs' line spacing.
juce::TextLayout layoutBody(const juce::String& text, float width, juce::Colour colour);
// The same in any font.
juce::TextLayout layoutText(const juce::String& text, const juce::Font& font, float width, juce::Colour colour);

// The card over the whole of bounds: fill and outline.
void paintCard(juce::Graphics& g, juce::Rectangle<float> bounds);

// The card with its one-line title and, a gap below it, the wrapped body text, both inside the padding.
void paintCardWithText(juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& title,
                       const juce::String& body);
} // namespace dialog_card
