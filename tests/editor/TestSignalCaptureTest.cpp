// The test signal in the editor: exported through the plug-in's chooser, played through the processor's audio callback,
// shown as progress over the live plot, answered with the latency, the frozen curve and the report, and saved as the
// tool's report; then the filter model on the card, its core curve a click away. Escape, and the editor closing
// mid-signal, change nothing.
#include "EditorFixture.h"

#include "presets/ArtistSettingsStore.h"
#include "presets/PresetSerializationService.h"
#include "presets/ValueTreeReader.h"
#include "processor/TestSignalFollower.h"
#include "reports/FilterModelReport.h"
#include "reports/TestSignalFile.h"
#include "reports/TestSignalReport.h"
#include "support/DesktopWindows.h"
#include "support/FilteredDevice.h"
#include "support/PeerClick.h"
#include "support/ReviewImages.h"
#include "support/TestSignalPlayback.h"

#include <algorithm>
#include <cmath>

using Service::TestSignal;

namespace
{
// The device's output lags its input by 2.75 samples; the tests expect the analysis to find this
// on Latency X.
constexpr double kLatency = 2.75;

// The device's static curve, tanh(3x) scaled by 0.9, so its output never reaches full scale.
double device(double x) { return 0.9 * std::tanh(3.0 * x); }

// Records the title, start file and pattern it was asked with and, when an answer is set, calls
// onChosen with it synchronously; with no answer it never calls back.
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
        // A default-constructed File marks "no answer".
        if (answer != juce::File())
            onChosen(answer);
    }
};

class TestSignalCaptureTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        // Rate and block size are set before the fixture's SetUp, so the editor opened there sees
        // kSampleRate.
        processor->setRateAndBufferSizeDetails(kSampleRate, kBlockSize);
        EditorFixture::SetUp();
        auto& ed = openEditor();
        ed.setSize(800, 500);
        auto owned = std::make_unique<AnsweringChooser>();
        chooser = owned.get();
        // The chooser is moved into the editor's test-signal part, while chooser keeps a raw
        // pointer to it so tests can set its answer and read what it was asked; the pointer stays
        // valid only while the editor lives.
        ed.getTestSignal().chooser = std::move(owned);
        // The player drives the processor with the recording and calls the editor's timerCallback
        // as it goes; its second callback reports whether the follower is waiting for its worker,
        // and false once the editor is gone.
        player = std::make_unique<test_signal_playback::Player>(
            *processor, [this](double) { editor->timerCallback(); },
            [this] { return editor != nullptr && editor->getTestSignal().getFollower()->isWaitingForWorker(); });
        // The playback source: the test signal passed through device with kLatency of delay, built
        // by throughDevice.
        recording = test_signal_playback::throughDevice(kSampleRate, 2.0, kLatency, device);
    }

    void TearDown() override
    {
        // The player goes before the fixture tears down the editor and processor, because its
        // callbacks refer to both.
        player.reset();
        EditorFixture::TearDown();
        // The folder is a temporary path for this fixture, removed recursively in case a test
        // created it as a directory.
        folder.deleteRecursively();
    }

    float latency(const char* id) const { return processor->parameters.getRawParameterValue(id)->load(); }
    juce::String status() { return editor->getTooltipPanel().getStatusMessage(); }

    juce::StringArray cardTexts()
    {
        juce::StringArray texts;
        for (const auto& t : editor->getTestSignal().getReportCard().getShownTexts())
            texts.add(t.text);
        return texts;
    }

    // Plays the whole recording; the follower's answer keeps its recording here, for the oracle, and what the card
    // showed the moment the answer arrived.
    void playAndKeepTheRecording()
    {
        auto* follower = editor->getTestSignal().getFollower();
        // The previous onAnalysed is captured by value and still called, so the editor shows the
        // answer; the card texts and the curve button's visibility are sampled right after it,
        // before any later model update.
        follower->onAnalysed = [this, show = follower->onAnalysed](const TestSignalOutcome& answer) {
            keptX = answer.recordingX;
            keptY = answer.recordingY;
            show(answer);
            textsOnAnswer = cardTexts();
            curveButtonOnAnswer = editor->getTestSignal().getReportCard().getCurveButton().isVisible();
        };
        // Plays 24000 samples past the recording's end, giving the capture time to finish and
        // answer.
        player->play(recording, 0, recording.x.size() + 24000);
    }

    void expectFrozenOn(const std::vector<double>& curve, const char* which)
    {
        ASSERT_EQ(curve.size(), (size_t) TransferFunctionTable::kSize) << which;
        // Only every 61st entry is compared, each exactly, which is enough to tell one curve from
        // another.
        for (int i = 0; i < TransferFunctionTable::kSize; i += 61)
            ASSERT_EQ(processor->transferFunction.values[(size_t) i].load(), curve[(size_t) i]) << which << " " << i;
        EXPECT_TRUE(editor->getCaptureCycle().isFrozen()) << which;
    }

    // The answer's recordings, kept here because the outcome lets them go once the model is
    // fitted.
    std::shared_ptr<const std::vector<float>> keptX, keptY;
    juce::StringArray textsOnAnswer;
    // Starts true, so a test that never receives an answer cannot pass the curve-button check by
    // default.
    bool curveButtonOnAnswer = true;

    AnsweringChooser* chooser = nullptr;
    std::unique_ptr<test_signal_playback::Player> player;
    test_signal_playback::Recording recording;
    juce::File folder = juce::File::createTempFile("test-signal-editor");
};
} // namespace

