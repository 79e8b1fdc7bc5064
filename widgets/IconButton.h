// A button showing one single-colour SVG icon, tinted per state, on a rounded background.
#pragma once

#include "widgets/IconButtonStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ui_core
{
class IconButton : public juce::Button
{
public:
    explicit IconButton(const juce::String& name);

    void setStyle(const IconButtonStyle& newStyle);
    const IconButtonStyle& getStyle() const noexcept { return style; }

    // Replaces the artwork; text that does not parse leaves the button without an icon.
    void setSVG(const char* svgText);

    // Null when the text is not SVG.
    static std::unique_ptr<juce::Drawable> createDrawableFromSVG(const char* svgText);

    // A copy with the artwork's opaque black replaced by the colour; null for a null drawable.
    static std::unique_ptr<juce::Drawable> tintedCopy(juce::Drawable* source, juce::Colour colour);

    void rebuildIconCaches();
    void layoutIcon();

    // The prepared copies, for inspection; null when there is no artwork.
    const juce::Drawable* getNormalIcon() const noexcept { return normalIcon.get(); }
    const juce::Drawable* getHoverIcon() const noexcept { return hoverIcon.get(); }
    const juce::Drawable* getPressedIcon() const noexcept { return pressedIcon.get(); }
    const juce::Drawable* getDisabledIcon() const noexcept { return disabledIcon.get(); }
    const juce::Drawable* getToggledIcon() const noexcept { return toggledIcon.get(); }

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    void resized() override;
    void focusGained(FocusChangeType cause) override;

private:
    IconButtonStyle style;
    std::unique_ptr<juce::Drawable> source;
    std::unique_ptr<juce::Drawable> normalIcon, hoverIcon, pressedIcon, disabledIcon, toggledIcon;
    bool showFocusOutline = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(IconButton)
};
} // namespace ui_core
