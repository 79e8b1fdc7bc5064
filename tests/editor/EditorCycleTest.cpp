// The live / frozen cycle driven through the editor's tick, with the processor fed through processBlock.
#include "EditorFixture.h"

#include "estimation/TransferFunctionCaptureService.h"
#include "presets/ArtistSettingsStore.h"

#include <thread>

namespace
{
using EditorCycleTest = EditorFixture;

// Copies each atomic value of the processor's transfer function with load() into a plain vector,
// so two snapshots taken before and after a tick can be compared with ==.
std::vector<double> liveCurve(const PluginAudioProcessor& processor)
{
    std::vector<double> values;
    for (const auto& v : processor.transferFunction.values)
        values.push_back(v.load());
    return values;
}

// Capture length 3 needs 131072 samples, but only 8192 have arrived when Freeze is clicked, so the
// capture stays requested until a later tick finds enough.
TEST_F(EditorCycleTest, FreezeBeforeEnoughSamplesWaitsAndCapturesLater)
{
    setPlain(ParameterIds::captureLength, 3); // 128k
    feed(8192);
    auto& ed = openEditor();
    click(ed.getControlStrip().getFreezeButton());
    EXPECT_TRUE(ed.getCaptureCycle().isFrozen());
    EXPECT_TRUE(ed.getCaptureCycle().isCaptureRequested());
    EXPECT_TRUE(ed.getControlStrip().getSaveButton().isEnabled());
    EXPECT_FALSE(processor->isRefitRunning());

    // 8192 of 131072 samples: the request stays pending and no refit starts.
    ed.timerCallback();
    EXPECT_TRUE(ed.getCaptureCycle().isCaptureRequested()) << "still too few samples";

    // Brings the total to 139264, past 131072, so this tick takes the capture and clears the
    // request.
    feed(131072);
    ed.timerCallback();
    EXPECT_FALSE(ed.getCaptureCycle().isCaptureRequested());
    ASSERT_TRUE(waitForRefit());

    // The fitted soft clipper is shown: 16384 points on the grid, odd and saturating.
    const auto& points = ed.getVisualizer().getPoints();
    // The grid runs from -1 to 1 in 16383 steps, so point 8192 lies just past zero, where the soft
    // clipper is steepest.
    ASSERT_EQ(points.size(), 16384u);
    EXPECT_DOUBLE_EQ(points.front().x, -1.0);
    EXPECT_DOUBLE_EQ(points.back().x, 1.0);
    EXPECT_NEAR(points.back().y, 1.0, 0.02);
    EXPECT_NEAR(points[8192].y, std::tanh(2.0 * points[8192].x) / std::tanh(2.0), 0.02);
    // Exact equality: the plot shows the very values the processor holds, not a recomputed copy.
    EXPECT_EQ(processor->transferFunction.values[100].load(), points[100].y);
}

// Play while the capture is still waiting must drop the request, not just unfreeze.
TEST_F(EditorCycleTest, PlayWhileWaitingCancelsTheCapture)
{
    setPlain(ParameterIds::captureLength, 3);
    feed(4096);
    auto& ed = openEditor();
    click(ed.getControlStrip().getFreezeButton());
    click(ed.getControlStrip().getPlayButton());
    EXPECT_FALSE(ed.getCaptureCycle().isFrozen());
    EXPECT_FALSE(ed.getCaptureCycle().isCaptureRequested());

    // 4096 + 131072 samples would now satisfy the capture, so only the cancelled request keeps
    // this tick from starting a fit and writing raw bins.
    feed(131072);
    ed.timerCallback();
    EXPECT_FALSE(processor->isRefitRunning());
    EXPECT_FALSE(processor->hasRawBins);
}

TEST_F(EditorCycleTest, AlgorithmChangeRefitsOnceWhileFrozenAndNeverWhileLive)
{
    setPlain(ParameterIds::captureLength, 0); // 16k keeps each fit short
    feed(20000);
    auto& ed = openEditor();

    // While live there is no capture to refit, so an algorithm change must start nothing.
    setPlain(ParameterIds::captureAlgorithm, 1);
    ed.timerCallback();
    EXPECT_FALSE(processor->isRefitRunning()) << "live: nothing to refit";

    click(ed.getControlStrip().getFreezeButton());
    ASSERT_TRUE(waitForRefit());
    // Setting the parameter starts no work by itself; the refit begins on the next tick.
    setPlain(ParameterIds::captureAlgorithm, 0);
    EXPECT_FALSE(processor->isRefitRunning()) << "the change only flags a refit";
    ed.timerCallback();
    EXPECT_TRUE(processor->isRefitRunning());
    ASSERT_TRUE(waitForRefit());
    // With no further change, a second tick after the refit finishes starts nothing.
    ed.timerCallback();
    EXPECT_FALSE(processor->isRefitRunning()) << "once per change";
}

TEST_F(EditorCycleTest, SmoothingResmoothsOnlyAfterTheKnobRests)
{
    setPlain(ParameterIds::captureLength, 0);
    feed(20000);
    auto& ed = openEditor();
    click(ed.getControlStrip().getFreezeButton());
    ASSERT_TRUE(waitForRefit());
    ASSERT_TRUE(processor->hasRawBins);
    const auto fitted = liveCurve(*processor);

    auto& knob = ed.getControlStrip().getSmoothingControlsPanel().getSmoothingKnob();
    // The tick right after the move sees a knob still in motion and leaves the fitted curve
    // untouched.
    knob.setValue(80.0, juce::sendNotificationSync);
    ed.timerCallback();
    EXPECT_EQ(liveCurve(*processor), fitted) << "the knob has not rested yet";

    // Waits long enough for the knob to count as resting, so this tick resmooths.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    ed.timerCallback();
    // The same smoothing applied to the stored raw bins gives the curve the tick should have
    // written.
    const auto expected = Service::TransferFunctionCaptureService::applySmoothing(processor->rawBins, 80);
    const auto now = liveCurve(*processor);
    EXPECT_NE(now, fitted);
    // Checks every 997th bin against the expected curve.
    for (size_t i = 0; i < now.size(); i += 997)
        EXPECT_NEAR(now[i], expected[i], 1e-12) << i;
}

// Y carries the sample index, X its negative, so every plotted value names the sample it came from.
TEST_F(EditorCycleTest, LatencyAlignsAndGainScalesTheLivePairs)
{
    // With a step of 1/65536, each Y is i/65536 and each X its negative, so a plotted value shows
    // which sample it came from.
    const double step = 1.0 / 65536.0;
    feed(8192, [step](std::int64_t i) { return -(double) i * step; }, [step](std::int64_t i) { return (double) i * step; });
    setPlain(ParameterIds::latencyX, 2.5f);
    setPlain(ParameterIds::scaleY, 6.0f);
    auto& ed = openEditor();
    ed.timerCallback();

    const auto& points = ed.getVisualizer().getPoints();
    ASSERT_EQ(points.size(), 2048u);
    // After 8192 samples, the newest is index 8191, so Y is 8191/65536, about 0.125.
    const double newest = (double) (position - 1) * step;
    // +6 dB is 10^(6/20), about 1.995.
    const double gainY = std::pow(10.0, 6.0 / 20.0);
    EXPECT_NEAR(gainY, 1.995, 0.001);
    // The buffers hold floats, so the expected value is rounded through float before scaling.
    EXPECT_NEAR(points.back().y, gainY * (double) (float) newest, 1e-9) << "the newest Y, scaled by +6 dB";
    // The newest sample is position - 1; a latency of 2.5 puts X halfway between the samples two
    // and three behind it, so the plotted X is their mean.
    const double xTwoBehind = -(double) (float) ((double) (position - 3) * step);
    const double xThreeBehind = -(double) (float) ((double) (position - 4) * step);
    EXPECT_NEAR(points.back().x, 0.5 * (xTwoBehind + xThreeBehind), 1e-9) << "X 2.5 samples older";
    // The pair before the newest carries Y from sample position - 2.
    EXPECT_NEAR(points[2046].y, gainY * (double) (float) ((double) (position - 2) * step), 1e-9);

    // Beyond full scale the plot clips.
    setPlain(ParameterIds::scaleY, 36.0f);
    // +36 dB scales 0.125 by about 63, well beyond 1, so the newest Y is clipped to 1.0.
    ed.timerCallback();
    EXPECT_EQ(ed.getVisualizer().getPoints().back().y, 1.0);
}

TEST_F(EditorCycleTest, TimeModeOnSilenceShowsTheNewestWindow)
{
    // X silent (no rising zero crossing), Y numbering its samples.
    const double step = 1.0 / 65536.0;
    feed(20000, [](std::int64_t) { return 0.0; }, [step](std::int64_t i) { return (double) i * step; });
    setPlain(ParameterIds::visualizationMode, 1);
    setPlain(ParameterIds::timeWindow, 2); // 2k
    auto& ed = openEditor();
    ed.timerCallback();

    const auto& y = ed.getVisualizer().getTimeSeriesY();
    ASSERT_EQ(y.size(), 2048u);
    // Silent X has no rising crossing, so the window is the newest 2048 samples.
    EXPECT_FLOAT_EQ(y.back(), (float) ((double) (position - 1) * step));
    EXPECT_FLOAT_EQ(y.front(), (float) ((double) (position - 2048) * step));
    EXPECT_TRUE(ed.getVisualizer().getPoints().empty()) << "a time window replaces the X-Y points";
}

TEST_F(EditorCycleTest, TimeModeStartsAtTheNewestRisingCrossingThatLeavesAWindow)
{
    // A 100-sample square wave in X: rising crossings every 100 samples.
    feed(20000, [](std::int64_t i) { return (i / 50) % 2 == 0 ? -0.5 : 0.5; },
         [](std::int64_t i) { return (double) (i % 100) / 100.0; });
    setPlain(ParameterIds::visualizationMode, 1);
    setPlain(ParameterIds::timeWindow, 0); // 500
    auto& ed = openEditor();
    ed.timerCallback();

    const auto& x = ed.getVisualizer().getTimeSeriesX();
    ASSERT_EQ(x.size(), 500u);
    EXPECT_FLOAT_EQ(x.front(), 0.5f) << "the window starts on the first positive sample";
    const auto& y = ed.getVisualizer().getTimeSeriesY();
    // Each rising crossing of X falls where i mod 100 is 50, where Y is 50/100, so both series
    // start at 0.5.
    EXPECT_FLOAT_EQ(y.front(), 0.5f);
}

TEST_F(EditorCycleTest, CtrlSWhileLiveIsConsumedAndSavesNothing)
{
    // Counts save requests in place of a file dialog.
    struct CountingChooser : SaveFileChooser
    {
        int* calls;
        explicit CountingChooser(int* c) : calls(c) {}
        void chooseFile(const juce::String&, const juce::File&, const juce::String&,
                        std::function<void(const juce::File&)>) override
        {
            ++*calls;
        }
    };
    int calls = 0;
    Service::ArtistSettingsStore::storeArtistName("Test Artist"); // the name dialog would come first otherwise
    auto& ed = openEditor();
    ed.getSaveFlow().setChooser(std::make_unique<CountingChooser>(&calls));
    // As JUCE's X11 peer delivers it: key code 's', text character 0x13 (what XLookupString gives for Ctrl+S).
    const juce::KeyPress ctrlS('s', juce::ModifierKeys::commandModifier, (juce::juce_wchar) 0x13);
    // While live, the shortcut is still consumed (true), but nothing is saved.
    EXPECT_TRUE(ed.keyPressed(ctrlS, &ed));
    EXPECT_EQ(calls, 0);

    // 20000 samples cover the 16k capture, so Freeze leaves a capture that Ctrl+S can save.
    feed(20000);
    setPlain(ParameterIds::captureLength, 0);
    click(ed.getControlStrip().getFreezeButton());
    EXPECT_TRUE(ed.keyPressed(ctrlS, &ed));
    EXPECT_EQ(calls, 1);
    // Key code 'S' with Shift and the same 0x13 character still counts as the shortcut.
    EXPECT_TRUE(ed.keyPressed(juce::KeyPress('S', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier,
                                             (juce::juce_wchar) 0x13), &ed));
    EXPECT_EQ(calls, 2) << "with shift held too";
    // A plain s is not consumed, so other handlers still get it.
    EXPECT_FALSE(ed.keyPressed(juce::KeyPress('s', 0, 's'), &ed)) << "plain s is not the shortcut";
}
} // namespace
