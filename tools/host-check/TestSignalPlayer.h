// The host's audio thread for the test-signal check: plays a recording through the plug-in as a host wires a
// measurement, the device's output (Y) on the main input and its input (X) on the sidechain, in blocks whose size
// keeps changing, paced at a multiple of real time so that the editor's 50 ms tick sees every step. Between
// recordings it plays silence; on request it stops calling the process for a while, as a host's transport stop does.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <mutex>
#include <vector>

class TestSignalPlayer : private juce::Thread
{
public:
    struct Recording
    {
        std::vector<float> x, y;
    };

    static constexpr int kLargestBlock = 2048;

    // speed: audio seconds per wall-clock second.
    TestSignalPlayer(juce::AudioPluginInstance& instanceToDrive, double sampleRate, double speed);
    ~TestSignalPlayer() override;

    void start();
    void stop();

    // Plays the recording from its start, in place of whatever played; silence after its end.
    void play(Recording recording);
    // Makes no process call for the given wall-clock time, then goes on where it was.
    void hold(double milliseconds);

    // Seconds of the current recording played so far, and whether all of it has been.
    double secondsPlayed() const;
    bool finished() const;
    juce::int64 blocksProcessed() const { return blocks.load(); }
    // The largest gap between two process calls in wall-clock milliseconds since the last play().
    double longestGapMs() const { return longestGap.load(); }
    // Heap calls (allocations and frees) inside the process calls since the last play(), the thread's first call left
    // out; -1 in builds without the counter (the sanitizers own the allocator there).
    long heapCallsInProcess() const { return heapCalls.load(); }

private:
    void run() override;
    int fillNextBlock(int size);

    juce::AudioPluginInstance& instance;
    const double sampleRate;
    const double speed;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;

    mutable std::mutex recordingLock; // the check's own thread against the player's, never the plug-in's
    Recording recording;
    size_t position = 0;

    std::atomic<double> holdUntilMs { 0.0 };
    std::atomic<double> longestGap { 0.0 };
    std::atomic<juce::int64> blocks { 0 };
    std::atomic<long> heapCalls { -1 };
};
