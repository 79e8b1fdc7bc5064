// A measurement through an audio interface, without any GUI: opens a device on JUCE's AudioDeviceManager (ALSA or
// JACK here), plays the test signal or a tone on one output, records the return on one input (Y) and optionally a
// loop-back of the output on another (X), and hands back an X and Y pair ready for the test-signal analysis. The
// caller starts and stops it and polls its progress from any one thread.
#pragma once

#include "measurement/SignalPlayer.h"

#include "estimation/TestSignal.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>
#include <vector>

namespace Measuring
{
struct CaptureChoice
{
    juce::String device;  // a device name as listDevices gives it, optionally "TYPE: NAME"; empty: the default device
    double rate = 0.0;    // 0: the device's current rate
    int bufferSize = 0;   // 0: the device's default
    int outputChannel = 1; // channel numbers from 1, as the user counts them
    int inputChannel = 1;
    int xInputChannel = 0; // 0: no loop-back, X is what was played
    double levelDb = 0.0;  // the highest peak played, dBFS
    double stepSeconds = Service::TestSignal::kDefaultStepSeconds;
};

struct CaptureProgress
{
    double secondsDone = 0.0;
    double secondsTotal = 0.0;
    juce::String part; // what is playing now ("step 3 of 9: 997 Hz at -12 dBFS")
};

struct CapturedPair
{
    bool success = false;
    juce::String error;
    std::vector<float> x; // what fed the device (the played signal delayed by bulkDelay, or the loop-back input)
    std::vector<float> y; // what came back
    double rate = 0.0;
    int bulkDelay = 0;    // whole samples of round trip taken out before the analysis (0 with a loop-back X)
};

class HardwareCapture
{
public:
    // The longest round trip looked for: after the signal, this much more is recorded.
    static constexpr double kMaxRoundTripSeconds = 1.0;
    // Silence recorded before the signal starts: the device's first blocks, and a JACK graph being wired.
    static constexpr double kPrerollSeconds = 0.25;

    HardwareCapture();
    ~HardwareCapture();

    // Every device of every type, one line each: "TYPE: NAME (N inputs, M outputs)".
    juce::StringArray listDevices();

    // Opens the device for the test signal; an empty string or a one-line error (missing or busy device, a channel
    // that does not exist, a rate the device or the signal does not take). Nothing plays until start().
    juce::String openForSignal(const CaptureChoice& choice);
    // Opens the device for a 997 Hz tone at the choice's level; nothing is recorded.
    juce::String openForTone(const CaptureChoice& choice);

    void start();
    void stop() { player.stop(); }
    bool isFinished() const { return player.isFinished(); }
    CaptureProgress progress() const;
    juce::String deviceDescription() const { return description; }

    // Closes the device and checks and aligns what was recorded: the dropout, silent-return and clipping errors come
    // from here.
    CapturedPair finish();

    void close();

private:
    static constexpr int kOpenAttempts = 3;
    static constexpr int kOpenRetryMilliseconds = 300;

    juce::String open(const CaptureChoice& choice, bool recordX);
    juce::String attemptOpen(const CaptureChoice& choice, bool recordX, bool& transient);

    juce::AudioDeviceManager manager;
    SignalPlayer player;
    CaptureChoice current;
    Service::TestSignal::Layout layout;
    std::int64_t preroll = 0;
    std::int64_t recordLength = 0;
    std::vector<float> played; // the samples played, from the start of the recording
    juce::String description;
    bool callbackAdded = false;
    int xrunsAtStart = 0; // the device's count of dropouts when the signal started
};
} // namespace Measuring
