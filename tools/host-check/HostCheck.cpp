/*
 * Loads a VST3 bundle through JUCE's hosting and runs a fixed sequence of checks on it. Each check
 * appends one or more findings through expect(), so the findings keep the order of the checks.
 * run() stops early only when the bundle yields no plug-in description. Otherwise the first
 * instance is checked for buses and parameters, then reconfigured for four pass-through runs.
 * Fresh instances are created for the two-instance check and the state round trip.
 * reportFindings() prints the list and turns it into an exit status.
 */
#include "HostCheck.h"

#include <iostream>

namespace
{
// Every instance created or prepared here uses this rate and block size.
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;

struct ExpectedParameter
{
    const char* name;
    const char* defaultText;
};

// What a host shows for the nine parameters of a fresh instance, in host order.
const std::vector<ExpectedParameter>& expectedParameters()
{
    // Built once on first use; the order must match the host's parameter order, because entries
    // are compared by index.
    static const std::vector<ExpectedParameter> kExpected {
        { "Scale X", "0.00" },     { "Scale Y", "0.00" },         { "Latency X", "0.00" },
        { "Latency Y", "0.00" },   { "Smoothing", "50" },         { "Capture Algorithm", "Mean" },
        { "Capture Length", "64k" }, { "Visualization Mode", "tfunc" }, { "Time Window", "2k" },
    };
    return kExpected;
}

// Fills the buffer with noise in -1..+1 from a fixed seed, so every run sees the same samples.
// Four blocks are then processed, and only the output of the last one is compared bit for bit with
// its input.
template <typename Sample>
bool passesThrough(juce::AudioPluginInstance& instance, juce::String& detail)
{
    const int channels = juce::jmax(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    juce::AudioBuffer<Sample> buffer(channels, kBlockSize);
    juce::Random random(1234);
    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < kBlockSize; ++i)
            buffer.setSample(channel, i, static_cast<Sample>(random.nextDouble() * 2.0 - 1.0));

    juce::AudioBuffer<Sample> original(buffer);
    juce::MidiBuffer midi;
    for (int block = 0; block < 4; ++block)
    {
        // processBlock overwrites the buffer, so each block starts again from the original noise.
        buffer.makeCopyOf(original);
        instance.processBlock(buffer, midi);
    }

    // Only output channels are compared; extra input channels such as the sidechain do not have to
    // match anything.
    for (int channel = 0; channel < instance.getTotalNumOutputChannels(); ++channel)
    {
        // memcmp requires exact equality: any rounding, or even 0.0 turned into -0.0, fails.
        if (std::memcmp(buffer.getReadPointer(channel), original.getReadPointer(channel), sizeof(Sample) * kBlockSize) != 0)
        {
            detail = "output channel " + juce::String(channel) + " differs from its input";
            return false;
        }
    }
    detail = juce::String(instance.getTotalNumOutputChannels()) + " output channels equal their inputs bit for bit";
    return true;
}

juce::String describeBus(const juce::AudioProcessor::Bus* bus)
{
    // A null bus is reported rather than dereferenced, so the bus findings can still print a
    // detail.
    if (bus == nullptr)
        return "missing";
    return "\"" + bus->getName() + "\" " + bus->getCurrentLayout().getDescription() + (bus->isEnabled() ? ", active" : ", inactive");
}
} // namespace

HostCheck::HostCheck(juce::File bundleToCheck) : bundle(std::move(bundleToCheck)) {}

void HostCheck::expect(const juce::String& name, bool passed, const juce::String& detail)
{
    findings.push_back({ name, passed, detail });
}

// Uses only the first description, and each call makes a new, independent instance. With no
// descriptions it returns null without a finding, because checkDescription has already reported
// that.
std::unique_ptr<juce::AudioPluginInstance> HostCheck::createInstance()
{
    if (descriptions.isEmpty())
        return {};
    juce::String error;
    auto instance = format.createInstanceFromDescription(*descriptions[0], kSampleRate, kBlockSize, error);
    if (instance == nullptr)
        expect("instance created", false, error);
    return instance;
}

