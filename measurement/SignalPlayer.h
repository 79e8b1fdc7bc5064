// The audio-thread side of a hardware measurement: plays a prepared signal or a tone on one output channel and
// records one or two input channels, sample for sample with what it played. Silent until started; the tone fades in,
// a stop fades out; never louder than the limit it was given. No lock, no allocation, no wait on the audio thread.
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace Measuring
{
// Where the player's channels sit among the device's active channels (JUCE passes only the active ones, lowest first).
struct PlayerRouting
{
    int output = 0;
    int y = 0;
    int x = -1; // -1: no second input recorded
};

class SignalPlayer : public juce::AudioIODeviceCallback
{
public:
    static constexpr double kFadeSeconds = 0.01;

    // Message thread, before the device runs this callback: the samples to play (already at their level; the limit
    // clamps them), then silence until recordLength samples are recorded.
    void prepareSignal(std::vector<float> samples, std::int64_t recordLength, double limit, PlayerRouting routing);
    // A sine of this frequency and peak until stopped; nothing is recorded.
    void prepareTone(double frequency, double peak, PlayerRouting routing);

    void start() { started.store(true); }
    // Fades out over kFadeSeconds, then finishes.
    void stop() { stopRequested.store(true); }

    bool hasStarted() const { return started.load(); }
    bool isFinished() const { return finished.load(); }
    std::int64_t samplesDone() const { return position.load(); }
    double sampleRate() const { return rate.load(); }

    // What was recorded, valid once finished and the device no longer calls back; only the first samplesDone().
    const std::vector<float>& recordedY() const { return y; }
    const std::vector<float>& recordedX() const { return x; }

    void audioDeviceIOCallbackWithContext(const float* const* inputs, int numInputs, float* const* outputs,
                                          int numOutputs, int numSamples,
                                          const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart(juce::AudioIODevice* device) override;
    void audioDeviceStopped() override {}

private:
    float nextSample(std::int64_t at);

    std::vector<float> signal;
    std::vector<float> y, x;
    std::int64_t recordLength = 0;
    bool tone = false;
    double toneIncrement = 0.0, tonePhase = 0.0, toneFrequency = 0.0;
    float limit = 0.0f;
    PlayerRouting routing;
    float gain = 0.0f; // the fade's current gain
    float fadeStep = 1.0f;

    std::atomic<bool> started { false }, stopRequested { false }, finished { false };
    std::atomic<std::int64_t> position { 0 };
    std::atomic<double> rate { 0.0 };
};
} // namespace Measuring
