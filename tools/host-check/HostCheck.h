// Loads a VST3 bundle through JUCE's VST3 hosting and checks what a host sees of Ondrel Durud:
// identity, buses, parameters, pass-through in both precisions, two live instances and the state round trip.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

struct HostCheckFinding
{
    juce::String name;
    bool passed = false;
    juce::String detail;
};

// Prints one line per finding and the count; the exit status: 0 when something was checked and nothing failed.
int reportFindings(const std::vector<HostCheckFinding>& findings);

// Stereo in and out, with the stereo sidechain bus enabled or left disabled by the host.
juce::AudioProcessor::BusesLayout stereoLayout(bool sidechainEnabled);

class HostCheck
{
public:
    explicit HostCheck(juce::File bundleToCheck);

    std::vector<HostCheckFinding> run();

private:
    void expect(const juce::String& name, bool passed, const juce::String& detail);
    std::unique_ptr<juce::AudioPluginInstance> createInstance();

    void checkDescription();
    void checkBuses(juce::AudioPluginInstance& instance);
    void checkParameters(juce::AudioPluginInstance& instance);
    void checkPassThrough(juce::AudioPluginInstance& instance, bool sidechainEnabled, bool doublePrecision);
    void checkTwoInstances();
    void checkStateRoundTrip();

    juce::File bundle;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    std::vector<HostCheckFinding> findings;
};
