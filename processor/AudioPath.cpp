// The audio thread's work: record (X, Y) into the history and pass the audio through untouched.
// No lock, no allocation once prepareToPlay has sized the scratch buffer.
#include "processor/PluginAudioProcessor.h"

void PluginAudioProcessor::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock)
{
    testSignalRecorder.prepare(sampleRate);
    const int channels = juce::jmax(getTotalNumInputChannels(), getTotalNumOutputChannels());
    doubleBuffer.setSize(channels, maximumExpectedSamplesPerBlock, false, false, true);
    historyBuffer.reset();
}

void PluginAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int channels = buffer.getNumChannels();
    const int samples = buffer.getNumSamples();
    doubleBuffer.setSize(channels, samples, false, false, true);

    // float -> double -> float is exact, so the host's output stays equal to its input.
    for (int channel = 0; channel < channels; ++channel)
    {
        const float* source = buffer.getReadPointer(channel);
        double* target = doubleBuffer.getWritePointer(channel);
        for (int i = 0; i < samples; ++i)
            target[i] = static_cast<double>(source[i]);
    }

    processDoubleBlock(doubleBuffer, midi);

    for (int channel = 0; channel < channels; ++channel)
    {
        const double* source = doubleBuffer.getReadPointer(channel);
        float* target = buffer.getWritePointer(channel);
        for (int i = 0; i < samples; ++i)
            target[i] = static_cast<float>(source[i]);
    }
}

void PluginAudioProcessor::processBlock(juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    processDoubleBlock(buffer, midi);
}

void PluginAudioProcessor::processDoubleBlock(juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const double* y = firstChannelOfInputBus(buffer, 0);
    const double* x = firstChannelOfInputBus(buffer, 1);
    const int samples = buffer.getNumSamples();

    testSignalRecorder.write(x, y, samples);
    if (auto* head = getPlayHead())
    {
        const auto position = head->getPosition();
        transport.store(! position.hasValue() ? Transport::unknown
                        : position->getIsPlaying() ? Transport::playing
                                                   : Transport::stopped);
    }

    if (y != nullptr && x != nullptr)
    {
        historyBuffer.pushBlock(x, y, samples);
        sidechainActive.store(true);
    }
    else if (y != nullptr)
    {
        for (int i = 0; i < samples; ++i)
            historyBuffer.push(0.0, y[i]);
        sidechainActive.store(false);
    }
    else
    {
        sidechainActive.store(false);
    }
}

const double* PluginAudioProcessor::firstChannelOfInputBus(const juce::AudioBuffer<double>& buffer, int busIndex) const
{
    if (busIndex >= getBusCount(true) || getChannelCountOfBus(true, busIndex) <= 0)
        return nullptr;
    // A host that hands over fewer channels than its layout announced gets no recording rather than a stray read.
    const int channel = getChannelIndexInProcessBlockBuffer(true, busIndex, 0);
    return channel < buffer.getNumChannels() ? buffer.getReadPointer(channel) : nullptr;
}
