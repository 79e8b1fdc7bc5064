/*
 * Holds an ordered list of options and a selected id, and paints a caption over the selected
 * option's text. A mouse press opens a PopupMenu built from the options. A chosen item comes back
 * through handleMenuResult, which updates the selection for plain options and reports every
 * non-zero id through onSelect. Options with a ticked predicate act as commands: the menu asks the
 * predicate for their tick, and choosing one leaves the selection alone.
 */
#include "widgets/InlineComboBox.h"

#include "widgets/CaptionValueText.h"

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
    // The menu opens at least as wide as the box.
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
    // Runs for any non-zero id, commands and ids matching no option included.
    if (onSelect)
        onSelect(id);
}

void InlineComboBox::showPopupMenu()
{
    // The menu result arrives later; the safe pointer drops it if the box has been deleted by
    // then.
    juce::Component::SafePointer<InlineComboBox> safeThis(this);
    buildPopupMenu().showMenuAsync(popupOptions(), [safeThis](int result) {
        if (safeThis != nullptr)
            safeThis->handleMenuResult(result);
    });
}

void InlineComboBox::paint(juce::Graphics& g)
{
    // A disabled or hidden box draws its caption and value at 40% opacity.
    const float opacity = (isEnabled() && isVisible()) ? 1.0f : kDisabledOpacity;
    const auto bounds = getLocalBounds().toFloat();

    if (isEnabled() && hovered)
    {
        g.setColour(style.hoverFill.withMultipliedAlpha(style.hoverFillAlpha));
        g.fillRoundedRectangle(bounds, style.cornerRadius);
        g.setColour(style.hoverBorder.withMultipliedAlpha(style.hoverBorderAlpha));
        // Reduced by half the border width so the stroke stays inside the bounds; a width of 1
        // insets by 0.5.
        g.drawRoundedRectangle(bounds.reduced(style.borderWidth / 2.0f), style.cornerRadius, style.borderWidth);
    }

    paintCaptionAndValue(g, style, getLocalBounds(), caption, getDisplayedText(), opacity);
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
