#include "editor/DisplaySettingsFlow.h"

#include "design/ThemeOverrides.h"
#include "editor/DeferredDeletion.h"
#include "editor/ThemeFields.h"
#include "presets/EditorPreferencesStore.h"
#include "presets/ThemeSettingsStore.h"
#include "widgets/DisplayScale.h"
#include "editor/DisplaySettingsStyle.h"

namespace display_scale = ui_core::display_scale;

DisplaySettingsFlow::DisplaySettingsFlow(juce::Component& overlayHost, WindowFit& fit, std::function<void()> refresh)
    : host(overlayHost), windowFit(fit), refreshStyles(std::move(refresh))
{
}

DisplaySettingsFlow::~DisplaySettingsFlow()
{
    panel.reset();
}

void DisplaySettingsFlow::show()
{
    // The snapshot that Cancel restores.
    theme_fields::copy(valuesAtOpen, ThemeOverrides::instance());
    valuesAtOpen.uiScale = windowFit.getAppliedUiScale();
    // The panel shows the scale in effect, which the display may cap below the preferred one; the preferred scale
    // changes only when the user picks another scale.
    preferredUiScaleAtOpen = windowFit.getPreferredUiScale();

    dismiss();
    panel = std::make_unique<ui_core::DisplaySettingsPanel>();
    panel->setStyle(ui_core::DisplaySettingsRoles::Dark());
    panel->setValues(valuesAtOpen);
    refreshAllowedScales();

    panel->onChange = [this](const ui_core::DisplaySettingsPanel::Values& v) { apply(v); };
    panel->onOK = [this](const ui_core::DisplaySettingsPanel::Values& v) {
        apply(v);
        store(v);
        dismiss();
    };
    panel->onCancel = [this] {
        apply(valuesAtOpen);
        windowFit.restorePreferredUiScale(preferredUiScaleAtOpen);
        dismiss();
    };

    panel->setAlwaysOnTop(true);
    host.addAndMakeVisible(*panel);
    panel->setBounds(host.getLocalBounds());
}

void DisplaySettingsFlow::dismiss()
{
    detachAndDeleteLater(panel);
}

void DisplaySettingsFlow::apply(const ui_core::DisplaySettingsPanel::Values& v)
{
    theme_fields::applyToTheme(v);

    windowFit.applyUiScale(display_scale::snapToStep(v.uiScale));

    refreshStyles();
}

void DisplaySettingsFlow::store(const ui_core::DisplaySettingsPanel::Values& v)
{
    Service::ThemeSettings stored;
    theme_fields::copy(stored, v);
    Service::ThemeSettingsStore::store(stored);
    // The user's choice: the scale they picked in the panel, else the preferred one as it was (never the display's cap).
    Service::EditorPreferencesStore::storeUiScale(windowFit.getPreferredUiScale());
}

void DisplaySettingsFlow::refreshAllowedScales()
{
    if (panel != nullptr)
        panel->setAllowedScales(windowFit.allowedScales());
}

