// Typed access to the "artist-settings" file: the artist name embedded in saved presets and whether to ask for it.
#pragma once

#include <juce_core/juce_core.h>

namespace Service
{
struct ArtistSettings
{
    juce::String artistName;
    bool doNotAskAgain = false;
};

class ArtistSettingsStore
{
public:
    static ArtistSettings load();
    // The empty text when no name was ever stored.
    static juce::String loadArtistName();

    // Each returns whether the file on disk now holds the value.
    static bool storeArtistName(const juce::String& artistName);
    static bool storeDoNotAskAgain(bool doNotAskAgain);
};
} // namespace Service
