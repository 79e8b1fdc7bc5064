/*
 * Sets up the processor: a main input, a sidechain and an output bus, the parameter tree tied to
 * undoManager, then the tree's reordering and the preset manager. The destructor stops refit
 * delivery before anything is torn down. Layouts pass only with mono or stereo main buses of equal
 * width and an optional sidechain.
 */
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
    // This runs after the member initialisers, since it reorders the children of the tree built
    // for parameters.
    placeParameterTreeChildrenInHostOrder();
    createPresetManager();
}

void PluginAudioProcessor::placeParameterTreeChildrenInHostOrder()
{
    // The value tree state creates its "PARAM" children sorted by ID; the saved state lists them in host order.
    auto& state = parameters.state;
    const auto& hostOrder = getParameters();
    // Each pass moves one child to its host index, and earlier indices are already settled.
    // Parameters that are not ranged are skipped, and the null undo manager keeps the moves out of
    // the undo history.
    for (int index = 0; index < hostOrder.size(); ++index)
    {
        const auto* parameter = dynamic_cast<const juce::RangedAudioParameter*>(hostOrder[index]);
        if (parameter == nullptr)
            continue;
        const auto child = state.getChildWithProperty("id", parameter->getParameterID());
        if (child.isValid())
            state.moveChild(state.indexOf(child), index, nullptr);
    }
}

PluginAudioProcessor::~PluginAudioProcessor()
{
    // Results already queued find the flag false and are dropped; a running estimation is waited for.
    aliveFlag->store(false);
    // The join comes before the reset, so a running worker still finds the flag object alive.
    if (refitThread.joinable())
        refitThread.join();
    aliveFlag.reset();
}

bool PluginAudioProcessor::isBusesLayoutSupported(const BusesLayout& layout) const
{
    const auto mainOutput = layout.getMainOutputChannelSet();
    if (! isMonoOrStereo(mainOutput))
        return false;
    if (layout.getMainInputChannelSet() != mainOutput)
        return false;
    // A missing or disabled sidechain is accepted; an enabled one must be mono or stereo, whatever
    // the main width.
    if (layout.inputBuses.size() < 2 || layout.inputBuses[1].isDisabled())
        return true;
    return isMonoOrStereo(layout.inputBuses[1]);
}
