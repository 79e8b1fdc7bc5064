// The host project's state: the parameter tree and nothing else. The transfer curve persists as preset files.
#include "processor/PluginAudioProcessor.h"

#include "presets/ValueTreeReader.h"

void PluginAudioProcessor::getStateInformation(juce::MemoryBlock& destination)
{
    juce::MemoryOutputStream stream(destination, true);
    // copyState flushes the parameter values into the tree and copies it under the state's lock.
    parameters.copyState().writeToStream(stream);
}

void PluginAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 0)
        return;

    const auto tree = Service::readValueTreeSafely(data, static_cast<size_t>(sizeInBytes));
    if (! tree.isValid())
        return;

    // Takes the state's lock and clears the undo history; parameters missing from the tree return to their defaults.
    parameters.replaceState(tree);
}
