/*
 * Clears the high-contrast flag, loads stored theme settings, replaces non-finite values with
 * defaults, then applies them to the theme.
 */
#include "editor/EditorTheme.h"

#include "design/ThemeOverrides.h"
#include "editor/ThemeFields.h"
#include "presets/ThemeSettingsStore.h"

void loadThemeIntoOverrides()
{
    ThemeOverrides::instance().clearSystemHighContrast();
    auto stored = Service::ThemeSettingsStore::load();
    theme_fields::replaceNonFinite(stored, Service::ThemeSettings());
    theme_fields::applyToTheme(stored);
}
