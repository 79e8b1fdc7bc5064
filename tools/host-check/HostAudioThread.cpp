/*
 * Feeds a plug-in instance from its own high-priority thread at about real-time pace, one block
 * per cycle. Each cycle fills the shared buffer with a test tone, passes it to processBlock, and
 * counts the block. The sidechain gets the sine itself, and the main input gets that sine delayed
 * by the set latency and shaped by deviceCurve. start() sizes the buffer before the thread runs.
 */
#include "HostAudioThread.h"

#include <cmath>

namespace
{
constexpr double kToneHz = 997.0;
// The device under test: a tanh soft clipper normalised so that full scale in gives full scale out.
constexpr double kDrive = 2.5;
} // namespace

HostAudioThread::HostAudioThread(juce::AudioPluginInstance& instanceToDrive, double rate, int size)
    : juce::Thread("Host audio"), instance(instanceToDrive), sampleRate(rate), blockSize(size)
{
}

HostAudioThread::~HostAudioThread() { stop(); }

void HostAudioThread::start()
{
    // processBlock works in place, so the buffer needs room for whichever is larger, the inputs or
    // the outputs.
    const int channels = juce::jmax(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    buffer.setSize(channels, blockSize);
    startThread(juce::Thread::Priority::high);
}

void HostAudioThread::stop() { stopThread(2000); }

void HostAudioThread::fillNextBlock()
{
    // Channel order of the bus layout: main input first, then the sidechain.
    const int mainChannels = instance.getChannelCountOfBus(true, 0);
    const int sidechainChannels = instance.getBusCount(true) > 1 ? instance.getChannelCountOfBus(true, 1) : 0;
    const double increment = juce::MathConstants<double>::twoPi * kToneHz / sampleRate;
    // A latency in samples becomes a phase lag: at 48 kHz one sample is about 0.1305 rad, so 10
    // samples lag by about 1.305 rad.
    const double latencyPhase = increment * deviceLatency.load();
    const float sidechainGain = sidechainSilent.load() ? 0.0f : 1.0f;

    for (int i = 0; i < blockSize; ++i)
    {
        const double x = std::sin(phase);
        const auto y = static_cast<float>(deviceCurve(std::sin(phase - latencyPhase)));
        // Wrapping to 0..2π keeps the phase from growing without bound.
        phase = std::fmod(phase + increment, juce::MathConstants<double>::twoPi);
        for (int channel = 0; channel < mainChannels && channel < buffer.getNumChannels(); ++channel)
            buffer.setSample(channel, i, y);
        for (int channel = mainChannels; channel < mainChannels + sidechainChannels && channel < buffer.getNumChannels(); ++channel)
            buffer.setSample(channel, i, sidechainGain * static_cast<float>(x));
    }
}

double HostAudioThread::deviceCurve(double x)
{
    // Dividing by tanh(2.5) maps ±1 to exactly ±1 and keeps 0 at 0.
    return std::tanh(kDrive * x) / std::tanh(kDrive);
}

void HostAudioThread::run()
{
    // With 512 samples at 48 kHz, one block lasts about 10.67 ms.
    const double blockMs = 1000.0 * blockSize / sampleRate;
    double due = juce::Time::getMillisecondCounterHiRes();
    while (! threadShouldExit())
    {
        fillNextBlock();
        instance.processBlock(buffer, midi);
        blocks.fetch_add(1);

        due += blockMs;
        const double wait = due - juce::Time::getMillisecondCounterHiRes();
        // Waits of 1 ms or less are skipped rather than slept.
        if (wait > 1.0)
            juce::Thread::sleep(static_cast<int>(wait));
        else if (wait < -100.0)
            due = juce::Time::getMillisecondCounterHiRes(); // fell far behind (a loaded machine): do not burst
    }
}