std::vector<HostCheckFinding> HostCheck::run()
{
    // Clearing means a second run reports only its own findings.
    findings.clear();
    // A missing bundle is recorded but does not stop the run; only an empty description list does.
    expect("bundle exists", bundle.isDirectory(), bundle.getFullPathName());
    format.findAllTypesForFile(descriptions, bundle.getFullPathName());
    checkDescription();
    if (descriptions.isEmpty())
        return findings;

    if (auto instance = createInstance())
    {
        checkBuses(*instance);
        checkParameters(*instance);
        // The order is single precision with the sidechain on, then with it off, then the same two
        // in double precision, all on the same instance.
        for (const bool doublePrecision : { false, true })
            for (const bool sidechain : { true, false })
                checkPassThrough(*instance, sidechain, doublePrecision);
    }
    // These create their own instances, so they run even when the first instance could not be
    // made; each failed creation adds its own finding.
    checkTwoInstances();
    checkStateRoundTrip();
    return findings;
}

void HostCheck::checkDescription()
{
    // A count other than one fails, but the first description is still checked.
    expect("one plug-in class", descriptions.size() == 1, juce::String(descriptions.size()) + " class(es)");
    if (descriptions.isEmpty())
        return;
    const auto& d = *descriptions[0];
    expect("name", d.name == "Ondrel Durud", d.name);
    expect("vendor", d.manufacturerName == "Korvath Instruments", d.manufacturerName);
    expect("category", d.category == "Fx", d.category);
    expect("class version", d.version == "0.1.0", d.version);
    expect("effect, not instrument", ! d.isInstrument, d.isInstrument ? "instrument" : "effect");
    expect("format", d.pluginFormatName == "VST3", d.pluginFormatName);
}

void HostCheck::checkBuses(juce::AudioPluginInstance& instance)
{
    // getBus returns null for a missing index; each expect below tests for null before using the
    // pointer.
    const auto* main = instance.getBus(true, 0);
    const auto* sidechain = instance.getBus(true, 1);
    const auto* output = instance.getBus(false, 0);
    expect("bus count", instance.getBusCount(true) == 2 && instance.getBusCount(false) == 1,
           juce::String(instance.getBusCount(true)) + " in, " + juce::String(instance.getBusCount(false)) + " out");
    expect("main input", main != nullptr && main->getName() == "Input" && main->isEnabled()
                             && main->getCurrentLayout() == juce::AudioChannelSet::stereo(), describeBus(main));
    expect("sidechain input", sidechain != nullptr && sidechain->getName() == "Sidechain" && sidechain->isEnabled()
                                  && sidechain->getCurrentLayout() == juce::AudioChannelSet::stereo(), describeBus(sidechain));
    expect("main output", output != nullptr && output->getName() == "Output" && output->isEnabled()
                              && output->getCurrentLayout() == juce::AudioChannelSet::stereo(), describeBus(output));
    // The layout is built by an immediately invoked lambda; mono on all three buses must be
    // accepted.
    expect("mono layout accepted", instance.checkBusesLayoutSupported([] {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(juce::AudioChannelSet::mono());
        layout.inputBuses.add(juce::AudioChannelSet::mono());
        layout.outputBuses.add(juce::AudioChannelSet::mono());
        return layout;
    }()), "mono in, mono sidechain, mono out");
    // A 5.1 main input and output must be refused.
    expect("surround output refused", ! instance.checkBusesLayoutSupported([] {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(juce::AudioChannelSet::create5point1());
        layout.inputBuses.add(juce::AudioChannelSet::stereo());
        layout.outputBuses.add(juce::AudioChannelSet::create5point1());
        return layout;
    }()), "5.1 in, stereo sidechain, 5.1 out");
}

void HostCheck::checkParameters(juce::AudioPluginInstance& instance)
{
    const auto& parameters = instance.getParameters();
    const auto& expected = expectedParameters();
    // JUCE's VST3 client adds its own "Bypass" parameter after the plug-in's.
    expect("parameter count", parameters.size() >= static_cast<int>(expected.size()),
           juce::String(parameters.size()) + " parameters");

    // Stops at the shorter of the two lists. Both the default's text and the current text must
    // match, so an instance that does not start at its defaults fails.
    for (size_t i = 0; i < expected.size() && static_cast<int>(i) < parameters.size(); ++i)
    {
        auto* parameter = parameters[static_cast<int>(i)];
        const auto name = parameter->getName(128);
        const auto text = parameter->getText(parameter->getDefaultValue(), 128);
        const auto current = parameter->getCurrentValueAsText();
        // Findings number parameters from 1.
        expect("parameter " + juce::String(static_cast<int>(i) + 1),
               name == expected[i].name && text == expected[i].defaultText && current == expected[i].defaultText,
               name + " = " + current + " (default " + text + ")");
    }
}

