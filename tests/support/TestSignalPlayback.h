// Plays a recording of the test signal through a processor's own audio callback as a host would (the device's input
// on the sidechain, its output on the main input, blocks of varying size) and runs a follower's tick every 50 ms of
// audio, delivering the worker's answers in between. Shared by the processor's and the editor's tests.
#pragma once

#include "estimation/SincDelay.h"
#include "estimation/TestSignal.h"
#include "processor/PluginAudioProcessor.h"
#include "support/MessagePump.h"

#include <cmath>
#include <functional>
#include <vector>

namespace test_signal_playback
{
struct Recording
{
    std::vector<float> x, y;
};

// The signal written at rate and stepSeconds through a memoryless curve, Y late by latency samples (fractional).
inline Recording throughDevice(double rate, double stepSeconds, double latency, const std::function<double(double)>& curve)
{
    Recording r;
    r.x = Service::TestSignal::generate(Service::TestSignal::layout(rate, stepSeconds));
    const auto delayed = Service::SincDelay::read(r.x, 0, r.x.size(), latency);
    r.y.resize(r.x.size());
    for (size_t i = 0; i < r.x.size(); ++i)
        r.y[i] = static_cast<float>(curve(delayed[i]));
    return r;
}

class Player
{
public:
    static constexpr int kBlockSizes[] = { 480, 64, 1023, 17, 2048, 256, 1 };
    static constexpr double kTickMs = 50.0;

    // tick: the follower's (or the editor's) tick at a time in milliseconds; waiting: whether its worker runs.
    Player(PluginAudioProcessor& processorToPlay, std::function<void(double)> tickAt, std::function<bool()> waiting)
        : processor(processorToPlay), tick(std::move(tickAt)), workerRuns(std::move(waiting))
    {
    }

    // Plays samples [from, to) of the recording; silence beyond its end.
    void play(const Recording& r, size_t from, size_t to)
    {
        const double rate = processor.getSampleRate();
        if (! (rate > 0.0))
            return; // the host has not told the processor its rate
        const int channels = processor.getTotalNumInputChannels();
        juce::AudioBuffer<float> block(channels, 2048);
        juce::MidiBuffer midi;
        size_t at = from;
        while (at < to)
        {
            const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(kBlockSizes[blockIndex++ % 7]), to - at));
            block.setSize(channels, n, false, false, true);
            block.clear();
            for (int i = 0; i < n; ++i)
            {
                const size_t k = at + static_cast<size_t>(i);
                const float x = k < r.x.size() ? r.x[k] : 0.0f;
                const float y = k < r.y.size() ? r.y[k] : 0.0f;
                // Main (Y) on channels 0-1, sidechain (X) after them.
                block.setSample(0, i, y);
                if (channels > 2)
                    block.setSample(2, i, x);
            }
            processor.processBlock(block, midi);
            at += static_cast<size_t>(n);
            samplesPlayed += n;
            while (static_cast<double>(samplesPlayed) / rate * 1000.0 >= nowMs + kTickMs)
                advance();
        }
    }

    // Time passes without audio (the host stopped calling the process).
    void idle(double milliseconds)
    {
        for (double t = 0.0; t < milliseconds; t += kTickMs)
            advance();
    }

private:
    void advance()
    {
        nowMs += kTickMs;
        tick(nowMs);
        pumpMessagesUntil([this] { return ! workerRuns(); });
        runPendingMessages();
    }

    PluginAudioProcessor& processor;
    std::function<void(double)> tick;
    std::function<bool()> workerRuns;
    long long samplesPlayed = 0;
    double nowMs = 0.0;
    size_t blockIndex = 0;
};
} // namespace test_signal_playback
