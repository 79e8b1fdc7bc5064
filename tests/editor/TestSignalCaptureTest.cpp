// The test signal in the editor: exported through the plug-in's chooser, played through the processor's audio callback,
// shown as progress over the live plot, answered with the latency, the frozen curve and the report, and saved as the
// tool's report. Escape, and the editor closing mid-signal, change nothing.
#include "EditorFixture.h"

#include "processor/TestSignalFollower.h"
#include "reports/TestSignalFile.h"
#include "reports/TestSignalReport.h"
#include "support/ReviewImages.h"
#include "support/TestSignalPlayback.h"

#include <cmath>

using Service::TestSignal;

namespace
{
constexpr double kLatency = 2.75;

double device(double x) { return 0.9 * std::tanh(3.0 * x); }

struct AnsweringChooser : SaveFileChooser
{
    juce::File answer;
    juce::String title, pattern;
    juce::File start;

    void chooseFile(const juce::String& t, const juce::File& s, const juce::String& p,
                    std::function<void(const juce::File&)> onChosen) override
    {
        title = t;
        start = s;
        pattern = p;
        if (answer != juce::File())
            onChosen(answer);
    }
};

class TestSignalCaptureTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        processor->setRateAndBufferSizeDetails(kSampleRate, kBlockSize);
        EditorFixture::SetUp();
        auto& ed = openEditor();
        ed.setSize(800, 500);
        auto owned = std::make_unique<AnsweringChooser>();
        chooser = owned.get();
        ed.getTestSignal().chooser = std::move(owned);
        player = std::make_unique<test_signal_playback::Player>(
            *processor, [this](double) { editor->timerCallback(); },
            [this] { return editor != nullptr && editor->getTestSignal().getFollower()->isWaitingForWorker(); });
        recording = test_signal_playback::throughDevice(kSampleRate, 2.0, kLatency, device);
    }

    void TearDown() override
    {
        player.reset();
        EditorFixture::TearDown();
        folder.deleteRecursively();
    }

    float latency(const char* id) const { return processor->parameters.getRawParameterValue(id)->load(); }
    juce::String status() { return editor->getTooltipPanel().getStatusMessage(); }

    AnsweringChooser* chooser = nullptr;
    std::unique_ptr<test_signal_playback::Player> player;
    test_signal_playback::Recording recording;
    juce::File folder = juce::File::createTempFile("test-signal-editor");
};
} // namespace

TEST_F(TestSignalCaptureTest, ExportWritesTheToolsSignalAtTheSessionsRate)
{
    folder.createDirectory();
    chooser->answer = folder.getChildFile("my signal"); // typed without an extension
    editor->getTestSignal().exportSignal(3.0);
    EXPECT_EQ(chooser->title, "Export Test Signal");
    EXPECT_EQ(chooser->pattern, "*.wav");
    EXPECT_EQ(chooser->start.getFileName(), Service::TestSignalFile::fileName(kSampleRate, 3.0));
    juce::MemoryBlock written;
    ASSERT_TRUE(folder.getChildFile("my signal.wav").loadFileAsData(written));
    EXPECT_EQ(written, Service::TestSignalFile::wavBytes(kSampleRate, 3.0));
    EXPECT_TRUE(status().startsWith("Test signal written to my signal.wav (48000 Hz, 3.0 s per step)")) << status();
}

