/*
 * Builds the shared PropertiesFile options and creates the three per-user files from them. The
 * application name becomes the file's base name, with ".xml" appended. Each create call returns a
 * new object that reads its file afresh.
 */
#include "presets/PluginPreferences.h"

namespace Service
{
juce::PropertiesFile::Options PluginPreferences::makeOptions(const juce::String& applicationName)
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.folderName = "Korvath Instruments";
    options.filenameSuffix = ".xml";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.commonToAllUsers = false;
    // Keys are compared case-sensitively, so "uiScale" and "UIScale" are different keys.
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    // Writers call saveIfNeeded() before they let go, so this delay never elapses.
    options.millisecondsBeforeSaving = 3000;
    options.processLock = nullptr;
    return options;
}

std::unique_ptr<juce::PropertiesFile> PluginPreferences::createPropertiesFile()
{
    // The file is stored as "plugin-preferences.xml" in the company folder.
    return std::make_unique<juce::PropertiesFile>(makeOptions("plugin-preferences"));
}

std::unique_ptr<juce::PropertiesFile> PluginPreferences::createThemeSettingsFile()
{
    return std::make_unique<juce::PropertiesFile>(makeOptions("theme-settings"));
}

std::unique_ptr<juce::PropertiesFile> PluginPreferences::createArtistSettingsFile()
{
    return std::make_unique<juce::PropertiesFile>(makeOptions("artist-settings"));
}
} // namespace Service
