// A compact caption-over-value selector that opens a popup menu of its options when clicked.
#pragma once

#include "widgets/InlineComboBoxStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace ui_core
{
class InlineComboBox : public juce::Component, public juce::SettableTooltipClient
{
public:
    struct Option
    {
        juce::String label;
        juce::String displayText; // shown in the box when not empty, else the label
        int id = 0;
        bool separator = false;
        std::function<bool()> ticked; // options with a predicate act as commands, not selections
    };

    explicit InlineComboBox(const juce::String& caption);
    ~InlineComboBox() override;

    void addOption(const juce::String& label, int id, const juce::String& displayText = {});
    void addOption(Option option);
    const std::vector<Option>& getOptions() const noexcept { return options; }

    void setStyle(const InlineComboBoxStyle& newStyle);
    const InlineComboBoxStyle& getStyle() const noexcept { return style; }
    const juce::String& getCaption() const noexcept { return caption; }

    // -1 means nothing is selected.
    int getSelectedId() const noexcept { return selectedId; }
    void setSelectedId(int id);

    // The text the box shows for the selected id; empty when no plain option has it.
    juce::String getDisplayedText() const;

    void showPopupMenu();
    juce::PopupMenu buildPopupMenu();
    juce::PopupMenu::Options popupOptions();
    // What choosing a menu item does; 0 (dismissed) does nothing.
    void handleMenuResult(int id);

    ComboBoxPopupLookAndFeel& getPopupLookAndFeel() noexcept { return popupLookAndFeel; }

    std::function<void(int)> onSelect;

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void enablementChanged() override;

private:
    juce::String caption;
    InlineComboBoxStyle style;
    ComboBoxPopupLookAndFeel popupLookAndFeel;
    std::vector<Option> options;
    int selectedId = -1;
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(InlineComboBox)
};
} // namespace ui_core