TEST_F(TestSignalCaptureTest, ExportWritesTheToolsSignalAtTheSessionsRate)
{
    folder.createDirectory();
    // The name is typed without an extension, and the file is expected as "my signal.wav".
    chooser->answer = folder.getChildFile("my signal"); // typed without an extension
    editor->getTestSignal().exportSignal(3.0);
    EXPECT_EQ(chooser->title, "Export Test Signal");
    EXPECT_EQ(chooser->pattern, "*.wav");
    // The suggested start file is the name TestSignalFile derives from the rate and the 3.0 step
    // length.
    EXPECT_EQ(chooser->start.getFileName(), Service::TestSignalFile::fileName(kSampleRate, 3.0));
    juce::MemoryBlock written;
    ASSERT_TRUE(folder.getChildFile("my signal.wav").loadFileAsData(written));
    // The written bytes must match wavBytes for the same rate and step length exactly.
    EXPECT_EQ(written, Service::TestSignalFile::wavBytes(kSampleRate, 3.0));
    EXPECT_TRUE(status().startsWith("Test signal written to my signal.wav (48000 Hz, 3.0 s per step)")) << status();
}

TEST_F(TestSignalCaptureTest, ThePlayingSignalIsFollowedThenAnsweredWithLatencyCurveAndReport)
{
    auto& capture = editor->getTestSignal();
    auto& strip = editor->getControlStrip();
    // stepStart[3] is where the fourth step begins; 10000 samples into it the capture is
    // mid-recording on step 4 of 9.
    const auto stepFour = TestSignal::layout(kSampleRate).stepStart[3] + 10000;
    // Playback stops at stepFour, leaving the capture running so its in-progress state can be
    // checked.
    player->play(recording, 0, stepFour);

    // While it records: the card over the live plot, freeze / play / save locked, the plot still live.
    ASSERT_TRUE(capture.isCapturing());
    const auto& card = capture.getProgressCard();
    EXPECT_TRUE(card.isVisible());
    // The progress card sits entirely within the visualiser's bounds.
    EXPECT_TRUE(editor->getVisualizer().getBounds().contains(card.getBounds()));
    EXPECT_FALSE(strip.getFreezeButton().isEnabled());
    EXPECT_FALSE(strip.getSaveButton().isEnabled());
    EXPECT_FALSE(editor->getCaptureCycle().isFrozen());
    // Steps are shown one-based: index 3 reads "Step 4 of 9".
    EXPECT_EQ(capture.getFollower()->getProgress().text, "Step 4 of 9: 997 Hz at -6 dBFS");
    test_support::saveReviewPng(editor->createComponentSnapshot(editor->getLocalBounds(), true, 2.0f), "test-signal-editor",
                                "recording");

    // Playback resumes where it stopped and runs past the end, so the capture completes.
    player->play(recording, stepFour, recording.x.size() + 24000);
    ASSERT_FALSE(capture.isCapturing());
    ASSERT_TRUE(capture.getOutcome().has_value()) << status();
    const auto& outcome = *capture.getOutcome();

    // The marker's latency on Latency X (Y is late), to the parameter's hundredth of a sample, in one undo step.
    EXPECT_NEAR(outcome.location.latency, kLatency, 0.001);
    // The parameter holds the latency to a hundredth of a sample, so it may differ from the
    // analysis by up to 0.005.
    EXPECT_NEAR(latency(ParameterIds::latencyX), outcome.location.latency, 0.005);
    EXPECT_EQ(latency(ParameterIds::latencyY), 0.0f);
    // The value tree, and with it the undo history, follows the parameters on the state's own timer.
    ASSERT_TRUE(pumpMessagesUntil([&] {
        return std::abs((float) processor->parameters.state.getChildWithProperty("id", ParameterIds::latencyX)
                            .getProperty("value") - latency(ParameterIds::latencyX)) < 1.0e-4f;
    }));
    // One undo takes Latency X back to 0 and redo restores the detected value, showing the change
    // is a single transaction.
    ASSERT_TRUE(processor->undoManager.undo());
    EXPECT_EQ(latency(ParameterIds::latencyX), 0.0f);
    ASSERT_TRUE(processor->undoManager.redo());
    EXPECT_NEAR(latency(ParameterIds::latencyX), outcome.location.latency, 0.005);

    // Frozen on the reference step's curve, the same the analysis fitted; freeze and save free again.
    runPendingMessages();
    EXPECT_TRUE(editor->getCaptureCycle().isFrozen());
    EXPECT_TRUE(strip.getSaveButton().isEnabled());
    const auto& curve = outcome.analysis.presetCurve;
    // Every 97th table entry must equal presetCurve exactly, showing the processor's transfer
    // function is the fitted curve.
    for (int i = 0; i < TransferFunctionTable::kSize; i += 97)
        ASSERT_EQ(processor->transferFunction.values[(size_t) i].load(), curve[(size_t) i]) << i;
    EXPECT_TRUE(status().startsWith("Test signal: The device is static")) << status();

    // The report, in the tool's words, over the frozen plot; closed and reopened.
    auto& report = capture.getReportCard();
    EXPECT_TRUE(report.isVisible());
    EXPECT_TRUE(editor->getVisualizer().getBounds().contains(report.getBounds()));
    // onClose is called directly, as the card's close control would.
    report.onClose();
    EXPECT_FALSE(report.isVisible());
    capture.showReport();
    EXPECT_TRUE(report.isVisible());

    test_support::saveReviewPng(editor->createComponentSnapshot(editor->getLocalBounds(), true, 2.0f), "test-signal-editor",
                                "answered");

    // "Save Report..." writes the tool's --report JSON, with the filter model once it has been fitted.
    ASSERT_TRUE(pumpMessagesUntil([&] { return ! capture.isFittingModel(); }));
    ASSERT_TRUE(capture.getModel().has_value());
    folder.createDirectory();
    // Given without an extension, and written as report.json.
    chooser->answer = folder.getChildFile("report");
    capture.saveReport();
    // The expected JSON is the TestSignalReport JSON with the fitted model added by
    // FilterModelReport::addTo.
    EXPECT_EQ(folder.getChildFile("report.json").loadFileAsString(),
              Service::FilterModelReport::addTo(Service::TestSignalReport::json(outcome.location, outcome.analysis),
                                                *capture.getModel()));
}

