// The hardware player's safety on the audio thread's side, driven block by block as a device would: nothing plays
// before start, nothing above the limit, the tone fades in, a stop fades out, and the return is recorded sample for
// sample with what was played.
#include "measurement/SignalPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

// Only what the player asks of a device: its rate.
class FakeDevice : public juce::AudioIODevice
{
public:
    FakeDevice() : juce::AudioIODevice("fake", "fake") {}
    juce::StringArray getOutputChannelNames() override { return { "1", "2" }; }
    juce::StringArray getInputChannelNames() override { return { "1", "2" }; }
    juce::Array<double> getAvailableSampleRates() override { return { kRate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { kBlock }; }
    int getDefaultBufferSize() override { return kBlock; }
    juce::String open(const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start(juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return kBlock; }
    double getCurrentSampleRate() override { return kRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return 1; }
    juce::BigInteger getActiveInputChannels() const override { return 3; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }
};

// Runs blocks through the player; the inputs carry input channel c's sample n as 0.001 * (c + 1) * n's fraction.
struct Rig
{
    Measuring::SignalPlayer player;
    FakeDevice device;
    std::vector<float> played; // output channel 0, every block
    std::int64_t fed = 0;

    Rig() { player.audioDeviceAboutToStart(&device); }

    void run(int blocks)
    {
        std::vector<float> in0(kBlock), in1(kBlock), out0(kBlock, 9.0f), out1(kBlock, 9.0f);
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < kBlock; ++i, ++fed)
            {
                in0[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(0.01 * static_cast<double>(fed)));
                in1[static_cast<std::size_t>(i)] = static_cast<float>(std::cos(0.01 * static_cast<double>(fed)));
            }
            const float* inputs[] = { in0.data(), in1.data() };
            float* outputs[] = { out0.data(), out1.data() };
            player.audioDeviceIOCallbackWithContext(inputs, 2, outputs, 2, kBlock, {});
            played.insert(played.end(), out0.begin(), out0.end());
            for (const float v : out1)
                ASSERT_EQ(v, 0.0f) << "a channel the player does not use must stay silent";
        }
    }
};

TEST(SignalPlayerTest, TheToneStaysSilentUntilStartedFadesInNeverPassesItsPeakAndFadesOutOnStop)
{
    Rig rig;
    const double peak = std::pow(10.0, -12.0 / 20.0);
    rig.player.prepareTone(997.0, peak, { 0, 0, -1 });
    rig.run(8);
    for (const float v : rig.played)
        ASSERT_EQ(v, 0.0f);

    rig.played.clear();
    rig.player.start();
    rig.run(20);
    double maxAbs = 0.0;
    for (const float v : rig.played)
        maxAbs = std::max(maxAbs, static_cast<double>(std::fabs(v)));
    EXPECT_LE(maxAbs, peak);
    EXPECT_GT(maxAbs, 0.99 * peak);
    // The fade: the first millisecond stays far below the peak.
    for (int i = 0; i < 48; ++i)
        ASSERT_LT(std::fabs(rig.played[static_cast<std::size_t>(i)]), 0.12 * peak) << i;

    rig.played.clear();
    rig.player.stop();
    rig.run(4); // 1024 samples: the 10 ms fade (480 samples) has ended
    EXPECT_TRUE(rig.player.isFinished());
    for (std::size_t i = 480; i < rig.played.size(); ++i)
        ASSERT_EQ(rig.played[i], 0.0f);
    // Faded, not cut: the first samples of the stop still sound, then fall.
    double early = 0.0, late = 0.0;
    for (std::size_t i = 0; i < 48; ++i)
        early = std::max(early, static_cast<double>(std::fabs(rig.played[i])));
    for (std::size_t i = 400; i < 480; ++i)
        late = std::max(late, static_cast<double>(std::fabs(rig.played[i])));
    EXPECT_GT(early, 0.8 * peak);
    EXPECT_LT(late, 0.2 * peak);
}

TEST(SignalPlayerTest, TheSignalIsClampedToItsLimitAndRecordedSampleForSampleWithWhatWasPlayed)
{
    Rig rig;
    std::vector<float> signal(3000);
    for (std::size_t k = 0; k < signal.size(); ++k)
        signal[k] = static_cast<float>(0.7 * std::sin(0.05 * static_cast<double>(k)));
    signal[1234] = 5.0f; // a sample above the limit must not reach the output
    rig.player.prepareSignal(signal, 4000, 0.5, { 0, 1, 0 }); // Y from the second input, X from the first
    rig.run(2);
    EXPECT_EQ(rig.player.samplesDone(), 0);
    rig.played.clear();
    const auto fedAtStart = rig.fed;
    rig.player.start();
    rig.run(20);
    EXPECT_TRUE(rig.player.isFinished());
    EXPECT_EQ(rig.player.samplesDone(), 4000);
    for (std::size_t k = 0; k < 4000; ++k)
    {
        const float expected = k < signal.size() ? juce::jlimit(-0.5f, 0.5f, signal[k]) : 0.0f;
        ASSERT_EQ(rig.played[k], expected) << k;
        const double t = 0.01 * static_cast<double>(fedAtStart + static_cast<std::int64_t>(k));
        ASSERT_EQ(rig.player.recordedY()[k], static_cast<float>(std::cos(t))) << k;
        ASSERT_EQ(rig.player.recordedX()[k], static_cast<float>(std::sin(t))) << k;
    }
    for (std::size_t k = 4000; k < rig.played.size(); ++k)
        ASSERT_EQ(rig.played[k], 0.0f);
}
} // namespace
