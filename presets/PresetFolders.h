// Where preset files live on this machine: the user's folder under the per-user configuration folder, and the
// read-only factory folder under /opt.
#pragma once

#include <juce_core/juce_core.h>

namespace Service
{
class PresetFolders
{
public:
    static constexpr const char* kCompanyFolderName = "Korvath Instruments";
    static constexpr const char* kPresetFolderName = "Transfer Functions";

    // The framework's per-user application-data folder (on Linux the XDG_CONFIG_HOME line of
    // ~/.config/user-dirs.dirs when it names an existing folder, else ~/.config) / Korvath Instruments / Transfer Functions.
    static juce::File userPresetFolder();

    // /opt / Korvath Instruments / Transfer Functions; never created or written by the plug-in. Defined alone in
    // FactoryPresetFolder.cpp, so a test program that links its own definition lists a factory folder elsewhere.
    static juce::File factoryPresetFolder();

    static juce::String presetFileExtension() { return "tfunc"; }
};
} // namespace Service
