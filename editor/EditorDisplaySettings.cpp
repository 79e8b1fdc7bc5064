// The display settings panel: live preview of the theme and UI scale, stored on OK, restored on Cancel; and rebuilding
// every style when the theme changes.
#include "editor/PluginProcessorEditor.h"

#include "design/FontCatalog.h"
#include "design/ThemeOverrides.h"
#include "editor/DeferredDeletion.h"
#include "presets/EditorPreferencesStore.h"
#include "presets/ThemeSettingsStore.h"
#include "widgets/DisplayScale.h"
#include "widgets/DisplaySettingsStyle.h"
#include "widgets/WarningOverlayStyle.h"

namespace display_scale = ui_core::display_scale;

// Snapshots the current theme and UI scale, builds a fresh panel from them, and wires change, OK
// and Cancel.
void PluginProcessorEditor::showDisplaySettings()
{
    // The snapshot that Cancel restores.
    const auto& theme = ThemeOverrides::instance();
    cachedDisplaySettings.primaryHue = theme.primaryHue;
    cachedDisplaySettings.secondaryHue = theme.secondaryHue;
    cachedDisplaySettings.primarySaturationScale = theme.primarySaturationScale;
    cachedDisplaySettings.secondarySaturationScale = theme.secondarySaturationScale;
    cachedDisplaySettings.glowEnabled = theme.glowEnabled;
    cachedDisplaySettings.glowIntensity = theme.glowIntensity;
    cachedDisplaySettings.inputLevelOverlayEnabled = theme.inputLevelOverlayEnabled;
    cachedDisplaySettings.uiScale = appliedUiScale;
    cachedDisplaySettings.contrastMode = theme.contrastMode;
    // The panel shows the scale in effect, which the display may cap below the preferred one; the preferred scale
    // changes only when the user picks another scale.
    preferredUiScaleAtOpen = preferredUiScale;

    // Any panel already open is scheduled for deletion before the new one replaces it.
    dismissDisplaySettings();
    displaySettingsPanel = std::make_unique<ui_core::DisplaySettingsPanel>();
    displaySettingsPanel->setStyle(ui_core::DisplaySettingsRoles::Dark());
    displaySettingsPanel->setValues(cachedDisplaySettings);
    // Limits the scale choices to those that fit the current display area.
    refreshAllowedScales();

    // Each change is previewed at once, and nothing is stored until OK.
    displaySettingsPanel->onChange = [this](const ui_core::DisplaySettingsPanel::Values& v) { applyDisplaySettings(v); };
    displaySettingsPanel->onOK = [this](const ui_core::DisplaySettingsPanel::Values& v) {
        applyDisplaySettings(v);
        storeDisplaySettings(v);
        dismissDisplaySettings();
    };
    displaySettingsPanel->onCancel = [this] {
        // Reapplying the snapshot restores the applied scale, but applyDisplaySettings also
        // overwrites preferredUiScale, so it is put back to its value at open.
        applyDisplaySettings(cachedDisplaySettings);
        preferredUiScale = preferredUiScaleAtOpen;
        dismissDisplaySettings();
    };

    displaySettingsPanel->setAlwaysOnTop(true);
    addAndMakeVisible(*displaySettingsPanel);
    displaySettingsPanel->setBounds(getLocalBounds());
}

void PluginProcessorEditor::dismissDisplaySettings()
{
    detachAndDeleteLater(displaySettingsPanel);
}

// Clamps the hues and glow intensity to 0..1, the saturation scales to the ThemeOverrides limits,
// and the contrast mode to at most 3. The window is rescaled only when the snapped scale differs.
void PluginProcessorEditor::applyDisplaySettings(const ui_core::DisplaySettingsPanel::Values& v)
{
    auto& theme = ThemeOverrides::instance();
    const float minScale = ThemeOverrides::kMinSaturationScale, maxScale = ThemeOverrides::kMaxSaturationScale;
    theme.primaryHue = juce::jlimit(0.0f, 1.0f, v.primaryHue);
    theme.secondaryHue = juce::jlimit(0.0f, 1.0f, v.secondaryHue);
    theme.primarySaturationScale = juce::jlimit(minScale, maxScale, v.primarySaturationScale);
    theme.secondarySaturationScale = juce::jlimit(minScale, maxScale, v.secondarySaturationScale);
    theme.glowEnabled = v.glowEnabled;
    theme.inputLevelOverlayEnabled = v.inputLevelOverlayEnabled;
    theme.glowIntensity = juce::jlimit(0.0f, 1.0f, v.glowIntensity);
    theme.bumpGeneration();
    theme.contrastMode = juce::jmin<std::uint8_t>(v.contrastMode, 3);
    theme.bumpGeneration();

    // sameScale compares against the applied scale, so a value that snaps to the current step
    // leaves the window alone.
    const float scale = display_scale::snapToStep(v.uiScale);
    if (! display_scale::sameScale(scale, appliedUiScale))
    {
        // The window frame is measured before rescaling, and only while a native window exists;
        // otherwise the last measured chrome is kept.
        if (hasNativeWindow())
            windowChrome = measureWindowChrome();
        preferredUiScale = appliedUiScale = scale;
        fitLogicalSizeToDisplay();
        applyScaleTransform();
        const auto area = availableDisplayArea();
        // The area is grown by the frame size, so the check covers the whole window, not just its
        // content.
        keepStandaloneWindowOnScreen(area.withSize(area.getWidth() + windowChrome.x, area.getHeight() + windowChrome.y));
        refreshAllowedScales();
    }

    // Styles are rebuilt on every call, since the theme may have changed even when the scale did
    // not.
    refreshAllStyles();
}