TEST_F(TestSignalCaptureTest, EscapeStopsTheCaptureAndChangesNothing)
{
    // One transfer-function entry is sampled before the capture to show later that the curve is
    // untouched.
    const auto before = processor->transferFunction.values[100].load();
    player->play(recording, 0, TestSignal::layout(kSampleRate).stepStart[2]);
    ASSERT_TRUE(editor->getTestSignal().isCapturing());
    // keyPressed returns true, so the editor consumes Escape while it is capturing.
    EXPECT_TRUE(editor->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey), editor.get()));
    // The rest of the recording plays in full, yet no outcome must appear from it.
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
    // Playback stops 96000 samples into the ninth step, late in the signal, with the capture still
    // running.
    player->play(recording, 0, TestSignal::layout(kSampleRate).stepStart[8] + 96000);
    ASSERT_TRUE(editor->getTestSignal().isCapturing());
    // Closing the editor stops the recorder and frees its memory at once.
    closeEditor();
    EXPECT_FALSE(processor->testSignalRecorder.isRecording());
    EXPECT_EQ(processor->testSignalRecorder.memoryBytes(), 0u);
    // The rest of the signal plays with no editor: nothing records it, nothing answers.
    player.reset();
    feed(48000);
    runPendingMessages();
    EXPECT_EQ(latency(ParameterIds::latencyX), 0.0f);
}

