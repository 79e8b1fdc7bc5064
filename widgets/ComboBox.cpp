/*
 * Draws a combo box entirely from a ComboBoxStyle and keeps the base class's inner text label
 * hidden. paint picks one colour set by state, in the order disabled, pressed, hover, idle. It
 * then fills and borders the box, draws the text or placeholder, and draws a downward triangle in
 * the arrow area. The popup gets its own look through popupLookAndFeel, which is set only around
 * the base class's showPopup and then swapped back.
 */
#include "widgets/ComboBox.h"

namespace ui_core
{
ComboBox::ComboBox()
{
    // The popup look is styled before any popup can open, and again in setStyle, showPopup and
    // lookAndFeelChanged.
    popupLookAndFeel.setStyle(style.popup);
    hideInnerLabel();
}

ComboBox::~ComboBox()
{
    // Clears any look set on the box before the popupLookAndFeel member is destroyed, which
    // happens ahead of the base class.
    setLookAndFeel(nullptr);
}

// The base class can give the box a new label after a look change, so the label is hidden in the
// constructor, after every look change and at the start of each paint. Making its colours
// transparent keeps it unseen even if something shows it again.
void ComboBox::hideInnerLabel()
{
    for (auto* child : getChildren())
    {
        if (auto* inner = dynamic_cast<juce::Label*>(child))
        {
            inner->setVisible(false);
            inner->setInterceptsMouseClicks(false, false);
            inner->setColour(juce::Label::textColourId, juce::Colours::transparentBlack);
            inner->setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        }
    }
}

void ComboBox::setStyle(const ComboBoxStyle& newStyle)
{
    if (newStyle == style)
        return;
    style = newStyle;
    setJustificationType(juce::Justification(style.justification));
    popupLookAndFeel.setStyle(style.popup);
    repaint();
}

ComboBox::State ComboBox::currentState() const
{
    // Disabled outranks everything else. An open popup counts as pressed even when the mouse has
    // left the box.
    if (! isEnabled())
        return State::Disabled;
    if (isPopupActive() || isMouseButtonDown())
        return State::Pressed;
    if (isMouseOver(true))
        return State::Hover;
    return State::Idle;
}

juce::Rectangle<float> ComboBox::contentArea() const
{
    return getLocalBounds().reduced(style.innerMarginX, style.innerMarginY).toFloat();
}

// Takes a strip at the right of the content, clipped to the content's width. For example, a box
// 100 wide with innerMarginX 8 has content from 8 to 92, so an arrowWidth of 16 gives 76 to 92.
juce::Rectangle<float> ComboBox::getArrowArea() const
{
    const auto content = contentArea();
    if (style.arrowWidth <= 0)
        return {};
    const float width = juce::jmin((float) style.arrowWidth, content.getWidth());
    return content.withLeft(content.getRight() - width);
}

juce::Rectangle<float> ComboBox::getTextArea() const
{
    auto content = contentArea();
    if (style.arrowWidth > 0)
    {
        const float arrow = juce::jmin((float) style.arrowWidth, content.getWidth());
        // The gap between text and arrow is half the horizontal margin, but at least 2. In the
        // example above it is 4, so the text spans 8 to 72.
        const float gap = juce::jmax((float) style.innerMarginX / 2.0f, 2.0f);
        content.setWidth(juce::jmax(0.0f, content.getWidth() - arrow - gap));
    }
    return content;
}

void ComboBox::paint(juce::Graphics& g)
{
    hideInnerLabel();

    const auto state = currentState();
    const bool focused = hasKeyboardFocus(true);
    const auto bounds = getLocalBounds().toFloat();

    // Starts from the idle set; the switch replaces all five values for the other states.
    juce::Colour fill = style.fillIdle, border = style.borderIdle, text = style.textIdle, arrow = style.arrowIdle;
    float fillAlpha = style.fillAlphaIdle;
    switch (state)
    {
        case State::Disabled:
            fill = style.fillDisabled, fillAlpha = style.fillAlphaDisabled;
            border = style.borderDisabled, text = style.textDisabled, arrow = style.arrowDisabled;
            break;
        case State::Pressed:
            fill = style.fillPressed, fillAlpha = style.fillAlphaPressed;
            border = style.borderPressed, text = style.textPressed, arrow = style.arrowPressed;
            break;
        case State::Hover:
            fill = style.fillHover, fillAlpha = style.fillAlphaHover;
            border = style.borderHover, text = style.textHover, arrow = style.arrowHover;
            break;
        case State::Idle: break;
    }

    g.setColour(fill.withMultipliedAlpha(fillAlpha));
    g.fillRoundedRectangle(bounds, style.cornerRadius);

    if (style.borderWidth > 0.0f)
    {
        // The focus border wins only when it is enabled, the box is focused and the colour is not
        // transparent. Otherwise the state's border is kept.
        if (style.focusBorderEnabled && focused && ! style.borderFocused.isTransparent())
            border = style.borderFocused;
        if (! border.isTransparent())
        {
            g.setColour(border);
            // Drawn inset by half the stroke width, so the whole stroke stays inside the bounds.
            g.drawRoundedRectangle(bounds.reduced(style.borderWidth / 2.0f), style.cornerRadius, style.borderWidth);
        }
    }

    auto shown = getText();
    juce::Colour textColour = text;
    // When nothing is selected, the placeholder text is shown in the placeholder colour. The focus
    // colour is never applied to the placeholder or to a disabled box.
    if (shown.isEmpty())
    {
        shown = getTextWhenNothingSelected();
        textColour = style.placeholder;
    }
    else if (focused && state != State::Disabled && ! style.textFocused.isTransparent())
    {
        textColour = style.textFocused;
    }
    if (style.upperCase)
        shown = shown.toUpperCase();

    g.setColour(textColour);
    g.setFont(style.font);
    // One line at a minimum horizontal scale of 1, so long text is never squashed.
    g.drawFittedText(shown, getTextArea().toNearestInt(), juce::Justification(style.justification), 1, 1.0f);

    if (style.arrowWidth > 0)
    {
        const auto area = getArrowArea();
        const auto content = contentArea();
        // The triangle is inset by 35% of each margin and centred in the arrow area. Its
        // half-width is a quarter of the inner width, but at least 2. For example, an arrow area
        // 16 wide with innerMarginX 8 gives an inset of 2.8, an inner width of 10.4 and a
        // half-width of 2.6.
        const float mx = 0.35f * (float) style.innerMarginX;
        const float my = 0.35f * (float) style.innerMarginY;
        const float innerWidth = area.getWidth() - 2.0f * mx;
        const float innerHeight = content.getHeight() - 2.0f * my;
        const float halfWidth = innerWidth <= 0.0f ? 2.0f : juce::jmax(2.0f, innerWidth / 4.0f);
        const float halfHeight = innerHeight <= 0.0f ? 1.5f : juce::jmax(1.5f, 0.2f * innerHeight);
        const float x = area.getX() + mx + innerWidth / 2.0f;
        const float y = content.getY() + my + innerHeight / 2.0f;

        juce::Path triangle;
        triangle.addTriangle(x - halfWidth, y - halfHeight, x + halfWidth, y - halfHeight, x, y + halfHeight);
        g.setColour(arrow);
        g.fillPath(triangle);
    }
}

void ComboBox::resized()
{
    // The base class lays out its children only when the box has a positive width and height.
    if (getWidth() > 0 && getHeight() > 0)
        juce::ComboBox::resized();
}

void ComboBox::showPopup()
{
    popupLookAndFeel.setStyle(style.popup);

    // Restore exactly what was there: nothing of our own when the look was inherited.
    auto& inherited = getParentComponent() != nullptr ? getParentComponent()->getLookAndFeel()
                                                      : juce::LookAndFeel::getDefaultLookAndFeel();
    // getLookAndFeel returns the parent's look when none is set on the box, so in that case
    // nullptr is saved. Restoring nullptr lets the box go on inheriting its look rather than
    // fixing the parent's look onto it.
    auto* previous = &getLookAndFeel() == &inherited ? nullptr : &getLookAndFeel();

    // The popup look is set just for the base class's showPopup and put back right after it.
    setLookAndFeel(&popupLookAndFeel);
    juce::ComboBox::showPopup();
    setLookAndFeel(previous);
}

void ComboBox::lookAndFeelChanged()
{
    juce::ComboBox::lookAndFeelChanged();
    // Runs after the base class, which may have set up a new inner label, and restyles the popup
    // for the new look.
    hideInnerLabel();
    popupLookAndFeel.setStyle(style.popup);
}

void ComboBox::focusGained(FocusChangeType cause)
{
    juce::ComboBox::focusGained(cause);
    // Repaints so that the focus border and focused text colour show.
    repaint();
}
} // namespace ui_core
