// The small upper-case caption over a value text that the number box and the inline combo box both draw.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui_core
{
// Style is any record with innerMarginX, innerMarginY, captionGap, justification, captionFont, captionColour,
// valueFont and valueColour.
template <typename Style>
void paintCaptionAndValue(juce::Graphics& g, const Style& style, juce::Rectangle<int> localBounds,
                          const juce::String& caption, const juce::String& value, float opacity)
{
    const int innerHeight = juce::jmax(0, localBounds.getHeight() - 2 * style.innerMarginY);
    const int captionHeight = juce::jmax(0, juce::jmin(innerHeight, (innerHeight - style.captionGap) / 2));
    const int innerWidth = juce::jmax(0, localBounds.getWidth() - 2 * style.innerMarginX);
    const juce::Rectangle<int> captionArea(style.innerMarginX, style.innerMarginY, innerWidth, captionHeight);
    const int valueTop = style.innerMarginY + captionHeight + juce::jmin(style.captionGap, innerHeight - captionHeight);
    const juce::Rectangle<int> valueArea(style.innerMarginX, valueTop, innerWidth,
                                         juce::jmax(0, style.innerMarginY + innerHeight - valueTop));
    const juce::Justification justification(style.justification);

    if (caption.isNotEmpty())
    {
        g.setFont(style.captionFont);
        g.setColour(style.captionColour.withMultipliedAlpha(opacity));
        g.drawText(caption.toUpperCase(), captionArea, justification, true);
    }
    g.setFont(style.valueFont);
    g.setColour(style.valueColour.withMultipliedAlpha(opacity));
    g.drawText(value, valueArea, justification, true);
}
} // namespace ui_core
