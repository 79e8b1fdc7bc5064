/*
 * Reads and writes editor preferences in the plugin-preferences file. The UI scale sits under one
 * key shared by every plug-in name. Size and grid strength are keyed per plug-in name, so plug-ins
 * sharing the file keep their own values. Each call opens its own file object, and each store
 * saves before letting it go.
 */
#include "presets/EditorPreferencesStore.h"

#include "presets/PluginPreferences.h"

namespace Service
{
namespace
{
constexpr const char* kUiScaleKey = "uiScale";

// For example, the name "P" gives the key "P.editorWidth".
juce::String widthKey(const juce::String& pluginName) { return pluginName + ".editorWidth"; }
juce::String heightKey(const juce::String& pluginName) { return pluginName + ".editorHeight"; }
juce::String gridStrengthKey(const juce::String& pluginName) { return pluginName + ".gridStrength"; }
} // namespace

EditorPreferences EditorPreferencesStore::load(const juce::String& pluginName)
{
    // The struct's member defaults are the fallbacks: a scale of 1.0, and zeros for size and grid,
    // where a zero size means it was never remembered.
    const EditorPreferences defaults;
    const auto file = PluginPreferences::createPropertiesFile();

    EditorPreferences preferences;
    // Values are returned as stored, with no clamping here.
    preferences.uiScale = file->getDoubleValue(kUiScaleKey, defaults.uiScale);
    preferences.editorWidth = file->getIntValue(widthKey(pluginName), defaults.editorWidth);
    preferences.editorHeight = file->getIntValue(heightKey(pluginName), defaults.editorHeight);
    preferences.gridStrength = file->getIntValue(gridStrengthKey(pluginName), defaults.gridStrength);
    return preferences;
}

bool EditorPreferencesStore::storeUiScale(double uiScale)
{
    const auto file = PluginPreferences::createPropertiesFile();
    file->setValue(kUiScaleKey, uiScale);
    return file->saveIfNeeded();
}

bool EditorPreferencesStore::storeEditorSize(const juce::String& pluginName, int width, int height)
{
    const auto file = PluginPreferences::createPropertiesFile();
    // Width and height are both set before a single save, so they are written together.
    file->setValue(widthKey(pluginName), width);
    file->setValue(heightKey(pluginName), height);
    return file->saveIfNeeded();
}

bool EditorPreferencesStore::storeGridStrength(const juce::String& pluginName, int gridStrength)
{
    const auto file = PluginPreferences::createPropertiesFile();
    // Stored without a range check; load hands the value back unchanged.
    file->setValue(gridStrengthKey(pluginName), gridStrength);
    return file->saveIfNeeded();
}
} // namespace Service
