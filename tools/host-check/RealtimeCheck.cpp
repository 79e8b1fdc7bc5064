// The real-time check (ondrel_host_check --realtime): loads the built plug-in as a host does and requires that the plug-in's process call makes no
// heap call on the host's audio thread (counted by an allocator this program interposes, armed only around the call):
// several hundred blocks of 1, 64, 512 and 4096 samples, with the sidechain bus enabled and disabled, and a parameter
// change set through the host's own parameter before every block, so that it reaches the plug-in inside the call.
// Afterwards the plug-in's state must hold the last value the host sent for every parameter (the changes arrived) and
// the output must have equalled the main input in every block (the plug-in processed). Prints one line per finding
// and exits non-zero when anything fails.
//   --realtime --vst3=BUNDLE           through JUCE's VST3 hosting
//   --realtime --lv2=BUNDLE --uri=URI  through JUCE's LV2 hosting (lilv), with only this bundle on the search path
#include "RealtimeCheck.h"

#include "HeapCallCounter.h"
#include "HostCheck.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>
#include <iostream>
#include <map>
#include <thread>
#include <vector>

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSizes[] = { 1, 64, 512, 4096 };
constexpr int kMaximumBlockSize = 4096;
constexpr int kBlocksPerSize = 200;

std::vector<HostCheckFinding> findings;

void expect(const juce::String& name, bool passed, const juce::String& detail) { findings.push_back({ name, passed, detail }); }

// The plug-in's own parameters, as a host automates them (not the bypass switch a wrapper adds).
std::vector<juce::AudioProcessorParameter*> automatedParameters(juce::AudioPluginInstance& instance)
{
    std::vector<juce::AudioProcessorParameter*> parameters;
    for (auto* parameter : instance.getParameters())
        if (parameter != instance.getBypassParameter())
            parameters.push_back(parameter);
    return parameters;
}

// Where each parameter ends: the end of its range farthest from its default, so a change that never reached the
// plug-in shows in its state.
float finalValue(const juce::AudioProcessorParameter& parameter) { return parameter.getDefaultValue() < 0.5f ? 1.0f : 0.0f; }

// The parameter values ("id" -> value) in the plug-in's own state blob (a ValueTree with one child per parameter).
std::map<juce::String, juce::String> parameterValues(const juce::MemoryBlock& blob)
{
    std::map<juce::String, juce::String> values;
    const auto tree = juce::ValueTree::readFromData(blob.getData(), blob.getSize());
    for (const auto& child : tree)
        if (child.hasProperty("id"))
            values[child.getProperty("id").toString()] = child.getProperty("value").toString();
    return values;
}

// The plug-in's own state as a host stores it, read without the host's getStateInformation where that would hand the
// host's cached parameter values to the plug-in first.
juce::MemoryBlock pluginState(juce::AudioPluginInstance& instance, bool isVst3)
{
    if (isVst3)
    {
        struct PresetReader : juce::ExtensionsVisitor
        {
            void visitVST3Client(const VST3Client& client) override { preset = client.getPreset(); }
            juce::MemoryBlock preset;
        } reader;
        instance.getExtensions(reader);
        // A .vstpreset file: 48 bytes of header ("VST3", version, class ID, offset of the chunk list), then the
        // component's state, which JUCE's wrapper begins with the processor's own state.
        constexpr size_t kHeader = 48;
        if (reader.preset.getSize() <= kHeader || std::memcmp(reader.preset.getData(), "VST3", 4) != 0)
            return {};
        return { static_cast<const char*>(reader.preset.getData()) + kHeader, reader.preset.getSize() - kHeader };
    }

    // LV2: the host's state is Turtle; JUCE's plug-ins keep their own state in the base-64 "StateString" property.
    juce::MemoryBlock turtle;
    instance.getStateInformation(turtle);
    const auto text = turtle.toString();
    const auto afterKey = text.fromFirstOccurrenceOf("StateString>", false, false).trimStart();
    const auto literal = afterKey.trimCharactersAtStart("\"").upToFirstOccurrenceOf("\"", false, false);
    juce::MemoryBlock blob;
    if (literal.isEmpty() || ! blob.fromBase64Encoding(literal))
        return {};
    return blob;
}

