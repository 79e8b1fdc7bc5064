/*
 * Paints a rounded button from a TextButtonStyle: a filled background, one line of fitted text and
 * a 1 px outline, each picking its colour from the enabled, toggled, down and hover states.
 * textArea is the style's margins cut from the bounds. It is cached and recomputed whenever the
 * style, the text or the size changes.
 */
#include "widgets/TextButton.h"

namespace ui_core
{
TextButton::TextButton(const juce::String& name) : juce::Button(name)
{
    setWantsKeyboardFocus(true);
    // At construction the size is zero, so textArea stays empty until resized() runs.
    updateTextArea();
}

void TextButton::setStyle(const TextButtonStyle& newStyle)
{
    // An equal style skips the recompute and repaint.
    if (newStyle == style)
        return;
    style = newStyle;
    updateTextArea();
    repaint();
}

void TextButton::setText(const juce::String& newText)
{
    if (newText == text)
        return;
    text = newText;
    updateTextArea();
    repaint();
}

void TextButton::updateTextArea()
{
    // Margins apply on both sides, with sizes clamped at zero. Example: 100×30 with margins 8 and
    // 4 gives (8, 4, 84, 22).
    textArea = { (float) style.innerMarginX, (float) style.innerMarginY,
                 (float) juce::jmax(0, getWidth() - 2 * style.innerMarginX),
                 (float) juce::jmax(0, getHeight() - 2 * style.innerMarginY) };
}

void TextButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    const bool enabled = isEnabled();
    const bool toggled = getToggleState();

    // Fill priority: disabled, then toggled (its alpha chosen by down or hover), then down, then
    // hover. The disabled fill reuses the normal background.
    juce::Colour fill;
    if (! enabled)
        fill = style.background.withMultipliedAlpha(style.backgroundAlpha);
    else if (toggled)
        fill = style.toggledBackground.withMultipliedAlpha(down          ? style.toggledPressedBackgroundAlpha
                                                           : highlighted ? style.toggledHoverBackgroundAlpha
                                                                         : style.toggledBackgroundAlpha);
    else if (down)
        fill = style.pressedBackground.withMultipliedAlpha(style.pressedBackgroundAlpha);
    else if (highlighted)
        fill = style.hoverBackground.withMultipliedAlpha(style.hoverBackgroundAlpha);
    else
        fill = style.background.withMultipliedAlpha(style.backgroundAlpha);
    g.setColour(fill);
    g.fillRoundedRectangle(bounds, style.cornerRadius);

    // Text priority differs from the fill: down beats toggled, and a transparent toggled colour
    // falls back to textColour.
    juce::Colour textColour = style.textColour;
    if (! enabled)
        textColour = style.disabledTextColour;
    else if (down)
        textColour = style.pressedTextColour;
    else if (toggled)
        textColour = style.toggledTextColour.getAlpha() != 0 ? style.toggledTextColour : style.textColour;
    else if (highlighted)
        textColour = style.hoverTextColour;

    g.setColour(textColour);
    g.setFont(style.font);
    // One line at a minimum horizontal scale of 1.0, so the text is never squeezed narrower.
    g.drawFittedText(style.upperCase ? text.toUpperCase() : text, textArea.toNearestInt(),
                     juce::Justification(style.justification), 1, 1.0f);

    // The outline ignores the enabled state: a disabled button still gets the normal outline.
    juce::Colour outline = style.outlineColour;
    if (down)
        outline = style.pressedOutlineColour;
    else if (toggled)
        outline = style.toggledOutlineColour;
    else if (highlighted)
        outline = style.hoverOutlineColour;
    g.setColour(outline);
    // The half-pixel inset places the 1 px stroke on the pixels just inside the bounds; width and
    // height are clamped at zero.
    g.drawRoundedRectangle({ bounds.getX() + 0.5f, bounds.getY() + 0.5f, juce::jmax(0.0f, bounds.getWidth() - 1.0f),
                             juce::jmax(0.0f, bounds.getHeight() - 1.0f) },
                           style.cornerRadius, 1.0f);
}

void TextButton::resized()
{
    updateTextArea();
}

void TextButton::focusLost(FocusChangeType)
{
    repaint();
}

std::unique_ptr<TextButton> TextButtonFactory::makeNeutralDarkButton(const juce::String& name, const juce::String& text)
{
    auto button = std::make_unique<TextButton>(name);
    button->setStyle(TextButtonRoles::NeutralDark());
    // Empty text leaves both the label and the tooltip unset.
    if (text.isNotEmpty())
    {
        button->setText(text);
        button->setTooltip(text);
    }
    return button;
}
} // namespace ui_core
