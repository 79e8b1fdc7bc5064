// Builds a processor with a chosen bus layout, prepared the way a host prepares it.
#pragma once

#include "processor/PluginAudioProcessor.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <memory>

inline juce::AudioProcessor::BusesLayout makeLayout(const juce::AudioChannelSet& main, const juce::AudioChannelSet& sidechain)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(main);
    layout.inputBuses.add(sidechain);
    layout.outputBuses.add(main);
    return layout;
}

class ProcessorFixture : public ::testing::Test
{
protected:
    static constexpr double kSampleRate = 48000.0;
    static constexpr int kBlockSize = 512;

    void prepare(const juce::AudioProcessor::BusesLayout& layout)
    {
        ASSERT_TRUE(processor->setBusesLayout(layout));
        processor->prepareToPlay(kSampleRate, kBlockSize);
    }

    // The newest n recorded pairs, oldest first.
    std::pair<std::vector<double>, std::vector<double>> newestPairs(int n)
    {
        std::vector<double> x(StereoHistoryBuffer::kCapacity), y(StereoHistoryBuffer::kCapacity);
        processor->historyBuffer.getHistory(x.data(), y.data(), StereoHistoryBuffer::kCapacity);
        return { std::vector<double>(x.end() - n, x.end()), std::vector<double>(y.end() - n, y.end()) };
    }

    // The processor goes first (a running refit is joined, its queued result dropped); then the messages it posted
    // run while the test, whose members their callbacks may touch, still exists.
    void TearDown() override
    {
        processor.reset();
        runPendingMessages();
    }

    std::unique_ptr<PluginAudioProcessor> processor = std::make_unique<PluginAudioProcessor>();
};

template <typename Sample>
juce::AudioBuffer<Sample> makeNoiseBuffer(int channels, int samples, int seed)
{
    juce::AudioBuffer<Sample> buffer(channels, samples);
    juce::Random random(seed);
    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < samples; ++i)
            buffer.setSample(channel, i, static_cast<Sample>(random.nextDouble() * 2.0 - 1.0));
    return buffer;
}
