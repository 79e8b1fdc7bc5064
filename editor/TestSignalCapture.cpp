/*
 * Connects the processor's test-signal recorder to two cards drawn over the editor's plot. The
 * constructor adds both cards to the host hidden, builds a TestSignalFollower that queries the
 * processor's sidechain, transport and parameters when it needs them, and routes the follower's
 * callbacks into started, ended and analysed. Those methods show or hide the cards and report
 * through the hooks, each of which is checked before it is called. tick must run regularly: it
 * reopens the recording when the rate allows and advances the follower. A successful answer stays
 * in outcome, so the report can be reopened or saved until the next capture starts.
 */
#include "editor/TestSignalCapture.h"

#include "editor/LatencyParameters.h"
#include "estimation/TransferFunctionCaptureService.h"
#include "processor/ParameterIds.h"
#include "processor/PluginAudioProcessor.h"
#include "reports/TestSignalFile.h"
#include "reports/TestSignalReport.h"

#include <cmath>

using Service::TestSignal;

namespace
{
// Only the first and last of kRates bound the check, so any rate between them passes, not just the
// listed ones.
bool rateSupported(double rate) { return rate >= TestSignal::kRates.front() && rate <= TestSignal::kRates.back(); }

// Three decimals, so 12.5 becomes "12.500".
juce::String samples(double value) { return juce::String(value, 3); }

juce::File documentsFolder() { return juce::File::getSpecialLocation(juce::File::userDocumentsDirectory); }
} // namespace

TestSignalCapture::TestSignalCapture(PluginAudioProcessor& processorToFollow, juce::Component& cardHost, Hooks hooksToCall)
    : processor(processorToFollow), host(cardHost), hooks(std::move(hooksToCall))
{
    // addChildComponent leaves the cards hidden; they appear only in started, analysed and
    // showReport.
    host.addChildComponent(progressCard);
    host.addChildComponent(reportCard);
    progressCard.onCancel = [this] { cancel(); };
    reportCard.onClose = [this] {
        reportCard.setVisible(false);
        if (hooks.cardsChanged)
            hooks.cardsChanged();
    };

    follower = std::make_unique<TestSignalFollower>(
        processor.testSignalRecorder, [this] { return processor.sidechainActive.load(); },
        [this] { return processor.transport.load() == PluginAudioProcessor::Transport::stopped; },
        [this] {
            const auto& state = processor.parameters;
            TestSignalFollower::Settings settings;
            // The raw captureAlgorithm choice value is turned into a strategy code each time the
            // follower asks, so a parameter change applies to the next capture.
            settings.strategyCode = Service::TransferFunctionCaptureService::strategyForChoice(
                state.getRawParameterValue(ParameterIds::captureAlgorithm)->load());
            // Smoothing is stored as a float and rounded, so 2.6 gives 3.
            settings.smoothing = juce::roundToInt(state.getRawParameterValue(ParameterIds::smoothing)->load());
            return settings;
        });
    follower->onStarted = [this] { started(); };
    follower->onProgress = [this](const TestSignalFollower::Progress& progress) {
        progressCard.setProgress(progress.text, progress.fraction, progress.secondsLeft);
        layout(plotArea); // a step line that wraps makes the card taller
    };
    follower->onAnalysing = [this] {
        // A full bar with no seconds left while the recording is analysed.
        progressCard.setProgress("Analysing the recording...", 1.0, 0.0);
        layout(plotArea);
    };
    follower->onStopped = [this](const juce::String& message) { ended(message); };
    follower->onNotice = [this](const juce::String& message) {
        if (hooks.status)
            hooks.status(message);
    };
    follower->onAnalysed = [this](const TestSignalOutcome& answer) { analysed(answer); };
    // Recording starts as soon as the editor opens if the session rate is supported.
    openRecording();
}

TestSignalCapture::~TestSignalCapture()
{
    // The follower goes before the recorder is closed, so it cannot read a closed recording. The
    // cards are members, so they are taken off the host before they are destroyed.
    follower.reset();
    processor.testSignalRecorder.close();
    host.removeChildComponent(&progressCard);
    host.removeChildComponent(&reportCard);
}

