/*
 * Keeps the parsed SVG as a source drawable plus five tinted copies of it, one per state. Each
 * copy is fitted to a square of iconSize centred in the bounds less iconInset. setStyle and setSVG
 * rebuild the copies and then call resized, which places them. paintButton then only picks a fill
 * and a copy by state and draws the outlines. Fresh copies carry no placement, so every rebuild
 * must be followed by layoutIcon.
 */
#include "widgets/IconButton.h"

namespace ui_core
{
IconButton::IconButton(const juce::String& name) : juce::Button(name)
{
    // Takes keyboard focus so the focus outline can appear.
    setWantsKeyboardFocus(true);
}

void IconButton::setStyle(const IconButtonStyle& newStyle)
{
    if (newStyle == style)
        return;
    style = newStyle;
    // The outline flag is only refreshed here, so it stays false until a style is set.
    showFocusOutline = style.showFocusOutline;
    rebuildIconCaches();
    resized();
    repaint();
}

void IconButton::setSVG(const char* svgText)
{
    source = createDrawableFromSVG(svgText);
    rebuildIconCaches();
    resized();
    repaint();
}

std::unique_ptr<juce::Drawable> IconButton::createDrawableFromSVG(const char* svgText)
{
    if (svgText == nullptr)
        return {};
    if (auto xml = juce::XmlDocument::parse(juce::String::fromUTF8(svgText)))
        return juce::Drawable::createFromSVG(*xml);
    return {};
}

std::unique_ptr<juce::Drawable> IconButton::tintedCopy(juce::Drawable* sourceDrawable, juce::Colour colour)
{
    if (sourceDrawable == nullptr)
        return {};
    auto copy = sourceDrawable->createCopy();
    // Only opaque black is recoloured, so any other colour in the artwork stays as drawn.
    copy->replaceColour(juce::Colours::black, colour);
    return copy;
}

void IconButton::rebuildIconCaches()
{
    // Old copies are dropped first, so without a source all five stay null and no icon is drawn.
    normalIcon.reset();
    hoverIcon.reset();
    pressedIcon.reset();
    disabledIcon.reset();
    toggledIcon.reset();
    if (source == nullptr)
        return;
    normalIcon = tintedCopy(source.get(), style.iconColour);
    hoverIcon = tintedCopy(source.get(), style.iconHoverColour);
    pressedIcon = tintedCopy(source.get(), style.iconPressedColour);
    disabledIcon = tintedCopy(source.get(), style.iconDisabledColour);
    toggledIcon = tintedCopy(source.get(), style.iconToggledColour);
}

void IconButton::layoutIcon()
{
    if (normalIcon == nullptr)
        return;

    const auto area = getLocalBounds().reduced(style.iconInset);
    const int side = style.iconSize;
    if (side <= 0)
        return;

    // A square of side iconSize centred on the inset area, which it may overhang. For example, 40
    // x 40 bounds with inset 8 and size 27 give a 24 x 24 area and a box at 6.5, 6.5.
    const juce::Rectangle<float> box((float) area.getX() + (float) area.getWidth() / 2.0f - (float) side / 2.0f,
                                     (float) area.getY() + (float) area.getHeight() / 2.0f - (float) side / 2.0f,
                                     (float) side, (float) side);
    const juce::RectanglePlacement placement(juce::RectanglePlacement::centred);
    for (auto* copy : { normalIcon.get(), hoverIcon.get(), pressedIcon.get(), disabledIcon.get(), toggledIcon.get() })
        if (copy != nullptr)
            copy->setTransform(placement.getTransformToFit(copy->getDrawableBounds(), box));
}

void IconButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    const bool enabled = isEnabled();

    juce::Colour fill = style.background;
    // Disabled beats pressed, which beats hover. The idle background is used as it is, with no
    // alpha applied.
    if (! enabled)
        fill = juce::Colours::transparentBlack;
    else if (down)
        fill = style.pressedBackground.withMultipliedAlpha(style.pressedBackgroundAlpha);
    else if (highlighted)
        fill = style.hoverBackground.withMultipliedAlpha(style.hoverBackgroundAlpha);
    g.setColour(fill);
    g.fillRoundedRectangle(bounds, style.cornerRadius);

    const juce::Drawable* icon = normalIcon.get();
    // The toggled copy outranks pressed and hover, so a toggled button keeps its toggled tint
    // while held.
    if (! enabled)
        icon = disabledIcon.get();
    else if (getToggleState())
        icon = toggledIcon.get();
    else if (down)
        icon = pressedIcon.get();
    else if (highlighted)
        icon = hoverIcon.get();
    if (icon != nullptr)
        icon->draw(g, 1.0f);

    // Inset by half a pixel so the 1-pixel stroke lands inside the bounds.
    const auto outline = juce::Rectangle<float>(bounds.getX() + 0.5f, bounds.getY() + 0.5f,
                                                juce::jmax(0.0f, bounds.getWidth() - 1.0f),
                                                juce::jmax(0.0f, bounds.getHeight() - 1.0f));
    if (showFocusOutline && hasKeyboardFocus(true))
    {
        g.setColour(style.focusOutlineColour);
        g.drawRoundedRectangle(outline, style.cornerRadius, 1.0f);
    }
    // Drawn after the focus outline on the same rectangle, so on a toggled button the toggle
    // colour covers the focus colour.
    if (getToggleState())
    {
        g.setColour(style.toggleOutlineColour);
        g.drawRoundedRectangle(outline, style.cornerRadius, 1.0f);
    }
}

void IconButton::resized()
{
    if (normalIcon != nullptr)
        layoutIcon();
}

void IconButton::focusGained(FocusChangeType)
{
    repaint();
}
} // namespace ui_core
