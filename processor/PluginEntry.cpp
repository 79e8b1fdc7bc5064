// The factory function JUCE's format wrappers call to create one processor per plug-in instance.
#include "processor/PluginAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginAudioProcessor();
}