struct Run
{
    heap_calls::Counts counts;
    int blocks = 0;
    int blocksNotPassedThrough = 0;
    juce::String blocksWithHeapCalls; // the first few, as "block (size): allocations/frees", for the report
    int blocksWithHeapCallsCount = 0;
    heap_calls::Counts firstCall;
};

// The host's audio thread. Before each block (outside the counted window, as a host queues automation) one parameter
// gets a new value through the host's parameter; the last round sets every parameter to its final value.
Run processBlocks(juce::AudioPluginInstance& instance)
{
    Run run;
    std::thread audioThread([&instance, &run] {
        const int channels = juce::jmax(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
        const int outputs = instance.getTotalNumOutputChannels();
        juce::AudioBuffer<float> input(channels, kMaximumBlockSize), buffer(channels, kMaximumBlockSize);
        juce::Random random(29);
        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < kMaximumBlockSize; ++i)
                input.setSample(channel, i, random.nextFloat() * 2.0f - 1.0f);
        juce::MidiBuffer midi;
        const auto parameters = automatedParameters(instance);
        const int totalBlocks = static_cast<int>(std::size(kBlockSizes)) * kBlocksPerSize;

        // The thread's first call, with a parameter change, is counted apart: JUCE's VST3 hosting sizes its channel
        // lists there (this program's own heap calls), and the C library's loader gives the thread its block of the
        // plug-in's thread-local storage when the wrapper first touches it (JUCE's VST3 wrapper does on a parameter
        // change), once per thread and module.
        {
            if (! parameters.empty())
                parameters.front()->setValue(0.3f);
            buffer.clear();
            juce::AudioBuffer<float> block(buffer.getArrayOfWritePointers(), channels, kBlockSizes[0]);
            const heap_calls::ScopedArm arm(run.firstCall);
            instance.processBlock(block, midi);
        }

        for (const int size : kBlockSizes)
        {
            for (int i = 0; i < kBlocksPerSize; ++i, ++run.blocks)
            {
                if (! parameters.empty())
                {
                    const auto index = static_cast<size_t>(run.blocks) % parameters.size();
                    auto& parameter = *parameters[index];
                    const bool lastRound = run.blocks >= totalBlocks - static_cast<int>(parameters.size());
                    const auto round = static_cast<size_t>(run.blocks) / parameters.size();
                    parameter.setValue(lastRound ? finalValue(parameter) : (round % 2 == 0 ? 0.3f : 0.7f));
                }
                for (int channel = 0; channel < channels; ++channel)
                    buffer.copyFrom(channel, 0, input, channel, 0, size);
                // A view of the first `size` samples; up to 32 channels it needs no heap memory of its own.
                juce::AudioBuffer<float> block(buffer.getArrayOfWritePointers(), channels, size);

                heap_calls::Counts counts;
                {
                    const heap_calls::ScopedArm arm(counts);
                    instance.processBlock(block, midi);
                }
                if (counts.allocations + counts.frees > 0 && ++run.blocksWithHeapCallsCount <= 4)
                    run.blocksWithHeapCalls << " " << run.blocks << " (" << size << "): " << counts.allocations << "/" << counts.frees;
                run.counts.allocations += counts.allocations;
                run.counts.frees += counts.frees;

                for (int channel = 0; channel < outputs; ++channel)
                {
                    if (std::memcmp(block.getReadPointer(channel), input.getReadPointer(channel), sizeof(float) * static_cast<size_t>(size)) != 0)
                    {
                        ++run.blocksNotPassedThrough;
                        break;
                    }
                }
            }
        }
    });
    audioThread.join();
    return run;
}

void checkCounterWorks()
{
    heap_calls::Counts counts;
    {
        const heap_calls::ScopedArm arm(counts);
        auto* volatile allocated = new std::vector<int>(100);
        delete allocated;
    }
    expect("the counter sees operator new and delete on an armed thread", counts.allocations >= 2 && counts.frees >= 2,
           juce::String(counts.allocations) + " allocations, " + juce::String(counts.frees) + " frees");
}

