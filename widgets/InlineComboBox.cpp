#include "widgets/InlineComboBox.h"

namespace ui_core
{
namespace
{
constexpr float kDisabledOpacity = 0.4f;
} // namespace

InlineComboBox::InlineComboBox(const juce::String& captionText) : caption(captionText)
{
    setSize(100, 40);
    popupLookAndFeel.setStyle(style.popup);
}

InlineComboBox::~InlineComboBox() = default;

void InlineComboBox::addOption(const juce::String& label, int id, const juce::String& displayText)
{
    Option option;
    option.label = label;
    option.displayText = displayText;
    option.id = id;
    addOption(std::move(option));
}

void InlineComboBox::addOption(Option option)
{
    options.push_back(std::move(option));
    repaint();
}

void InlineComboBox::setStyle(const InlineComboBoxStyle& newStyle)
{
    if (newStyle == style)
        return;
    style = newStyle;
    popupLookAndFeel.setStyle(style.popup);
    repaint();
}

void InlineComboBox::setSelectedId(int id)
{
    if (id == selectedId)
        return;
    selectedId = id;
    repaint();
}

juce::String InlineComboBox::getDisplayedText() const
{
    for (const auto& option : options)
        if (! option.separator && ! option.ticked && option.id == selectedId)
            return option.displayText.isNotEmpty() ? option.displayText : option.label;
    return {};
}

juce::PopupMenu InlineComboBox::buildPopupMenu()
{
    juce::PopupMenu menu;
    for (const auto& option : options)
    {
        if (option.separator)
            menu.addSeparator();
        else
            menu.addItem(option.id, option.label, true, option.ticked ? option.ticked() : option.id == selectedId);
    }
    menu.setLookAndFeel(&popupLookAndFeel);
    return menu;
}

juce::PopupMenu::Options InlineComboBox::popupOptions()
{
    return juce::PopupMenu::Options().withTargetComponent(this).withMinimumWidth(getWidth());
}

void InlineComboBox::handleMenuResult(int id)
{
    if (id == 0)
        return;
    for (const auto& option : options)
    {
        if (option.separator || option.id != id)
            continue;
        if (! option.ticked)
            setSelectedId(id);
        break;
    }
    if (onSelect)
        onSelect(id);
}

void InlineComboBox::showPopupMenu()
{
    juce::Component::SafePointer<InlineComboBox> safeThis(this);
    buildPopupMenu().showMenuAsync(popupOptions(), [safeThis](int result) {
        if (safeThis != nullptr)
            safeThis->handleMenuResult(result);
    });
}

void InlineComboBox::paint(juce::Graphics& g)
{
    const float opacity = (isEnabled() && isVisible()) ? 1.0f : kDisabledOpacity;
    const auto bounds = getLocalBounds().toFloat();

    if (isEnabled() && hovered)
    {
        g.setColour(style.hoverFill.withMultipliedAlpha(style.hoverFillAlpha));
        g.fillRoundedRectangle(bounds, style.cornerRadius);
        g.setColour(style.hoverBorder.withMultipliedAlpha(style.hoverBorderAlpha));
        g.drawRoundedRectangle(bounds.reduced(style.borderWidth / 2.0f), style.cornerRadius, style.borderWidth);
    }

    const int innerHeight = juce::jmax(0, getHeight() - 2 * style.innerMarginY);
    const int captionHeight = juce::jmax(0, juce::jmin(innerHeight, (innerHeight - style.captionGap) / 2));
    const int innerWidth = juce::jmax(0, getWidth() - 2 * style.innerMarginX);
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
    g.drawText(getDisplayedText(), valueArea, justification, true);
}

void InlineComboBox::mouseDown(const juce::MouseEvent&)
{
    if (isVisible() && isEnabled())
        showPopupMenu();
}

void InlineComboBox::mouseEnter(const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void InlineComboBox::mouseExit(const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void InlineComboBox::enablementChanged()
{
    repaint();
}
} // namespace ui_core