TEST_F(TestSignalCaptureTest, ThePlayingSignalIsFollowedThenAnsweredWithLatencyCurveAndReport)
{
    auto& capture = editor->getTestSignal();
    auto& strip = editor->getControlStrip();
    const auto stepFour = TestSignal::layout(kSampleRate).stepStart[3] + 10000;
    player->play(recording, 0, stepFour);

    // While it records: the card over the live plot, freeze / play / save locked, the plot still live.
    ASSERT_TRUE(capture.isCapturing());
    const auto& card = capture.getProgressCard();
    EXPECT_TRUE(card.isVisible());
    EXPECT_TRUE(editor->getVisualizer().getBounds().contains(card.getBounds()));
    EXPECT_FALSE(strip.getFreezeButton().isEnabled());
    EXPECT_FALSE(strip.getSaveButton().isEnabled());
    EXPECT_FALSE(editor->getCaptureCycle().isFrozen());
    EXPECT_EQ(capture.getFollower()->getProgress().text, "Step 4 of 9: 997 Hz at -6 dBFS");
    test_support::saveReviewPng(editor->createComponentSnapshot(editor->getLocalBounds(), true, 2.0f), "test-signal-editor",
                                "recording");

    player->play(recording, stepFour, recording.x.size() + 24000);
    ASSERT_FALSE(capture.isCapturing());
    ASSERT_TRUE(capture.getOutcome().has_value()) << status();
    const auto& outcome = *capture.getOutcome();

    // The marker's latency on Latency X (Y is late), to the parameter's hundredth of a sample, in one undo step.
    EXPECT_NEAR(outcome.location.latency, kLatency, 0.001);
    EXPECT_NEAR(latency(ParameterIds::latencyX), outcome.location.latency, 0.005);
    EXPECT_EQ(latency(ParameterIds::latencyY), 0.0f);
    // The value tree, and with it the undo history, follows the parameters on the state's own timer.
    ASSERT_TRUE(pumpMessagesUntil([&] {
        return std::abs((float) processor->parameters.state.getChildWithProperty("id", ParameterIds::latencyX)
                            .getProperty("value") - latency(ParameterIds::latencyX)) < 1.0e-4f;
    }));
    ASSERT_TRUE(processor->undoManager.undo());
    EXPECT_EQ(latency(ParameterIds::latencyX), 0.0f);
    ASSERT_TRUE(processor->undoManager.redo());
    EXPECT_NEAR(latency(ParameterIds::latencyX), outcome.location.latency, 0.005);

    // Frozen on the reference step's curve, the same the analysis fitted; freeze and save free again.
    runPendingMessages();
    EXPECT_TRUE(editor->getCaptureCycle().isFrozen());
    EXPECT_TRUE(strip.getSaveButton().isEnabled());
    const auto& curve = outcome.analysis.presetCurve;
    for (int i = 0; i < TransferFunctionTable::kSize; i += 97)
        ASSERT_EQ(processor->transferFunction.values[(size_t) i].load(), curve[(size_t) i]) << i;
    EXPECT_TRUE(status().startsWith("Test signal: The device is static")) << status();

    // The report, in the tool's words, over the frozen plot; closed and reopened.
    auto& report = capture.getReportCard();
    EXPECT_TRUE(report.isVisible());
    EXPECT_TRUE(editor->getVisualizer().getBounds().contains(report.getBounds()));
    report.onClose();
    EXPECT_FALSE(report.isVisible());
    capture.showReport();
    EXPECT_TRUE(report.isVisible());

    test_support::saveReviewPng(editor->createComponentSnapshot(editor->getLocalBounds(), true, 2.0f), "test-signal-editor",
                                "answered");

    // "Save Report..." writes the tool's --report JSON.
    folder.createDirectory();
    chooser->answer = folder.getChildFile("report");
    capture.saveReport();
    EXPECT_EQ(folder.getChildFile("report.json").loadFileAsString(),
              Service::TestSignalReport::json(outcome.location, outcome.analysis));
}

TEST_F(TestSignalCaptureTest, EscapeStopsTheCaptureAndChangesNothing)
{
    const auto before = processor->transferFunction.values[100].load();
    player->play(recording, 0, TestSignal::layout(kSampleRate).stepStart[2]);
    ASSERT_TRUE(editor->getTestSignal().isCapturing());
    EXPECT_TRUE(editor->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey), editor.get()));
    player->play(recording, TestSignal::layout(kSampleRate).stepStart[2], recording.x.size() + 24000);

    EXPECT_FALSE(editor->getTestSignal().getOutcome().has_value());
    EXPECT_FALSE(editor->getTestSignal().getProgressCard().isVisible());
    EXPECT_EQ(status(), "The test signal's capture was cancelled: nothing was changed.");
    EXPECT_EQ(latency(ParameterIds::latencyX), 0.0f);
    EXPECT_EQ(processor->transferFunction.values[100].load(), before);
    EXPECT_FALSE(editor->getCaptureCycle().isFrozen());
    EXPECT_TRUE(editor->getControlStrip().getFreezeButton().isEnabled());
}

TEST_F(TestSignalCaptureTest, ClosingTheEditorMidSignalLeavesNoRecordingAndNoAnswer)
{
    player->play(recording, 0, TestSignal::layout(kSampleRate).stepStart[8] + 96000);
    ASSERT_TRUE(editor->getTestSignal().isCapturing());
    closeEditor();
    EXPECT_FALSE(processor->testSignalRecorder.isRecording());
    EXPECT_EQ(processor->testSignalRecorder.memoryBytes(), 0u);
    // The rest of the signal plays with no editor: nothing records it, nothing answers.
    player.reset();
    feed(48000);
    runPendingMessages();
    EXPECT_EQ(latency(ParameterIds::latencyX), 0.0f);
}