void HostCheck::checkPassThrough(juce::AudioPluginInstance& instance, bool sidechainEnabled, bool doublePrecision)
{
    const auto label = juce::String(doublePrecision ? "double" : "single") + " precision pass-through, sidechain "
                       + (sidechainEnabled ? "enabled" : "disabled");
    // An earlier combination left the instance prepared, so it is released before its layout and
    // precision change and is prepared again afterwards.
    instance.releaseResources();
    if (! instance.setBusesLayout(stereoLayout(sidechainEnabled)))
    {
        expect(label, false, "layout refused");
        return;
    }
    // Unsupported double precision counts as a failure, not a skip.
    if (doublePrecision && ! instance.supportsDoublePrecisionProcessing())
    {
        expect(label, false, "double precision not supported");
        return;
    }
    instance.setProcessingPrecision(doublePrecision ? juce::AudioProcessor::doublePrecision
                                                    : juce::AudioProcessor::singlePrecision);
    instance.prepareToPlay(kSampleRate, kBlockSize);

    juce::String detail;
    // The sample type must match the precision just set, because it selects which processBlock
    // overload runs.
    const bool passed = doublePrecision ? passesThrough<double>(instance, detail) : passesThrough<float>(instance, detail);
    expect(label, passed, detail);
}

void HostCheck::checkTwoInstances()
{
    auto first = createInstance();
    auto second = createInstance();
    if (first == nullptr || second == nullptr)
        return;
    // Both instances are prepared before either processes, so they are alive at the same time.
    first->prepareToPlay(kSampleRate, kBlockSize);
    second->prepareToPlay(kSampleRate, kBlockSize);
    juce::String firstDetail, secondDetail;
    // && stops after a failing first instance, so the detail then holds only the first instance's
    // message.
    const bool bothPass = passesThrough<float>(*first, firstDetail) && passesThrough<float>(*second, secondDetail);
    expect("two instances alive at once", bothPass, bothPass ? "both pass audio through" : firstDetail + secondDetail);
}

void HostCheck::checkStateRoundTrip()
{
    auto source = createInstance();
    auto restored = createInstance();
    if (source == nullptr || restored == nullptr)
        return;

    const auto& parameters = source->getParameters();
    // Limited to the expected nine, so a host-added Bypass is left alone.
    const int count = juce::jmin(parameters.size(), static_cast<int>(expectedParameters().size()));
    // Move every parameter well away from its default so that a restore that fails to apply shows.
    for (int i = 0; i < count; ++i)
        parameters[i]->setValueNotifyingHost(parameters[i]->getDefaultValue() < 0.5f ? 0.8f : 0.2f);

    juce::MemoryBlock state;
    source->getStateInformation(state);
    // The state passes only through the byte block, as a host would save and reload it.
    restored->setStateInformation(state.getData(), static_cast<int>(state.getSize()));

    juce::StringArray differences;
    int changedFromDefault = 0;
    for (int i = 0; i < count; ++i)
    {
        const auto expectedText = parameters[i]->getCurrentValueAsText();
        const auto restoredText = restored->getParameters()[i]->getCurrentValueAsText();
        if (expectedText != restoredText)
            differences.add(parameters[i]->getName(64) + ": " + restoredText + " instead of " + expectedText);
        // Counts restored values whose text differs from the expected default text. The check
        // passes only if every parameter both matches the source and has left its default, so a
        // restore that silently keeps defaults fails.
        if (restoredText != expectedParameters()[static_cast<size_t>(i)].defaultText)
            ++changedFromDefault;
    }
    expect("state round trip", differences.isEmpty() && changedFromDefault == count,
           differences.isEmpty() ? juce::String(count) + " changed parameters restored into a new instance ("
                                       + juce::String(state.getSize()) + " bytes)"
                                 : differences.joinIntoString("; "));
}

int reportFindings(const std::vector<HostCheckFinding>& findings)
{
    int passed = 0, failed = 0;
    for (const auto& finding : findings)
    {
        std::cout << (finding.passed ? "  ok    " : "  FAIL  ") << finding.name << ": " << finding.detail << "\n";
        (finding.passed ? passed : failed) += 1;
    }
    std::cout << passed << " passed, " << failed << " failed\n";
    // An empty list gives exit status 1, because at least one pass is required.
    return failed == 0 && passed > 0 ? 0 : 1;
}

juce::AudioProcessor::BusesLayout stereoLayout(bool sidechainEnabled)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::stereo());
    // A disabled sidechain keeps two input buses in the layout, so the bus count the plug-in
    // declares stays valid.
    layout.inputBuses.add(sidechainEnabled ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    return layout;
}
