// The small menu that opens above the logo while the mouse rests on it: four text items on a rounded panel in the
// popup colours of the neutral combo box. The editor gives each item its action and decides when the menu closes.
#pragma once

#include "widgets/ComboBoxStyle.h"
#include "widgets/TextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class LogoMenu : public juce::Component
{
public:
    static constexpr int kWidth = 170;
    static constexpr int kItemHeight = 28;
    static constexpr int kItemCount = 4;
    static constexpr int kHeight = kItemHeight * kItemCount;

    enum Item
    {
        artistName = 0,
        displaySettings,
        updateCheck,
        onlineManual
    };

    LogoMenu();

    ui_core::TextButton& getItem(Item item) noexcept { return *items[(size_t) item]; }
    static ui_core::TextButtonStyle itemStyle(const ui_core::ComboBoxStyle& comboStyle);

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    ui_core::ComboBoxStyle style;
    std::array<std::unique_ptr<ui_core::TextButton>, kItemCount> items;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LogoMenu)
};