void PluginProcessorEditor::storeDisplaySettings(const ui_core::DisplaySettingsPanel::Values& v)
{
    // Stores the panel's values field by field; the UI scale goes to a separate preferences store.
    Service::ThemeSettings stored;
    stored.primaryHue = v.primaryHue;
    stored.secondaryHue = v.secondaryHue;
    stored.primarySaturationScale = v.primarySaturationScale;
    stored.secondarySaturationScale = v.secondarySaturationScale;
    stored.glowEnabled = v.glowEnabled;
    stored.glowIntensity = v.glowIntensity;
    stored.inputLevelOverlayEnabled = v.inputLevelOverlayEnabled;
    stored.contrastMode = v.contrastMode;
    Service::ThemeSettingsStore::store(stored);
    // The user's choice: the scale they picked in the panel, else the preferred one as it was (never the display's cap).
    Service::EditorPreferencesStore::storeUiScale(preferredUiScale);
}

// Does nothing without a panel. Otherwise it converts the display area to logical size with
// hostScaleFactor and passes the resulting width and height to allowedSteps.
void PluginProcessorEditor::refreshAllowedScales()
{
    if (displaySettingsPanel == nullptr)
        return;
    const auto area = availableDisplayArea();
    displaySettingsPanel->setAllowedScales(
        display_scale::allowedSteps(display_scale::logicalExtent(area.getWidth(), hostScaleFactor),
                                    display_scale::logicalExtent(area.getHeight(), hostScaleFactor)));
}

void PluginProcessorEditor::refreshAllStyles()
{
    // Every style is read from the design tokens, which follow the theme: each is built again and set.
    topPanel.setStyle(ui_core::HorizontalStripRoles::TopPanel());
    logoButton.setStyle(ui_core::MultiLayerLogoButtonRoles::KorvathPortrait(64, 2));
    playButton.setStyle(ui_core::IconRoles::AccentAttentionPanelFill());
    freezeButton.setStyle(ui_core::IconRoles::AccentAttentionPanelFill());
    saveButton.setStyle(ui_core::IconRoles::NeutralCompactPanelFill());

    auto scaleStyle = ui_core::ScaleDisplayRoles::NeutralDark();
    scaleStyle.valueFont = ui_core::FontCatalog::mono(ui_core::FontWeight::Regular, 15.0f);
    scaleDisplay.setStyle(scaleStyle);
    scaleControlsPanel.setStyle(ui_core::ScaleControlsPanelRoles::Popup());
    for (auto* box : { &latencyXBox, &latencyYBox })
        box->setStyle(ui_core::NumberBoxRoles::LatencyCompensation());
    smoothingDisplay.setStyle(ui_core::SmoothingDisplayRoles::NeutralDark());
    smoothingControlsPanel.setStyle(ui_core::ScaleControlsPanelRoles::Popup());
    smoothingControlsPanel.getSmoothingKnob().getTextEntry().setStyle(ui_core::SliderTextEntryRoles::Standard());
    // The two combos held by pointer are skipped when they do not exist.
    for (auto* combo : { &algorithmCombo, captureLengthCombo.get(), &modeCombo, timeWindowCombo.get() })
        if (combo != nullptr)
            combo->setStyle(ui_core::InlineComboBoxRoles::Minimal());

    const auto& theme = ThemeOverrides::instance();
    visualizer.setStyle(ui_core::WaveformVisualizerRoles::Editor(theme.glowEnabled, theme.glowIntensity));
    tooltipPanel.setStyle(ui_core::TooltipDisplayRoles::StatusLine());
    warningOverlay.setStyle(ui_core::WarningOverlayRoles::SidechainDisconnected());
    // An open settings panel is restyled too, so it follows the theme it is editing.
    if (displaySettingsPanel != nullptr)
        displaySettingsPanel->setStyle(ui_core::DisplaySettingsRoles::Dark());

    // Every direct child is repainted so the new styles show at once.
    for (auto* child : getChildren())
        child->repaint();
}
