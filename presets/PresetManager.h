// Owns the preset folders: writes a preset file when the user saves and keeps the sorted list of preset files it can
// see, without the factory presets the user has hidden. Knows nothing about curves; the owner's hooks produce and
// consume the bytes. Message thread only.
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace Service
{
struct PresetInfo
{
    juce::File file;
    bool isFactory = false;
};

class PresetManager
{
public:
    // Fills the block with the bytes of the file to save; an empty block means there is nothing to save.
    using WritePresetHook = std::function<void(juce::MemoryBlock&, const juce::File&)>;
    using ReadPresetHook = std::function<void(const void*, int, const juce::File&)>;
    using PresetNameHook = std::function<juce::String()>;
    // Called with the saved file's full path.
    using PresetSavedHook = std::function<void(const juce::String&)>;

    // Creates userFolder (with parents) when missing; scans nothing. extension has no dot ("tfunc").
    PresetManager(const juce::File& factoryFolder, const juce::File& userFolder, const juce::String& extension,
                  WritePresetHook writePreset, ReadPresetHook readPreset, PresetNameHook currentPresetName,
                  PresetSavedHook onPresetSaved);

    // The file that savePreset writes for a file chosen in a save dialog: with the extension (replacing another one)
    // and redirected out of the factory folder. What a save must ask about before it replaces anything.
    juce::File saveTargetFor(const juce::File& chosen) const;

    // Writes the bytes of writePreset to target; a target inside the factory folder is redirected to the same
    // relative path inside the user folder. Returns true when the file was written; then rescans.
    bool savePreset(const juce::File& target);

    // Hands the file's bytes to readPreset. False when the file cannot be read or is too large to be a preset.
    bool loadPreset(const juce::File& file);

    // Rebuilds the list: factory presets not hidden by the overrides file, user presets, then files of the
    // additional folders not yet listed; sorted by full path ignoring case.
    void updatePresetFiles();

    const juce::Array<PresetInfo>& getPresets() const { return presets; }
    const juce::File& getFactoryFolder() const { return factoryFolder; }
    const juce::File& getUserFolder() const { return userFolder; }
    const juce::String& getExtension() const { return extension; }
    void setAdditionalFolders(const juce::Array<juce::File>& folders) { additionalFolders = folders; }
    juce::String getCurrentPresetName() const { return currentPresetName ? currentPresetName() : juce::String(); }

    // "factory-overrides.xml" next to the user folder, in the company folder.
    juce::File getFactoryOverridesFile() const;

private:
    juce::File redirectedOutOfFactory(const juce::File& target) const;
    juce::Array<juce::File> findPresetFiles(const juce::File& folder) const;

    juce::File factoryFolder;
    juce::File userFolder;
    juce::String extension;
    juce::Array<juce::File> additionalFolders;
    juce::Array<PresetInfo> presets;
    WritePresetHook writePreset;
    ReadPresetHook readPreset;
    PresetNameHook currentPresetName;
    PresetSavedHook onPresetSaved;

    JUCE_DECLARE_NON_COPYABLE(PresetManager)
};
} // namespace Service
