// Prints the preset list of a plug-in instance whose factory folder is the one given on the command line, one line
// per preset: "factory" and the path inside the factory folder, or "user" and the full path. The package check points
// it at the factory folder of an unpacked package. Usage: ondrel_factory_preset_list FACTORY_FOLDER
#include "presets/PresetFolders.h"
#include "processor/PluginAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
juce::File factoryFolder;
} // namespace

// Takes the place of the product's definition (FactoryPresetFolder.cpp) at link time.
juce::File Service::PresetFolders::factoryPresetFolder() { return factoryFolder; }

int main(int argc, char* argv[])
{
    if (argc != 2 || ! juce::File::isAbsolutePath(argv[1]))
    {
        std::cerr << "usage: ondrel_factory_preset_list ABSOLUTE_FACTORY_FOLDER\n";
        return 2;
    }
    factoryFolder = juce::File(argv[1]);

    juce::ScopedJuceInitialiser_GUI juce;
    PluginAudioProcessor processor;
    processor.presetManager->updatePresetFiles();
    for (const auto& preset : processor.presetManager->getPresets())
        std::cout << (preset.isFactory ? "factory " + preset.file.getRelativePathFrom(factoryFolder)
                                       : "user " + preset.file.getFullPathName())
                  << "\n";
    return 0;
}
