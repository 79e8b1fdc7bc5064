// "Detect Latency" as its own part: both latencies set in one undoable step, a status line for every way it stops,
// and a result that finds its part gone dropped.
#include "EditorFixture.h"
#include "editor/LatencyDetection.h"

#include <limits>
#include <random>

namespace
{
constexpr double kPi = juce::MathConstants<double>::pi;

double toneAt(double frequency, double position) { return std::sin(2.0 * kPi * frequency * position / 48000.0); }

float stateValue(const PluginAudioProcessor& processor, const char* id)
{
    return (float) processor.parameters.state.getChildWithProperty("id", id).getProperty("value");
}

// The value tree (and with it the undo history) follows the parameters on the state's own timer.
bool treeHolds(const PluginAudioProcessor& processor, const char* id, float value)
{
    return pumpMessagesUntil([&] { return std::abs(stateValue(processor, id) - value) < 1e-4f; });
}

// The part on the fixture's processor, with the plot's frozen state and the status line in the test's hands.
class LatencyDetectionTest : public EditorFixture
{
protected:
    LatencyDetection& detection()
    {
        if (part == nullptr)
            part = std::make_unique<LatencyDetection>(
                *processor, [this] { return frozen; }, [this](const juce::String& message) { status = message; });
        return *part;
    }

    void TearDown() override
    {
        part.reset();
        EditorFixture::TearDown();
    }