void checkProcessing(juce::AudioPluginFormat& format, const juce::PluginDescription& description, bool sidechainEnabled)
{
    const auto isVst3 = format.getName() == "VST3";
    const auto label = format.getName() + ", sidechain " + (sidechainEnabled ? "enabled" : "disabled");
    juce::String error;
    auto instance = format.createInstanceFromDescription(description, kSampleRate, kMaximumBlockSize, error);
    if (instance == nullptr)
    {
        expect(label + ": instance created", false, error);
        return;
    }
    if (! instance->setBusesLayout(stereoLayout(sidechainEnabled)))
    {
        expect(label + ": layout accepted", false, "main input, sidechain and output refused");
        return;
    }
    instance->prepareToPlay(kSampleRate, kMaximumBlockSize);
    const auto before = parameterValues(pluginState(*instance, isVst3));

    const auto run = processBlocks(*instance);
    expect(label + ": no heap call inside the process call", run.counts.allocations == 0 && run.counts.frees == 0,
           juce::String(run.counts.allocations) + " allocations and " + juce::String(run.counts.frees) + " frees in "
               + juce::String(run.blocks) + " blocks of 1, 64, 512 and 4096 samples"
               + (run.blocksWithHeapCallsCount == 0 ? "" : "; " + juce::String(run.blocksWithHeapCallsCount)
                   + " blocks with heap calls, first as block (size): allocations/frees" + run.blocksWithHeapCalls)
               + " (before them, the thread's first call: " + juce::String(run.firstCall.allocations) + "/"
               + juce::String(run.firstCall.frees) + ")");
    expect(label + ": output equals the main input", run.blocksNotPassedThrough == 0,
           juce::String(run.blocksNotPassedThrough) + " of " + juce::String(run.blocks) + " blocks differ");

    // Every parameter now differs from its value before the run: the changes reached the plug-in in the process calls.
    const auto after = parameterValues(pluginState(*instance, isVst3));
    int changed = 0;
    for (const auto& [id, value] : after)
        if (before.count(id) != 0 && before.at(id) != value)
            ++changed;
    const auto expected = static_cast<int>(automatedParameters(*instance).size());
    expect(label + ": the host's parameter changes reached the plug-in", expected > 0 && changed == expected
               && static_cast<int>(before.size()) == expected,
           juce::String(changed) + " of " + juce::String(expected) + " parameters changed in the plug-in's state ("
               + juce::String(static_cast<int>(before.size())) + " in it)");
    instance->releaseResources();
}

} // namespace

int runRealtimeCheck(const juce::ArgumentList& arguments)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    checkCounterWorks();

    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::String identifier;
    juce::File searchPath;
    if (arguments.containsOption("--vst3"))
    {
        format = std::make_unique<juce::VST3PluginFormat>();
        identifier = cwd.getChildFile(arguments.getValueForOption("--vst3")).getFullPathName();
    }
    else if (arguments.containsOption("--lv2") && arguments.containsOption("--uri"))
    {
        // lilv reads the folders it is given: a folder holding only a link to this bundle.
        const auto bundle = cwd.getChildFile(arguments.getValueForOption("--lv2"));
        searchPath = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("ondrel-lv2-", "", false);
        searchPath.createDirectory();
        bundle.createSymbolicLink(searchPath.getChildFile(bundle.getFileName()), true);
        format = std::make_unique<juce::LV2PluginFormat>();
        format->searchPathsForPlugins(juce::FileSearchPath(searchPath.getFullPathName()), false);
        identifier = arguments.getValueForOption("--uri");
    }
    else
    {
        std::cerr << "usage: ondrel_host_check --realtime --vst3=BUNDLE | --lv2=BUNDLE --uri=URI\n";
        return 2;
    }

    juce::OwnedArray<juce::PluginDescription> descriptions;
    format->findAllTypesForFile(descriptions, identifier);
    expect(format->getName() + " plug-in found", descriptions.size() == 1, identifier);
    // An LV2 plug-in's ports are always there: LV2 has no bus to switch off, and JUCE's LV2 hosting refuses the layout.
    const auto sidechainCases = format->getName() == "LV2" ? std::vector<bool> { true } : std::vector<bool> { true, false };
    if (descriptions.size() == 1)
        for (const bool sidechainEnabled : sidechainCases)
            checkProcessing(*format, *descriptions[0], sidechainEnabled);

    if (searchPath.isDirectory())
        searchPath.deleteRecursively(false);
    return reportFindings(findings);
}
