/*
 * Paints a label that takes no input, driven by a TextLabelStyle. setStyle and resized recompute
 * the text area, inset by the style margins. paint fills the background unless it is fully
 * transparent, then draws the text, upper-cased when asked, on a single line with no horizontal
 * squashing.
 */
#include "widgets/TextLabel.h"

#include <cmath>

namespace ui_core
{
TextLabel::TextLabel(const juce::String& labelText) : text(labelText)
{
    setInterceptsMouseClicks(false, false);
    setWantsKeyboardFocus(false);
}

void TextLabel::setStyle(const TextLabelStyle& newStyle)
{
    if (newStyle == style)
        return;
    style = newStyle;
    updateTextArea();
    repaint();
}

int TextLabel::getPreferredHeight() const
{
    // Example: with an 11 px font and innerMarginY 0, natural is 11, which rounds up to 11, so a
    // minimumHeight of 14 wins.
    const float natural = style.font.getHeight() + 2.0f * (float) style.innerMarginY;
    return juce::jmax(style.minimumHeight, (int) std::ceil(natural));
}

void TextLabel::updateTextArea()
{
    // Width and height are clamped at zero, so margins larger than the component give an empty
    // area instead of a negative one.
    textArea = { (float) style.innerMarginX, (float) style.innerMarginY,
                 (float) juce::jmax(0, getWidth() - 2 * style.innerMarginX),
                 (float) juce::jmax(0, getHeight() - 2 * style.innerMarginY) };
}

void TextLabel::paint(juce::Graphics& g)
{
    if (style.background.getAlpha() != 0)
    {
        g.setColour(style.background);
        g.fillRect(getLocalBounds());
    }
    g.setColour(isEnabled() ? style.textColour : style.disabledTextColour);
    g.setFont(style.font);
    g.drawFittedText(style.upperCase ? text.toUpperCase() : text, textArea.toNearestInt(),
                     juce::Justification(style.justification), 1, 1.0f);
}

void TextLabel::resized()
{
    updateTextArea();
}
} // namespace ui_core