    bool frozen = false;
    juce::String status;
    std::unique_ptr<LatencyDetection> part;
};

TEST_F(LatencyDetectionTest, SetsBothLatenciesInOneUndoableStep)
{
    // A 997 Hz tone through tanh(3x), the device's output 2.5 samples late.
    const Signal x = [](std::int64_t i) { return toneAt(997.0, (double) i); };
    const Signal y = [](std::int64_t i) { return std::tanh(3.0 * toneAt(997.0, (double) i - 2.5)); };
    feed(32768, x, y);

    setPlain(ParameterIds::latencyY, 7.0f); // a stale setting the detection must clear
    ASSERT_TRUE(treeHolds(*processor, ParameterIds::latencyY, 7.0f));

    detection().start();
    EXPECT_TRUE(detection().isRunning());
    EXPECT_EQ(status, "Detecting latency...");
    ASSERT_TRUE(pumpMessagesUntil([&] { return ! detection().isRunning(); }));

    auto* latencyX = processor->parameters.getRawParameterValue(ParameterIds::latencyX);
    auto* latencyY = processor->parameters.getRawParameterValue(ParameterIds::latencyY);
    EXPECT_FLOAT_EQ(latencyX->load(), 2.5f);
    EXPECT_FLOAT_EQ(latencyY->load(), 0.0f);
    EXPECT_TRUE(status.startsWith("Y arrives 2.50 samples late: Latency X set to 2.50, Latency Y to 0.00.")) << status;
    EXPECT_TRUE(status.contains("repeats every")) << "a pure tone is periodic";

    ASSERT_TRUE(treeHolds(*processor, ParameterIds::latencyX, 2.5f));
    ASSERT_TRUE(processor->undoManager.undo());
    EXPECT_FLOAT_EQ(latencyX->load(), 0.0f);
    EXPECT_FLOAT_EQ(latencyY->load(), 7.0f) << "one undo restores both";
}

// A host can deliver NaN, infinite or glitch samples; a few of them must not stop the detection.
TEST_F(LatencyDetectionTest, FindsTheLatencyPastNonFiniteAndGlitchSamples)
{
    const Signal x = [](std::int64_t i) {
        return i == 9000 ? std::numeric_limits<double>::quiet_NaN() : toneAt(997.0, (double) i);
    };
    const Signal y = [](std::int64_t i) {
        if (i == 20000)
            return std::numeric_limits<double>::infinity();
        return i == 25000 ? 1.0e30 : std::tanh(3.0 * toneAt(997.0, (double) i - 2.5));
    };
    feed(32768, x, y);

    detection().start();
    ASSERT_TRUE(pumpMessagesUntil([&] { return ! detection().isRunning(); }));
    EXPECT_FLOAT_EQ(processor->parameters.getRawParameterValue(ParameterIds::latencyX)->load(), 2.5f);
    EXPECT_TRUE(status.startsWith("Y arrives 2.50 samples late")) << status;
}

TEST_F(LatencyDetectionTest, ExplainsWhatStopsIt)
{
    detection().start();
    EXPECT_FALSE(detection().isRunning());
    EXPECT_TRUE(status.startsWith("Not enough signal")) << "an empty history";

    // Y carries the tone, the sidechain only silence: nothing to correlate.
    feed(32768, [](std::int64_t) { return 0.0; }, [](std::int64_t i) { return toneAt(997.0, (double) i); });
    detection().start();
    ASSERT_TRUE(pumpMessagesUntil([&] { return ! detection().isRunning(); }));
    EXPECT_TRUE(status.startsWith("No latency found")) << status;
    EXPECT_FLOAT_EQ(processor->parameters.getRawParameterValue(ParameterIds::latencyX)->load(), 0.0f);

    feed(32768);
    frozen = true;
    status = {};
    detection().start();
    EXPECT_FALSE(detection().isRunning()) << "the latencies are not set while frozen";
    EXPECT_TRUE(status.isEmpty()) << status;
}

TEST_F(LatencyDetectionTest, AppliesNothingForAnEvenCurve)
{
    // Noise through a full-wave rectifier: |x| follows no sign of x, so no lag correlates.
    static const auto noise = [] {
        std::mt19937_64 random(21);
        std::normal_distribution<double> gaussian(0.0, 0.3);
        std::vector<double> values(65536);
        for (auto& v : values)
            v = gaussian(random);
        return values;
    }();
    const Signal x = [](std::int64_t i) { return noise[(size_t) (i % 65536)]; };
    const Signal y = [](std::int64_t i) { return std::abs(noise[(size_t) ((i + 65536 - 9) % 65536)]); };
    feed(32768, x, y);

    setPlain(ParameterIds::latencyY, 7.0f); // the user's own setting stays
    ASSERT_TRUE(treeHolds(*processor, ParameterIds::latencyY, 7.0f));
    detection().start();
    ASSERT_TRUE(pumpMessagesUntil([&] { return ! detection().isRunning(); }));
    EXPECT_TRUE(status.startsWith("No latency found: X and Y hardly correlate")) << status;
    EXPECT_TRUE(status.contains("an even curve such as a rectifier")) << status;
    EXPECT_FLOAT_EQ(processor->parameters.getRawParameterValue(ParameterIds::latencyX)->load(), 0.0f);
    EXPECT_FLOAT_EQ(processor->parameters.getRawParameterValue(ParameterIds::latencyY)->load(), 7.0f);
}

TEST_F(LatencyDetectionTest, APlotFrozenDuringTheEstimateKeepsItsLatencies)
{
    feed(32768);
    setPlain(ParameterIds::latencyY, 7.0f);
    detection().start();
    ASSERT_TRUE(detection().isRunning());
    frozen = true;
    ASSERT_TRUE(pumpMessagesUntil([&] { return ! detection().isRunning(); }));
    EXPECT_EQ(status, "Latency not set: the plot was frozen meanwhile.");
    EXPECT_FLOAT_EQ(processor->parameters.getRawParameterValue(ParameterIds::latencyY)->load(), 7.0f);
}

TEST_F(LatencyDetectionTest, APartDestroyedDuringADetectionDropsItsResult)
{
    feed(131072);
    setPlain(ParameterIds::latencyY, 7.0f);
    detection().start();
    ASSERT_TRUE(detection().isRunning());
    part.reset(); // waits for the estimate; its posted result finds the part gone
    pumpMessagesFor(std::chrono::milliseconds(100));
    EXPECT_FLOAT_EQ(processor->parameters.getRawParameterValue(ParameterIds::latencyY)->load(), 7.0f);
}
} // namespace
