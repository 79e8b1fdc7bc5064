// Where preset files live on this machine: the user's folder under the per-user configuration folder, and the
// read-only factory folder under /opt.
#pragma once

#include <juce_core/juce_core.h>

namespace Service
{
class PresetFolders
{
public:
    // The framework's per-user application-data folder (on Linux the XDG_CONFIG_HOME line of
    // ~/.config/user-dirs.dirs when it names an existing folder, else ~/.config) / Korvath Instruments / Transfer Functions.
    static juce::File userPresetFolder();

    // /opt / Korvath Instruments / Transfer Functions; never created or written by the plug-in.
    static juce::File factoryPresetFolder();

    static juce::String presetFileExtension() { return "tfunc"; }
};
} // namespace Service
