#include "widgets/ComboBoxPopupLookAndFeel.h"

namespace ui_core
{
ComboBoxPopupLookAndFeel::ComboBoxPopupLookAndFeel()
{
    applyColours();
}

void ComboBoxPopupLookAndFeel::setStyle(const ComboBoxPopupStyle& newStyle)
{
    if (newStyle == style)
        return;
    style = newStyle;
    applyColours();
}

void ComboBoxPopupLookAndFeel::applyColours()
{
    setColour(juce::PopupMenu::backgroundColourId, style.backgroundColour);
    setColour(juce::PopupMenu::textColourId, style.textColour);
    setColour(juce::PopupMenu::highlightedTextColourId, style.highlightedTextColour);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, style.highlightedBackgroundColour);
}

juce::Font ComboBoxPopupLookAndFeel::getPopupMenuFont()
{
    return style.font;
}
} // namespace ui_core
