// What the editor tells the user about a measurement on the status line: "Detect Latency" and the verdict after each
// refit.
#include "EditorFixture.h"
#include "support/ReviewImages.h"

#include <limits>

namespace
{
using EditorDiagnosticsTest = EditorFixture;

constexpr double kPi = juce::MathConstants<double>::pi;

double toneAt(double frequency, double position) { return std::sin(2.0 * kPi * frequency * position / 48000.0); }

// The part itself is tested in LatencyDetectionTest; here, that the editor gives it the plot's state and the status line.
TEST_F(EditorDiagnosticsTest, DetectLatencyReportsOnTheStatusLineAndWaitsForTheLivePlot)
{
    feed(32768);
    auto& ed = openEditor();
    click(ed.getControlStrip().getFreezeButton());
    ed.getLatencyDetection().start();
    EXPECT_FALSE(ed.getLatencyDetection().isRunning()) << "the latencies are not set while frozen";

    click(ed.getControlStrip().getPlayButton());
    ed.getLatencyDetection().start();
    EXPECT_TRUE(ed.getLatencyDetection().isRunning());
    EXPECT_EQ(ed.getTooltipPanel().getStatusMessage(), "Detecting latency...");
    ASSERT_TRUE(pumpMessagesUntil([&] { return ! ed.getLatencyDetection().isRunning(); }));
    EXPECT_TRUE(ed.getTooltipPanel().getStatusMessage().contains("samples late")) << ed.getTooltipPanel().getStatusMessage();
}

TEST_F(EditorDiagnosticsTest, EachRefitPutsItsVerdictOnTheStatusLine)
{
    struct Case
    {
        const char* what;
        double frequency;
        const char* verdictStart; // empty: a sound capture says nothing
        std::int64_t infiniteAt;  // a sample of Y a host delivered as infinity, counted in this case's 20000; -1: none
    };
    const Case cases[] = {
        { "a tone that divides the sample rate", 1000.0, "Only 25 input levels were measured", -1 },
        { "997 Hz, aligned", 997.0, "", -1 },
        { "997 Hz with one infinite sample on Y", 997.0, "Left out 1 pair of 16384: Y held 1 NaN or infinite sample.",
          15000 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const double frequency = c.frequency;
        const auto infiniteAt = c.infiniteAt;
        setPlain(ParameterIds::captureLength, 0); // 16k
        feed(20000, [frequency](std::int64_t i) { return toneAt(frequency, (double) i); },
             [frequency, infiniteAt](std::int64_t i) {
                 return i % 20000 == infiniteAt ? std::numeric_limits<double>::infinity()
                                        : std::tanh(3.0 * toneAt(frequency, (double) i));
             });
        auto& ed = openEditor();
        ed.getTooltipPanel().setStatusMessage("left over");

        click(ed.getControlStrip().getFreezeButton());
        ASSERT_TRUE(waitForRefit());
        EXPECT_TRUE(ed.getTooltipPanel().getStatusMessage().startsWith(c.verdictStart))
            << ed.getTooltipPanel().getStatusMessage();
        if (*c.verdictStart == 0)
        {
            EXPECT_TRUE(ed.getTooltipPanel().getStatusMessage().isEmpty()) << ed.getTooltipPanel().getStatusMessage();
        }
        if (c.infiniteAt >= 0)
        {
            pumpMessagesFor(std::chrono::milliseconds(300)); // the status line shows its message on its own timer
            test_support::saveReviewPng(ed.createComponentSnapshot(ed.getLocalBounds()), "editor-renders",
                                        "editor-frozen-left-out");
        }

        click(ed.getControlStrip().getPlayButton());
        EXPECT_TRUE(ed.getTooltipPanel().getStatusMessage().isEmpty()) << "live again: the note is gone";
        closeEditor();
    }
}
} // namespace
