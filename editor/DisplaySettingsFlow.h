// "Display Settings" from the logo menu: the panel over the host, each edit previewed at once (theme and UI scale),
// stored on OK, and the look from before the panel opened restored on Cancel. Message thread only.
#pragma once

#include "editor/WindowFit.h"
#include "editor/DisplaySettingsPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class DisplaySettingsFlow
{
public:
    // refreshStyles: builds every style of the host again from the design tokens, which follow the theme.
    DisplaySettingsFlow(juce::Component& overlayHost, WindowFit& windowFit, std::function<void()> refreshStyles);
    // The panel goes with its owner, never after it.
    ~DisplaySettingsFlow();

    void show();
    void dismiss();
    // Applies values to the theme and the window as a preview; nothing is stored.
    void apply(const ui_core::DisplaySettingsPanel::Values& values);
    // Marks the UI scales the display can hold in the open panel; nothing when none is open.
    void refreshAllowedScales();

    ui_core::DisplaySettingsPanel* getPanel() noexcept { return panel.get(); }

private:
    void store(const ui_core::DisplaySettingsPanel::Values& values);

    juce::Component& host;
    WindowFit& windowFit;
    std::function<void()> refreshStyles;
    std::unique_ptr<ui_core::DisplaySettingsPanel> panel;
    // What Cancel restores.
    ui_core::DisplaySettingsPanel::Values valuesAtOpen;
    float preferredUiScaleAtOpen = 1.0f;

    JUCE_DECLARE_NON_COPYABLE(DisplaySettingsFlow)
};
