// What the editor tells the user about a measurement: "Detect Latency" and the verdict after each refit, both on the
// status line.
#include "EditorFixture.h"

#include <random>

namespace
{
using EditorDiagnosticsTest = EditorFixture;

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

TEST_F(EditorDiagnosticsTest, DetectLatencySetsBothLatenciesInOneUndoableStep)
{
    // A 997 Hz tone through tanh(3x), the device's output 2.5 samples late.
    const Signal x = [](std::int64_t i) { return toneAt(997.0, (double) i); };
    const Signal y = [](std::int64_t i) { return std::tanh(3.0 * toneAt(997.0, (double) i - 2.5)); };
    feed(32768, x, y);

    auto& ed = openEditor();
    setPlain(ParameterIds::latencyY, 7.0f); // a stale setting the detection must clear
    ASSERT_TRUE(treeHolds(*processor, ParameterIds::latencyY, 7.0f));

    ed.detectLatency();
    EXPECT_TRUE(ed.isDetectingLatency());
    EXPECT_EQ(ed.getTooltipPanel().getStatusMessage(), "Detecting latency...");
    ASSERT_TRUE(pumpMessagesUntil([&] { return ! ed.isDetectingLatency(); }));

    auto* latencyX = processor->parameters.getRawParameterValue(ParameterIds::latencyX);
    auto* latencyY = processor->parameters.getRawParameterValue(ParameterIds::latencyY);
    EXPECT_FLOAT_EQ(latencyX->load(), 2.5f);
    EXPECT_FLOAT_EQ(latencyY->load(), 0.0f);
    const auto message = ed.getTooltipPanel().getStatusMessage();
    EXPECT_TRUE(message.startsWith("Y arrives 2.50 samples late: Latency X set to 2.50, Latency Y to 0.00.")) << message;
    EXPECT_TRUE(message.contains("repeats every")) << "a pure tone is periodic";

    ASSERT_TRUE(treeHolds(*processor, ParameterIds::latencyX, 2.5f));
    ASSERT_TRUE(processor->undoManager.undo());
    EXPECT_FLOAT_EQ(latencyX->load(), 0.0f);
    EXPECT_FLOAT_EQ(latencyY->load(), 7.0f) << "one undo restores both";
}

TEST_F(EditorDiagnosticsTest, DetectLatencyExplainsWhatStopsIt)
{
    auto& ed = openEditor();
    ed.detectLatency();
    EXPECT_FALSE(ed.isDetectingLatency());
    EXPECT_TRUE(ed.getTooltipPanel().getStatusMessage().startsWith("Not enough signal")) << "an empty history";

    // Y carries the tone, the sidechain only silence: nothing to correlate.
    feed(32768, [](std::int64_t) { return 0.0; }, [](std::int64_t i) { return toneAt(997.0, (double) i); });
    ed.detectLatency();
    ASSERT_TRUE(pumpMessagesUntil([&] { return ! ed.isDetectingLatency(); }));
    EXPECT_TRUE(ed.getTooltipPanel().getStatusMessage().startsWith("No latency found")) << ed.getTooltipPanel().getStatusMessage();
    EXPECT_FLOAT_EQ(processor->parameters.getRawParameterValue(ParameterIds::latencyX)->load(), 0.0f);

    feed(32768);
    click(ed.getFreezeButton());
    ed.detectLatency();
    EXPECT_FALSE(ed.isDetectingLatency()) << "the latencies are not set while frozen";
}

TEST_F(EditorDiagnosticsTest, DetectLatencyAppliesNothingForAnEvenCurve)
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

    auto& ed = openEditor();
    setPlain(ParameterIds::latencyY, 7.0f); // the user's own setting stays
    ASSERT_TRUE(treeHolds(*processor, ParameterIds::latencyY, 7.0f));
    ed.detectLatency();
    ASSERT_TRUE(pumpMessagesUntil([&] { return ! ed.isDetectingLatency(); }));
    const auto message = ed.getTooltipPanel().getStatusMessage();
    EXPECT_TRUE(message.startsWith("No latency found: X and Y hardly correlate")) << message;
    EXPECT_TRUE(message.contains("an even curve such as a rectifier")) << message;
    EXPECT_FLOAT_EQ(processor->parameters.getRawParameterValue(ParameterIds::latencyX)->load(), 0.0f);
    EXPECT_FLOAT_EQ(processor->parameters.getRawParameterValue(ParameterIds::latencyY)->load(), 7.0f);
}

TEST_F(EditorDiagnosticsTest, ClosingTheEditorDuringADetectionDropsItsResult)
{
    feed(131072);
    auto& ed = openEditor();
    setPlain(ParameterIds::latencyY, 7.0f);
    ed.detectLatency();
    ASSERT_TRUE(ed.isDetectingLatency());
    closeEditor(); // waits for the estimate; its posted result finds the editor gone
    pumpMessagesFor(std::chrono::milliseconds(100));
    EXPECT_FLOAT_EQ(processor->parameters.getRawParameterValue(ParameterIds::latencyY)->load(), 7.0f);
}

TEST_F(EditorDiagnosticsTest, EachRefitPutsItsVerdictOnTheStatusLine)
{
    struct Case
    {
        const char* what;
        double frequency;
        const char* verdictStart; // empty: a sound capture says nothing
    };
    const Case cases[] = {
        { "a tone that divides the sample rate", 1000.0, "Only 25 input levels were measured" },
        { "997 Hz, aligned", 997.0, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const double frequency = c.frequency;
        setPlain(ParameterIds::captureLength, 0); // 16k
        feed(20000, [frequency](std::int64_t i) { return toneAt(frequency, (double) i); },
             [frequency](std::int64_t i) { return std::tanh(3.0 * toneAt(frequency, (double) i)); });
        auto& ed = openEditor();
        ed.getTooltipPanel().setStatusMessage("left over");

        click(ed.getFreezeButton());
        ASSERT_TRUE(waitForRefit());
        EXPECT_TRUE(ed.getTooltipPanel().getStatusMessage().startsWith(c.verdictStart))
            << ed.getTooltipPanel().getStatusMessage();
        if (*c.verdictStart == 0)
        {
            EXPECT_TRUE(ed.getTooltipPanel().getStatusMessage().isEmpty()) << ed.getTooltipPanel().getStatusMessage();
        }

        click(ed.getPlayButton());
        EXPECT_TRUE(ed.getTooltipPanel().getStatusMessage().isEmpty()) << "live again: the note is gone";
        closeEditor();
    }
}
} // namespace