// High-pass 720 Hz and low-pass 5 kHz before 0.9 tanh(3x), low-pass 3 kHz after: the filter model's own test device.
TEST_F(TestSignalCaptureTest, TheFilterModelFollowsTheAnswerNamesTheFiltersAsTheToolAndFreezesOnTheCoreCurve)
{
    FilteredDevices::Device wienerHammerstein;
    // High-pass 720 Hz then low-pass 5000 Hz before the curve; the flag in each pair picks
    // high-pass, as the expected filter words below confirm.
    wienerHammerstein.input = { { true, 720.0 }, { false, 5000.0 } };
    wienerHammerstein.output = { { false, 3000.0 } };
    wienerHammerstein.shape = device;
    recording.x = TestSignal::generate(TestSignal::layout(kSampleRate, 2.0));
    // The recording from SetUp is replaced by the plain test signal run through the filtered
    // device.
    recording.y = FilteredDevices::run(wienerHammerstein, recording.x, kSampleRate, 1e-4);
    auto& capture = editor->getTestSignal();
    auto& card = capture.getReportCard();
    playAndKeepTheRecording();
    ASSERT_TRUE(capture.getOutcome().has_value()) << status();
    const auto outcome = *capture.getOutcome();

    // The plain answer first, frozen on the plain curve, the model still to come.
    EXPECT_TRUE(textsOnAnswer.contains("Fitting the filter model...")) << textsOnAnswer.joinIntoString(" | ");
    EXPECT_FALSE(curveButtonOnAnswer);
    // The fit on this filtered device may take long, so up to 60 seconds is allowed.
    ASSERT_TRUE(pumpMessagesUntil([&] { return ! capture.isFittingModel(); }, std::chrono::seconds(60)));
    ASSERT_TRUE(capture.getModel().has_value());
    const auto& model = *capture.getModel();
    // Even after the model arrives the frozen curve stays the plain analysis curve until the user
    // asks for the core.
    expectFrozenOn(outcome.analysis.presetCurve, "plain");

    // The tool's search on the same samples: the same filters, lines, verdicts and core.
    ASSERT_NE(keptX, nullptr);
    // The search is run here on the kept recording, the same samples the editor's fit used, and
    // the editor's model must match its filters, verdicts and curve exactly.
    const auto tool = Service::FilterModelSearch::search(outcome.location, *keptX, *keptY);
    ASSERT_TRUE(tool.success) << tool.error;
    EXPECT_EQ(tool.structure, Service::FilterStructure::wienerHammerstein);
    EXPECT_EQ(tool.filterWords(), "before the curve: high-pass 720 Hz, low-pass 5.0 kHz; after it: low-pass 3.0 kHz");
    EXPECT_EQ(model.filterWords(), tool.filterWords());
    EXPECT_EQ(model.verdicts, tool.verdicts);
    EXPECT_EQ(model.presetCurve, tool.presetCurve);
    const auto texts = cardTexts();
    EXPECT_FALSE(texts.contains("Fitting the filter model..."));
    EXPECT_TRUE(texts.contains(Service::FilterModelReport::headline(tool))) << texts.joinIntoString(" | ");
    for (const auto& verdict : tool.verdicts)
        EXPECT_TRUE(texts.contains(juce::String(verdict))) << verdict;
    // The recording, kept for the model alone, is let go.
    EXPECT_EQ(capture.getOutcome()->recordingX, nullptr);

    // "Use Core Curve", clicked as a user clicks it, freezes on the curve between the filters; again, back.
    auto& button = card.getCurveButton();
    ASSERT_TRUE(button.isVisible());
    EXPECT_EQ(button.getText(), "Use Core Curve");
    // With desktop windows the click goes through the native peer; otherwise click() presses the
    // button directly, and both paths must toggle the curve.
    const bool onDesktop = test_support::desktopWindowsAvailable();
    if (onDesktop)
    {
        editor->addToDesktop(0);
        editor->setVisible(true);
        // 200 ms of messages let the window appear before it is clicked.
        pumpMessagesFor(std::chrono::milliseconds(200));
    }
    const auto pressCurveButton = [&] {
        if (onDesktop)
            test_support::clickThroughPeer(*editor, editor->getLocalArea(&card, button.getBounds()).getCentre());
        else
            click(button);
    };
    pressCurveButton();
    EXPECT_TRUE(capture.isShowingCoreCurve());
    // The frozen curve becomes the tool's presetCurve, the core between the filters.
    expectFrozenOn(tool.presetCurve, "core");
    EXPECT_EQ(button.getText(), "Use Plain Curve");
    EXPECT_TRUE(status().startsWith("Test signal: A static curve between filters explains the device")) << status();
    test_support::saveReviewPng(editor->createComponentSnapshot(editor->getLocalBounds(), true, 2.0f), "test-signal-editor",
                                "filter-model");

    // "Save Report..." writes the tool's --filters report.
    folder.createDirectory();
    chooser->answer = folder.getChildFile("report.json");
    capture.saveReport();
    EXPECT_EQ(folder.getChildFile("report.json").loadFileAsString(),
              Service::FilterModelReport::addTo(Service::TestSignalReport::json(outcome.location, outcome.analysis), tool));

    // Ctrl+S saves the core: the preset holds the very values the tool's --filters preset holds.
    Service::ArtistSettingsStore::storeArtistName("Test Artist");
    auto presetChooser = std::make_unique<AnsweringChooser>();
    // The chooser answers with a file in the preset manager's user folder.
    presetChooser->answer = processor->presetManager->getUserFolder().getChildFile("core between filters.tfunc");
    const auto presetFile = presetChooser->answer;
    editor->getSaveFlow().setChooser(std::move(presetChooser));
    // commandModifier with 's' runs the editor's save flow through keyPressed, which returns true.
    EXPECT_TRUE(editor->keyPressed(juce::KeyPress('s', juce::ModifierKeys::commandModifier, 0), editor.get()));
    runPendingMessages();
    // Both presets are read back through readValueTreeSafely and deserializeV3FromTree and only
    // their tables are compared, so other preset fields do not matter.
    const auto tableOf = [](const void* data, size_t size) {
        const auto tree = Service::readValueTreeSafely(data, size);
        const auto result = Service::PresetSerializationService::deserializeV3FromTree(tree);
        EXPECT_TRUE(result.success) << result.errorMessage;
        return result.table;
    };
    juce::MemoryBlock saved;
    ASSERT_TRUE(presetFile.loadFileAsData(saved)) << status();
    // The same artist name stored above goes into the tool's preset, so both are built alike.
    const auto toolPreset = Service::PresetSerializationService::serializeV5(tool.presetCurve, "Test Artist");
    ASSERT_TRUE(toolPreset.success);
    EXPECT_EQ(tableOf(saved.getData(), saved.getSize()),
              tableOf(toolPreset.bytes.getData(), toolPreset.bytes.getSize()));
    // The preset is removed from the user folder so later tests do not find it.
    presetFile.deleteFile();

    // A second press returns to the plain curve and relabels the button.
    pressCurveButton();
    EXPECT_FALSE(capture.isShowingCoreCurve());
    expectFrozenOn(outcome.analysis.presetCurve, "plain again");
    EXPECT_EQ(button.getText(), "Use Core Curve");
    if (onDesktop)
        editor->removeFromDesktop();
}

