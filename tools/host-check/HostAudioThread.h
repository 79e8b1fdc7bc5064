// A host's audio thread for the editor check: drives processBlock at about real-time pace with a measurement
// signal, the sidechain carrying a full-scale sine (X) and the main input a soft-clipped copy of it (Y).
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class HostAudioThread : private juce::Thread
{
public:
    HostAudioThread(juce::AudioPluginInstance& instanceToDrive, double sampleRate, int blockSize);
    ~HostAudioThread() override;

    void start();
    void stop();
    juce::int64 blocksProcessed() const { return blocks.load(); }

    // The device's own latency: its output reaches the main input this many samples after its input.
    void setDeviceLatency(int samples) { deviceLatency.store(samples); }
    // A sidechain that is connected but carries nothing.
    void setSidechainSilent(bool silent) { sidechainSilent.store(silent); }

    // The device's curve: what an input x in -1..+1 comes out as.
    static double deviceCurve(double x);

private:
    void run() override;
    void fillNextBlock();

    juce::AudioPluginInstance& instance;
    const double sampleRate;
    const int blockSize;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    double phase = 0.0;
    std::atomic<juce::int64> blocks { 0 };
    std::atomic<int> deviceLatency { 0 };
    std::atomic<bool> sidechainSilent { false };
};
