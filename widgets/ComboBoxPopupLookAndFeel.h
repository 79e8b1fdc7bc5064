// Popup menus of the combo boxes (and the editor's context menus): JUCE's V4 look with the kit's font and colours.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <tuple>

namespace ui_core
{
struct ComboBoxPopupStyle
{
    juce::Font font { 15.0f };
    juce::Colour backgroundColour { 0xff263238 };
    juce::Colour textColour { juce::Colours::white };
    juce::Colour highlightedTextColour { juce::Colours::white };
    juce::Colour highlightedBackgroundColour { 0xff42a2c8 };

    auto fields() const
    {
        return std::tie(font, backgroundColour, textColour, highlightedTextColour, highlightedBackgroundColour);
    }
    bool operator==(const ComboBoxPopupStyle& other) const { return fields() == other.fields(); }
    bool operator!=(const ComboBoxPopupStyle& other) const { return ! (*this == other); }
};

class ComboBoxPopupLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ComboBoxPopupLookAndFeel();

    void setStyle(const ComboBoxPopupStyle& newStyle);
    const ComboBoxPopupStyle& getStyle() const noexcept { return style; }

    juce::Font getPopupMenuFont() override;

private:
    void applyColours();

    ComboBoxPopupStyle style;
};
} // namespace ui_core
