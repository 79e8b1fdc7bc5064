// Typed access to the "plugin-preferences" file: UI scale, remembered editor size and grid strength.
// Values come back as stored; each caller clamps or snaps them to its own range.
#pragma once

#include <juce_core/juce_core.h>

namespace Service
{
struct EditorPreferences
{
    double uiScale = 1.0;
    int editorWidth = 0; // 0: never remembered
    int editorHeight = 0;
    int gridStrength = 0; // 0 Faint, 1 Medium, 2 Strong
};

class EditorPreferencesStore
{
public:
    // pluginName prefixes the size and grid keys ("Ondrel Durud.editorWidth").
    static EditorPreferences load(const juce::String& pluginName);

    // Each returns whether the file on disk now holds the value.
    static bool storeUiScale(double uiScale);
    static bool storeEditorSize(const juce::String& pluginName, int width, int height);
    static bool storeGridStrength(const juce::String& pluginName, int gridStrength);
};
} // namespace Service
