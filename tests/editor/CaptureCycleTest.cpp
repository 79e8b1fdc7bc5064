// The live / frozen cycle as its own part, without an editor: a plot and a status line in the test's hands.
#include "EditorFixture.h"
#include "editor/CaptureCycle.h"

namespace
{
class CaptureCycleTest : public EditorFixture
{
protected:
    // Builds the part on first use, after the test has set parameters and fed samples. The status
    // callback keeps the last message and counts every call.
    CaptureCycle& cycle()
    {
        if (part == nullptr)
            part = std::make_unique<CaptureCycle>(*processor, plot, [this](const juce::String& message) {
                status = message;
                ++statusLines;
            });
        return *part;
    }

    void TearDown() override
    {
        // The part was built from *processor and the plot, so it goes before the fixture's own
        // teardown.
        part.reset();
        EditorFixture::TearDown();
    }

    ui_core::WaveformVisualizer plot;
    juce::String status;
    int statusLines = 0;
    std::unique_ptr<CaptureCycle> part;
};

TEST_F(CaptureCycleTest, LiveTicksShowTheNewestPairsAndFreezeShowsTheFittedCurve)
{
    setPlain(ParameterIds::captureLength, 0); // 16k
    feed(20000);
    cycle().tick();
    EXPECT_FALSE(plot.getPoints().empty()) << "live: the newest aligned pairs";
    // Live ticks show fewer points than the 16384 of a fitted curve.
    EXPECT_LT(plot.getPoints().size(), 16384u);

    cycle().freeze();
    EXPECT_TRUE(cycle().isFrozen());
    // The 20000 fed samples already cover the 16k capture, so freezing starts a refit at once
    // instead of waiting.
    EXPECT_FALSE(cycle().isCaptureRequested()) << "enough samples: fitted at once";
    ASSERT_TRUE(waitForRefit());
    ASSERT_EQ(plot.getPoints().size(), 16384u);
    // The plotted curve is the processor's transfer function, point for point.
    EXPECT_EQ(processor->transferFunction.values[100].load(), plot.getPoints()[100].y);
    EXPECT_GE(statusLines, 1);
    EXPECT_EQ(status, processor->getCaptureVerdict()) << "the refit's verdict, empty when the capture is sound";

    const auto frozenPoints = plot.getPoints();
    feed(4096);
    cycle().tick();
    EXPECT_EQ(plot.getPoints(), frozenPoints) << "frozen: the ticks leave the curve alone";
}

TEST_F(CaptureCycleTest, AFreezeWaitsForEnoughSamplesAndPlayCancelsIt)
{
    setPlain(ParameterIds::captureLength, 3); // 128k
    feed(8192);
    cycle().freeze();
    // 8192 fed samples are short of the 128k capture, so the freeze stays pending, even through a
    // tick.
    EXPECT_TRUE(cycle().isCaptureRequested());
    cycle().tick();
    EXPECT_TRUE(cycle().isCaptureRequested()) << "still too few samples";

    status = "a note on the frozen capture";
    cycle().play();
    EXPECT_FALSE(cycle().isFrozen());
    EXPECT_FALSE(cycle().isCaptureRequested());
    EXPECT_TRUE(status.isEmpty()) << "live again: the note is gone";
    feed(131072);
    cycle().tick();
    // After play the pending freeze is gone, so even a full capture starts no refit on the tick.
    EXPECT_FALSE(processor->isRefitRunning());
}

TEST_F(CaptureCycleTest, ASettingChangedWhileFrozenRefitsOnTheNextTickAndAModeChangeIsReportedOnce)
{
    setPlain(ParameterIds::captureLength, 0);
    feed(20000);
    cycle().freeze();
    ASSERT_TRUE(waitForRefit());
    const int refits = processor->getRefitsDelivered();

    setPlain(ParameterIds::captureAlgorithm, 0.0f);
    // The parameter change alone starts nothing; the tick after it launches exactly one more
    // refit.
    EXPECT_FALSE(processor->isRefitRunning()) << "the listener only leaves a flag";
    cycle().tick();
    ASSERT_TRUE(waitForRefit());
    EXPECT_EQ(processor->getRefitsDelivered(), refits + 1);

    // takeModeChange reports a visualization mode change once and then clears it.
    EXPECT_FALSE(cycle().takeModeChange());
    setPlain(ParameterIds::visualizationMode, 1.0f);
    EXPECT_TRUE(cycle().takeModeChange());
    EXPECT_FALSE(cycle().takeModeChange());
}

TEST_F(CaptureCycleTest, ACurveDeliveredAfterThePartIsGoneIsDropped)
{
    setPlain(ParameterIds::captureLength, 0);
    feed(20000);
    cycle().freeze();
    part.reset(); // the processor's posted delivery must not reach it
    ASSERT_TRUE(waitForRefit());
    EXPECT_TRUE(plot.getPoints().empty());
    // Destroying the part also clears the processor's delivery callback.
    EXPECT_EQ(processor->onTransferFunctionChanged, nullptr);
}
} // namespace
