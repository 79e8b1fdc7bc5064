/*
 * Builds the logo menu's four text buttons, gives each the popup look of the neutral dark combo
 * box, and stacks them in rows of kItemHeight on an outlined rounded panel. itemStyle turns a
 * combo box style into a button style, so the items look like entries of that combo's popup.
 */
#include "editor/LogoMenu.h"

LogoMenu::LogoMenu() : style(ui_core::ComboBoxRoles::NeutralDark())
{
    struct ItemText
    {
        const char* name;
        const char* text;
    };
    // Entry i becomes items[i] and getItem indexes items by the Item enum, so this order must
    // match artistName, displaySettings, updateCheck, onlineManual.
    static constexpr ItemText texts[kItemCount] = { { "logoMenuArtist", "Set Artist Name..." },
                                                    { "logoMenuTheme", "Display Settings..." },
                                                    { "logoMenuUpdate", "Check for Updates..." },
                                                    { "logoMenuManual", "Online Manual" } };
    const auto look = itemStyle(style);
    for (size_t i = 0; i < items.size(); ++i)
    {
        items[i] = std::make_unique<ui_core::TextButton>(texts[i].name);
        items[i]->setComponentID(texts[i].name);
        items[i]->setText(texts[i].text);
        items[i]->setStyle(look);
        addAndMakeVisible(*items[i]);
    }
    setSize(kWidth, kHeight);
}

ui_core::TextButtonStyle LogoMenu::itemStyle(const ui_core::ComboBoxStyle& comboStyle)
{
    const auto& popup = comboStyle.popup;
    ui_core::TextButtonStyle s;
    s.font = popup.font;
    s.justification = juce::Justification::centredLeft;
    s.textColour = popup.textColour;
    // Hover and press share the highlighted colours, so a pressed item looks the same as a hovered
    // one.
    s.hoverTextColour = s.pressedTextColour = popup.highlightedTextColour;
    s.disabledTextColour = comboStyle.textDisabled;
    s.hoverBackground = s.pressedBackground = popup.highlightedBackgroundColour;
    s.hoverBackgroundAlpha = s.pressedBackgroundAlpha = 1.0f;
    s.cornerRadius = comboStyle.cornerRadius;
    s.innerMarginX = comboStyle.innerMarginX;
    s.innerMarginY = 0;
    return s;
}

void LogoMenu::paint(juce::Graphics& g)
{
    // The popup record has no outline or radius of its own: the combo's border colour and corner radius stand in.
    constexpr float thickness = 1.0f;
    // Inset by half the stroke, so the 1-pixel outline centred on the card's edge stays inside the
    // bounds: at 170 by 112 the card spans 0.5 to 169.5 across.
    const auto card = getLocalBounds().toFloat().reduced(thickness / 2.0f);
    g.setColour(style.popup.backgroundColour);
    g.fillRoundedRectangle(card, style.cornerRadius);
    g.setColour(style.borderIdle);
    g.drawRoundedRectangle(card, style.cornerRadius, thickness);
}

void LogoMenu::resized()
{
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->setBounds(0, (int) i * kItemHeight, kWidth, kItemHeight);
}