TEST_F(TestSignalCaptureTest, AStaticDevicesModelSaysSoAndOffersNoCoreCurve)
{
    auto& capture = editor->getTestSignal();
    playAndKeepTheRecording();
    ASSERT_TRUE(capture.getOutcome().has_value()) << status();
    ASSERT_TRUE(pumpMessagesUntil([&] { return ! capture.isFittingModel(); }));
    ASSERT_TRUE(capture.getModel().has_value());
    // The plain tanh device with only latency gives a model with no filters, staticCurve.
    EXPECT_EQ(capture.getModel()->structure, Service::FilterStructure::staticCurve);
    const auto texts = cardTexts();
    // One line starts "Filter model: no filters (", and the first verdict is shown as its own
    // line.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const juce::String& t) { return t.startsWith("Filter model: no filters ("); }))
        << texts.joinIntoString(" | ");
    EXPECT_TRUE(texts.contains(juce::String(capture.getModel()->verdicts.front())));
    EXPECT_FALSE(capture.getReportCard().getCurveButton().isVisible());
    // swapCurve with no core curve leaves the plain curve frozen.
    capture.swapCurve(); // nothing to swap to
    EXPECT_FALSE(capture.isShowingCoreCurve());
    expectFrozenOn(capture.getOutcome()->analysis.presetCurve, "plain");
}

