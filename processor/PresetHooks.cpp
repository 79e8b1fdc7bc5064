// The processor's side of preset files: the preset manager writes and reads files, these hooks turn the live curve
// into a file's bytes and a file's bytes back into the live curve.
#include "processor/PluginAudioProcessor.h"

#include "presets/ArtistSettingsStore.h"
#include "presets/PresetFolders.h"
#include "presets/PresetSerializationService.h"
#include "presets/ValueTreeReader.h"

using Service::PresetSerializationService;

void PluginAudioProcessor::createPresetManager()
{
    // The manager creates the user folder when it is missing; the factory folder is only ever read.
    presetManager = std::make_unique<Service::PresetManager>(
        Service::PresetFolders::factoryPresetFolder(), Service::PresetFolders::userPresetFolder(),
        Service::PresetFolders::presetFileExtension(),
        [this](juce::MemoryBlock& out, const juce::File&) { writePresetPayload(out); },
        [this](const void* data, int size, const juce::File&) { restoreTransferFunction(data, size); },
        [] { return juce::String(); },
        [](const juce::String&) {});
}

void PluginAudioProcessor::writePresetPayload(juce::MemoryBlock& out) const
{
    out.reset();

    std::vector<double> curve(static_cast<size_t>(PresetSerializationService::kTableSize), 0.0);
    const size_t stored = std::min(curve.size(), static_cast<size_t>(transferFunction.size));
    for (size_t i = 0; i < stored; ++i)
        curve[i] = transferFunction.values[i].load();

    auto result = PresetSerializationService::serializeV5(curve, Service::ArtistSettingsStore::loadArtistName());
    if (result.success)
        out = std::move(result.bytes);
}

void PluginAudioProcessor::restoreTransferFunction(const void* data, int size)
{
    if (size <= 0)
        return;

    const auto tree = Service::readValueTreeSafely(data, static_cast<size_t>(size));
    if (! tree.isValid() || ! tree.hasType("Preset") || ! tree.hasProperty("formatVersion"))
        return;
    const int version = static_cast<int>(tree.getProperty("formatVersion"));
    if (! PresetSerializationService::isReadableFormatVersion(version))
        return;

    const auto result = PresetSerializationService::deserializeV3FromTree(tree);
    if (! result.success)
        return;

    // rawBins keep the last fit: re-smoothing later starts again from the fit, not from the preset.
    const size_t count = std::min(result.table.size(), static_cast<size_t>(transferFunction.size));
    for (size_t i = 0; i < count; ++i)
        transferFunction.values[i].store(result.table[i]);
    confidenceBand.clear(); // the band belonged to the fit, not to the preset's curve

    if (onTransferFunctionChanged)
        juce::MessageManager::callAsync(onTransferFunctionChanged);
}
