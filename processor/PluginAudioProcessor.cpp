#include "processor/PluginAudioProcessor.h"

#include "processor/ParameterLayout.h"

namespace
{
bool isMonoOrStereo(const juce::AudioChannelSet& set)
{
    return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
}
} // namespace

PluginAudioProcessor::PluginAudioProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withInput("Sidechain", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      parameters(*this, &undoManager, "PARAMETERS", createParameterLayout())
{
}

PluginAudioProcessor::~PluginAudioProcessor() = default;

juce::AudioProcessorEditor* PluginAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor(*this);
}

bool PluginAudioProcessor::isBusesLayoutSupported(const BusesLayout& layout) const
{
    const auto mainOutput = layout.getMainOutputChannelSet();
    if (! isMonoOrStereo(mainOutput))
        return false;
    if (layout.getMainInputChannelSet() != mainOutput)
        return false;
    if (layout.inputBuses.size() < 2 || layout.inputBuses[1].isDisabled())
        return true;
    return isMonoOrStereo(layout.inputBuses[1]);
}