TEST_F(TestSignalCaptureTest, ANewCaptureDropsTheModelStillFittingWithoutWaitingForIt)
{
    FilteredDevices::Device wienerHammerstein;
    wienerHammerstein.input = { { true, 720.0 }, { false, 5000.0 } };
    wienerHammerstein.output = { { false, 3000.0 } };
    wienerHammerstein.shape = device;
    recording.x = TestSignal::generate(TestSignal::layout(kSampleRate, 2.0));
    recording.y = FilteredDevices::run(wienerHammerstein, recording.x, kSampleRate, 1e-4);
    auto& capture = editor->getTestSignal();
    int models = 0;
    auto* follower = capture.getFollower();
    // onFilterModel is wrapped to count every model that reaches the editor, while still showing
    // it.
    follower->onFilterModel = [&models, show = follower->onFilterModel](const Service::FilterModelResult& m) {
        ++models;
        show(m);
    };
    const auto lastStep = TestSignal::layout(kSampleRate, 2.0).stepStart[8];
    player->play(recording, 0, recording.x.size() + 24000);
    ASSERT_TRUE(capture.getOutcome().has_value()) << status();
    // The fit may finish during the playback's tail; the race this test needs then cannot happen,
    // so it is skipped.
    if (! capture.isFittingModel())
        GTEST_SKIP() << "the model was fitted before the playback ended";
    // The signal again: its marker is checked on the other worker, and the capture that begins drops the model.
    player->play(recording, 0, lastStep);
    ASSERT_TRUE(capture.isCapturing()) << status();
    // The new capture clears the pending model at once instead of waiting for the fit's worker.
    EXPECT_FALSE(capture.isFittingModel());
    EXPECT_FALSE(capture.getModel().has_value());
    EXPECT_FALSE(capture.getReportCard().isVisible());
    // 300 ms of messages give a late fit result time to arrive; models stays 0, so it was dropped.
    pumpMessagesFor(std::chrono::milliseconds(300));
    EXPECT_EQ(models, 0);
    EXPECT_FALSE(capture.getModel().has_value());
}

TEST_F(TestSignalCaptureTest, ClosingTheEditorWhileTheModelFitsDropsItsAnswer)
{
    FilteredDevices::Device wienerHammerstein;
    wienerHammerstein.input = { { true, 720.0 }, { false, 5000.0 } };
    wienerHammerstein.output = { { false, 3000.0 } };
    wienerHammerstein.shape = device;
    recording.x = TestSignal::generate(TestSignal::layout(kSampleRate, 2.0));
    recording.y = FilteredDevices::run(wienerHammerstein, recording.x, kSampleRate, 1e-4);
    player->play(recording, 0, recording.x.size() + 24000);
    ASSERT_TRUE(editor->getTestSignal().getOutcome().has_value()) << status();
    if (! editor->getTestSignal().isFittingModel())
        GTEST_SKIP() << "the model was fitted before the playback ended";
    // One transfer-function value is sampled before closing, to show the dropped answer leaves the
    // curve unchanged.
    const auto curve = processor->transferFunction.values[5000].load();
    // The search is cancelled and its worker joined; its answer, posted or not, finds no editor and changes nothing.
    closeEditor();
    player.reset();
    // 500 ms of message pumping let any answer posted before the join be delivered.
    pumpMessagesFor(std::chrono::milliseconds(500));
    EXPECT_FALSE(processor->testSignalRecorder.isRecording());
    EXPECT_EQ(processor->transferFunction.values[5000].load(), curve);
}
