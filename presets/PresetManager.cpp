/*
 * Keeps the list of preset files and moves preset bytes between files and the owner's hooks.
 * savePreset asks writePreset for the bytes, replaces the target file whole, reports the path and
 * then rescans. loadPreset hands a bounded file's bytes to readPreset. updatePresetFiles rebuilds
 * the list from the factory folder (filtered through the overrides file), the user folder and the
 * additional folders, then sorts it.
 */
#include "presets/PresetManager.h"

#include "presets/FactoryOverrides.h"
#include "presets/SafeFileReplace.h"

#include <algorithm>
#include <utility>

namespace Service
{
PresetManager::PresetManager(const juce::File& factoryFolderToUse, const juce::File& userFolderToUse,
                             const juce::String& extensionToUse, WritePresetHook writePresetHook,
                             ReadPresetHook readPresetHook, PresetNameHook currentPresetNameHook,
                             PresetSavedHook onPresetSavedHook)
    : factoryFolder(factoryFolderToUse),
      userFolder(userFolderToUse),
      extension(extensionToUse),
      writePreset(std::move(writePresetHook)),
      readPreset(std::move(readPresetHook)),
      currentPresetName(std::move(currentPresetNameHook)),
      onPresetSaved(std::move(onPresetSavedHook))
{
    // Only the user folder is created; the factory folder is never created or written.
    if (! userFolder.isDirectory())
        userFolder.createDirectory(); // a failure shows later as a failed save
}

juce::File PresetManager::redirectedOutOfFactory(const juce::File& target) const
{
    // For example, a factory folder /opt/C/TF and a target /opt/C/TF/Bass/a.tfunc give
    // userFolder/Bass/a.tfunc; targets outside the factory folder pass through unchanged.
    return target.isAChildOf(factoryFolder) ? userFolder.getChildFile(target.getRelativePathFrom(factoryFolder)) : target;
}

juce::File PresetManager::saveTargetFor(const juce::File& chosen) const
{
    // withFileExtension replaces any existing extension: "a.wav" becomes "a.tfunc", while
    // "a.tfunc" is kept as it is.
    const auto named = chosen.hasFileExtension(extension) ? chosen : chosen.withFileExtension(extension);
    return redirectedOutOfFactory(named);
}

bool PresetManager::savePreset(const juce::File& requestedTarget)
{
    if (! writePreset)
        return false;

    // No extension is added here; callers that want one pass the result of saveTargetFor.
    const auto target = redirectedOutOfFactory(requestedTarget);
    // The redirected subfolder may not exist yet in the user folder, so its parents are created
    // first.
    if (target != requestedTarget)
        target.getParentDirectory().createDirectory();

    juce::MemoryBlock block;
    // The hook receives the redirected target, not the requested one.
    writePreset(block, target);

    // An empty block means the payload could not be produced: keep whatever the user had rather than delete it.
    if (block.isEmpty())
        return false;

    // The existing file is replaced only once a payload exists, and only when the replace succeeds
    // does a callback or rescan follow.
    if (! SafeFileReplace::replaceWithData(target, block.getData(), block.getSize()))
        return false;

    if (onPresetSaved)
        onPresetSaved(target.getFullPathName());

    updatePresetFiles();
    return true;
}

bool PresetManager::loadPreset(const juce::File& file)
{
    // Far beyond any preset this plug-in writes (about 60 KiB); refuses to pull a huge file into memory.
    constexpr juce::int64 kMaxPresetFileBytes = 64 * 1024 * 1024;

    // The size is checked before reading and checked again after, since the file can change in
    // between.
    if (! readPreset || ! file.existsAsFile() || file.getSize() > kMaxPresetFileBytes)
        return false;

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData(bytes) || bytes.getSize() > static_cast<size_t>(kMaxPresetFileBytes))
        return false;

    // The cast to int cannot overflow under the 64 MiB cap. True means the bytes were handed over,
    // whatever readPreset did with them.
    readPreset(bytes.getData(), static_cast<int>(bytes.getSize()), file);
    return true;
}

void PresetManager::updatePresetFiles()
{
    presets.clear();

    if (factoryFolder.isDirectory())
    {
        for (const auto& file : findPresetFiles(factoryFolder))
        {
            const auto relative = file.getRelativePathFrom(factoryFolder);
            // For example, a factory folder "TF" and the file "Bass/a.tfunc" give the key
            // "TF/Bass/a.tfunc". A file that resolves outside the folder gets no key and can never
            // be hidden.
            const auto key = relative.isEmpty() || relative.startsWith("..")
                                 ? juce::String()
                                 : factoryFolder.getFileName() + "/" + relative;

            // Read again for every file, so an edit made during a rescan is seen by the files after it.
            if (key.isNotEmpty() && FactoryOverrides::isHidden(FactoryOverrides::read(getFactoryOverridesFile()), key))
                continue;

            presets.add({ file, true });
        }
    }

    // User presets are never filtered by the overrides.
    if (userFolder.isDirectory())
        for (const auto& file : findPresetFiles(userFolder))
            presets.add({ file, false });

    for (const auto& folder : additionalFolders)
    {
        if (! folder.isDirectory())
            continue;
        for (const auto& file : findPresetFiles(folder))
        {
            const auto path = file.getFullPathName();
            // Duplicates are matched by full path against every entry listed so far, including
            // earlier additional folders.
            const bool listed = std::any_of(presets.begin(), presets.end(), [&path](const PresetInfo& info)
                                            { return info.file.getFullPathName() == path; });
            if (! listed)
                presets.add({ file, false });
        }
    }

    // Factory and user entries are not grouped; the order follows the full paths alone, ignoring
    // case.
    std::sort(presets.begin(), presets.end(), [](const PresetInfo& a, const PresetInfo& b)
              { return a.file.getFullPathName().compareIgnoreCase(b.file.getFullPathName()) < 0; });
}

juce::File PresetManager::getFactoryOverridesFile() const
{
    // For example, userFolder .../Company/Transfer Functions gives
    // .../Company/factory-overrides.xml.
    return userFolder.getParentDirectory().getChildFile(FactoryOverrides::kFileName);
}

juce::Array<juce::File> PresetManager::findPresetFiles(const juce::File& folder) const
{
    // noCycles: a symbolic link back up the tree must not make the scan run forever.
    return folder.findChildFiles(juce::File::findFiles, true, "*." + extension, juce::File::FollowSymlinks::noCycles);
}
} // namespace Service
