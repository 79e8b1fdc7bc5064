/*
 * Reads and writes the artist name and the do-not-ask flag in the artist-settings properties file,
 * opening a fresh file for each call. Each store sets one key and saves at once, before its file
 * object is destroyed.
 */
#include "presets/ArtistSettingsStore.h"

#include "presets/PluginPreferences.h"

namespace Service
{
namespace
{
constexpr const char* kArtistNameKey = "artistName";
constexpr const char* kDoNotAskAgainKey = "doNotAskAgain";
} // namespace

ArtistSettings ArtistSettingsStore::load()
{
    const auto file = PluginPreferences::createArtistSettingsFile();
    ArtistSettings settings;
    // A missing key gives the empty string.
    settings.artistName = file->getValue(kArtistNameKey, {});
    // A missing key gives false, so the user is asked.
    settings.doNotAskAgain = file->getBoolValue(kDoNotAskAgainKey, false);
    return settings;
}

juce::String ArtistSettingsStore::loadArtistName()
{
    return PluginPreferences::createArtistSettingsFile()->getValue(kArtistNameKey, {});
}

bool ArtistSettingsStore::storeArtistName(const juce::String& artistName)
{
    const auto file = PluginPreferences::createArtistSettingsFile();
    file->setValue(kArtistNameKey, artistName);
    // saveIfNeeded also returns true when nothing had changed.
    return file->saveIfNeeded();
}

bool ArtistSettingsStore::storeDoNotAskAgain(bool doNotAskAgain)
{
    const auto file = PluginPreferences::createArtistSettingsFile();
    file->setValue(kDoNotAskAgainKey, doNotAskAgain);
    return file->saveIfNeeded();
}
} // namespace Service
