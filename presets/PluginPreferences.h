// The three per-user properties files ("plugin-preferences", "theme-settings", "artist-settings") in the folder
// Korvath Instruments of the home folder. Each is created, used and destroyed within one operation; no file stays open.
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace Service
{
class PluginPreferences
{
public:
    // Editor size, UI scale and grid strength.
    static std::unique_ptr<juce::PropertiesFile> createPropertiesFile();
    // Colours, glow and contrast.
    static std::unique_ptr<juce::PropertiesFile> createThemeSettingsFile();
    // Artist name and whether to ask for it.
    static std::unique_ptr<juce::PropertiesFile> createArtistSettingsFile();

    // The options every file shares, for the given application name (which is also the file's base name).
    static juce::PropertiesFile::Options makeOptions(const juce::String& applicationName);
};
} // namespace Service