void TestSignalCapture::openRecording()
{
    // The test signal is written and analysed at 44.1 to 96 kHz; at other rates nothing is recorded.
    const double rate = processor.getSampleRate();
    // The isRecording check stops tick from reopening the recorder every time. At an unsupported
    // rate nothing opens, but each tick checks again, so a later supported rate starts recording.
    if (rateSupported(rate) && ! processor.testSignalRecorder.isRecording())
        processor.testSignalRecorder.open(rate);
}

void TestSignalCapture::tick()
{
    openRecording();
    follower->tick(juce::Time::getMillisecondCounterHiRes());
}

void TestSignalCapture::cancel() { follower->cancel(); }

void TestSignalCapture::started()
{
    // The last report can be reopened until the next capture begins.
    outcome.reset();
    reportCard.setVisible(false);
    // The card takes the follower's current progress at once instead of waiting for the next
    // onProgress.
    progressCard.setProgress(follower->getProgress().text, follower->getProgress().fraction,
                             follower->getProgress().secondsLeft);
    progressCard.setVisible(true);
    progressCard.toFront(false);
    if (hooks.status)
        hooks.status("Test signal recognised: recording it. Escape cancels.");
    if (hooks.capturing)
        hooks.capturing(true);
    if (hooks.cardsChanged)
        hooks.cardsChanged();
}

void TestSignalCapture::ended(const juce::String& message)
{
    // Only the progress card is hidden; a report card that is already open stays open.
    progressCard.setVisible(false);
    if (hooks.capturing)
        hooks.capturing(false);
    if (hooks.status)
        hooks.status(message);
    if (hooks.cardsChanged)
        hooks.cardsChanged();
}

bool TestSignalCapture::applyLatency(const TestSignalOutcome& answer)
{
    const double latency = answer.location.latency;
    // A latency whose size exceeds the parameters' maximum sets nothing and returns false.
    if (std::fabs(latency) > latency_parameters::maximum(processor))
        return false;
    // A positive latency goes into the first value and a negative one's size into the second, with
    // the other set to zero. For example, -12.5 gives set(0, 12.5).
    latency_parameters::set(processor, std::max(0.0, latency), std::max(0.0, -latency), "Test Signal Latency");
    return true;
}

void TestSignalCapture::analysed(const TestSignalOutcome& answer)
{
    if (! answer.success)
        return ended(answer.error);
    // outcome was reset in started, so a rejected latency leaves no report to reopen. With a
    // latency of 5000 and a maximum of 4096, the message reads "Y 5000.000 samples late, beyond
    // the 4096 samples".
    if (! applyLatency(answer))
        return ended("The marker puts " + juce::String(answer.location.latency >= 0.0 ? "Y " : "X ")
                     + samples(std::fabs(answer.location.latency)) + " samples late, beyond the "
                     + juce::String(latency_parameters::maximum(processor), 0)
                     + " samples the latency parameters reach: nothing was changed.");

    outcome = answer;
    progressCard.setVisible(false);
    if (hooks.capturing)
        hooks.capturing(false);
    // freeze is called before showFittedCurve, so the plot is frozen for the curve the processor
    // delivers.
    if (hooks.freeze)
        hooks.freeze();
    const auto& verdicts = answer.analysis.verdicts;
    processor.showFittedCurve(answer.analysis.presetRawFit, answer.analysis.presetCurve, answer.snapshotX,
                              answer.snapshotY, "Test signal: " + juce::String(verdicts.empty() ? "" : verdicts.front()));
    reportCard.setReport(reportView());
    reportCard.setVisible(true);
    reportCard.toFront(false);
    if (hooks.cardsChanged)
        hooks.cardsChanged();
}

