// The plug-in's entry: the factory JUCE's format wrappers call for each instance, and the processor's editor. It sits
// above processor/ and editor/, so that the processor never includes the editor.
#include "editor/PluginProcessorEditor.h"
#include "processor/PluginAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginAudioProcessor();
}

juce::AudioProcessorEditor* PluginAudioProcessor::createEditor()
{
    return new PluginProcessorEditor(*this);
}