TestSignalReportView TestSignalCapture::reportView() const
{
    TestSignalReportView view;
    // This dereferences outcome without a check; the only call is in analysed, after outcome has
    // been assigned.
    const auto& analysis = outcome->analysis;
    view.title = analysis.isStatic ? "Test signal: one curve describes the device"
                                   : "Test signal: one curve does not describe the device";
    view.latencyLine = Service::TestSignalReport::appliedLatencyLine(outcome->location);
    view.verdicts = Service::TestSignalReport::verdicts(analysis);
    // The card gets its own const copy of the analysis, shared by pointer.
    view.analysis = std::make_shared<const Service::TestSignalAnalysis>(analysis);
    return view;
}

void TestSignalCapture::showReport()
{
    // Without an outcome (before the first success, or during a capture) nothing is shown.
    if (! outcome.has_value())
        return;
    reportCard.setVisible(true);
    reportCard.toFront(false);
    if (hooks.cardsChanged)
        hooks.cardsChanged();
}

void TestSignalCapture::refreshStyles()
{
    progressCard.refreshStyles();
    reportCard.refreshStyles();
}

void TestSignalCapture::exportSignal(double stepSeconds)
{
    const double rate = processor.getSampleRate();
    // The same rate rule as recording, so an exported file always matches a rate the recorder
    // accepts.
    if (! rateSupported(rate))
    {
        if (hooks.status)
            hooks.status("The test signal is written at 44100 to 96000 Hz; this session runs at " + juce::String(rate, 0)
                         + " Hz.");
        return;
    }
    const auto start = documentsFolder().getChildFile(Service::TestSignalFile::fileName(rate, stepSeconds));
    // The callback can run long after this call returns, so it returns early once the host
    // component has been deleted.
    chooser->chooseFile("Export Test Signal", start, "*.wav",
                        [safe = juce::Component::SafePointer<juce::Component>(&host), this, rate,
                         stepSeconds](const juce::File& chosen) {
                            if (safe == nullptr)
                                return;
                            const auto file = chosen.hasFileExtension("wav") ? chosen : chosen.withFileExtension("wav");
                            const auto bytes = Service::TestSignalFile::wavBytes(rate, stepSeconds);
                            // An empty byte block counts as a failure and is never written.
                            const bool written = bytes.getSize() > 0 && file.replaceWithData(bytes.getData(), bytes.getSize());
                            if (hooks.status)
                                hooks.status(written ? "Test signal written to " + file.getFileName() + " ("
                                                           + juce::String(rate, 0) + " Hz, "
                                                           + juce::String(stepSeconds, 1)
                                                           + " s per step): play it into the device and the sidechain."
                                                     : "Could not write " + file.getFullPathName() + ".");
                        });
}

void TestSignalCapture::saveReport()
{
    if (! outcome.has_value())
        return;
    // The JSON is built when the save is asked for, so the file holds this outcome even if a new
    // capture starts before a file is chosen.
    const auto json = Service::TestSignalReport::json(outcome->location, outcome->analysis);
    chooser->chooseFile("Save Report", documentsFolder().getChildFile("test-signal-report.json"), "*.json",
                        [safe = juce::Component::SafePointer<juce::Component>(&host), this, json](const juce::File& chosen) {
                            if (safe == nullptr)
                                return;
                            const auto file = chosen.hasFileExtension("json") ? chosen : chosen.withFileExtension("json");
                            // The tool's bytes: UTF-8 with its own line ends.
                            const auto bytes = json.toStdString();
                            const bool written = file.replaceWithData(bytes.data(), bytes.size());
                            if (hooks.status)
                                hooks.status(written ? "Report written to " + file.getFileName() + "."
                                                     : "Could not write " + file.getFullPathName() + ".");
                        });
}

void TestSignalCapture::layout(juce::Rectangle<int> area)
{
    // The area is stored so the follower's progress callbacks can lay out again with it. Hidden
    // cards are not positioned.
    plotArea = area;
    if (progressCard.isVisible())
        progressCard.setBounds(progressCard.boundsWithin(area));
    if (reportCard.isVisible())
        reportCard.setBounds(reportCard.boundsWithin(area));
}
