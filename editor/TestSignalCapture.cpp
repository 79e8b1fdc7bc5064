#include "editor/TestSignalCapture.h"

#include "editor/LatencyParameters.h"
#include "estimation/TransferFunctionCaptureService.h"
#include "processor/ParameterIds.h"
#include "processor/PluginAudioProcessor.h"
#include "reports/FilterModelReport.h"
#include "reports/TestSignalFile.h"
#include "reports/TestSignalReport.h"

#include <cmath>

using Service::TestSignal;

namespace
{
bool rateSupported(double rate) { return rate >= TestSignal::kRates.front() && rate <= TestSignal::kRates.back(); }

juce::String samples(double value) { return juce::String(value, 3); }

juce::File documentsFolder() { return juce::File::getSpecialLocation(juce::File::userDocumentsDirectory); }
} // namespace

TestSignalCapture::TestSignalCapture(PluginAudioProcessor& processorToFollow, juce::Component& cardHost, Hooks hooksToCall)
    : processor(processorToFollow), host(cardHost), hooks(std::move(hooksToCall))
{
    host.addChildComponent(progressCard);
    host.addChildComponent(reportCard);
    progressCard.onCancel = [this] { cancel(); };
    reportCard.onCurveButton = [this] { swapCurve(); };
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
            settings.strategyCode = Service::TransferFunctionCaptureService::strategyForChoice(
                state.getRawParameterValue(ParameterIds::captureAlgorithm)->load());
            settings.smoothing = juce::roundToInt(state.getRawParameterValue(ParameterIds::smoothing)->load());
            return settings;
        });
    follower->onStarted = [this] { started(); };
    follower->onProgress = [this](const TestSignalFollower::Progress& progress) {
        progressCard.setProgress(progress.text, progress.fraction, progress.secondsLeft);
        layout(plotArea); // a step line that wraps makes the card taller
    };
    follower->onAnalysing = [this] {
        progressCard.setProgress("Analysing the recording...", 1.0, 0.0);
        layout(plotArea);
    };
    follower->onStopped = [this](const juce::String& message) { ended(message); };
    follower->onNotice = [this](const juce::String& message) {
        if (hooks.status)
            hooks.status(message);
    };
    follower->onAnalysed = [this](const TestSignalOutcome& answer) { analysed(answer); };
    follower->onFilterModel = [this](const Service::FilterModelResult& fitted) { modelFitted(fitted); };
    openRecording();
}

TestSignalCapture::~TestSignalCapture()
{
    follower.reset();
    processor.testSignalRecorder.close();
    host.removeChildComponent(&progressCard);
    host.removeChildComponent(&reportCard);
}

void TestSignalCapture::openRecording()
{
    // The test signal is written and analysed at 44.1 to 96 kHz; at other rates nothing is recorded.
    const double rate = processor.getSampleRate();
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
    model.reset();
    fittingModel = false;
    coreCurveShown = false;
    reportCard.setVisible(false);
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
    if (std::fabs(latency) > latency_parameters::maximum(processor))
        return false;
    latency_parameters::set(processor, std::max(0.0, latency), std::max(0.0, -latency), "Test Signal Latency");
    return true;
}

void TestSignalCapture::analysed(const TestSignalOutcome& answer)
{
    if (! answer.success)
        return ended(answer.error);
    if (! applyLatency(answer))
        return ended("The marker puts " + juce::String(answer.location.latency >= 0.0 ? "Y " : "X ")
                     + samples(std::fabs(answer.location.latency)) + " samples late, beyond the "
                     + juce::String(latency_parameters::maximum(processor), 0)
                     + " samples the latency parameters reach: nothing was changed.");

    outcome = answer;
    // The follower fits the model to this recording as soon as this returns.
    model.reset();
    fittingModel = true;
    coreCurveShown = false;
    progressCard.setVisible(false);
    if (hooks.capturing)
        hooks.capturing(false);
    showChosenCurve();
    reportCard.setReport(reportView());
    reportCard.setVisible(true);
    reportCard.toFront(false);
    if (hooks.cardsChanged)
        hooks.cardsChanged();
}

void TestSignalCapture::modelFitted(const Service::FilterModelResult& fitted)
{
    if (! outcome.has_value() || ! fittingModel)
        return; // the answer was refused (its latency out of reach): no report to add it to
    fittingModel = false;
    model = fitted;
    // The recording was kept for the model alone: up to a minute and a half of audio.
    outcome->recordingX.reset();
    outcome->recordingY.reset();
    reportCard.setReport(reportView());
    if (hooks.cardsChanged)
        hooks.cardsChanged();
}

bool TestSignalCapture::modelHasFilters() const
{
    using Service::FilterStructure;
    return model.has_value() && model->success && ! model->presetCurve.empty()
           && (model->structure == FilterStructure::wiener || model->structure == FilterStructure::hammerstein
               || model->structure == FilterStructure::wienerHammerstein);
}

void TestSignalCapture::showChosenCurve()
{
    if (hooks.freeze)
        hooks.freeze();
    const auto& verdicts = coreCurveShown ? model->verdicts : outcome->analysis.verdicts;
    const auto verdict = "Test signal: " + juce::String(verdicts.empty() ? "" : verdicts.front());
    // The core is the tool's preset with the model: it is shown, and saved, as it is; a later change of smoothing
    // smooths it as it would the plain fit.
    if (coreCurveShown)
        processor.showFittedCurve(model->presetCurve, model->presetCurve, outcome->snapshotX, outcome->snapshotY, verdict);
    else
        processor.showFittedCurve(outcome->analysis.presetRawFit, outcome->analysis.presetCurve, outcome->snapshotX,
                                  outcome->snapshotY, verdict);
}

void TestSignalCapture::swapCurve()
{
    if (! outcome.has_value() || ! modelHasFilters())
        return;
    coreCurveShown = ! coreCurveShown;
    showChosenCurve();
    reportCard.setReport(reportView());
    if (hooks.cardsChanged)
        hooks.cardsChanged();
}

TestSignalReportView TestSignalCapture::reportView() const
{
    TestSignalReportView view;
    const auto& analysis = outcome->analysis;
    view.title = juce::String("Test signal: ")
                 + (analysis.isStatic             ? "one curve describes the device"
                    : analysis.memory             ? "the device has memory"
                    : analysis.levelDependent     ? "the curve depends on level"
                    : analysis.frequencyDependent ? "the curve depends on frequency"
                    : analysis.drifting           ? "the device drifts"
                                                  : "one curve does not describe the device");
    const double latency = outcome->location.latency;
    const auto* parameter = processor.parameters.getRawParameterValue(latency >= 0.0 ? ParameterIds::latencyX
                                                                                    : ParameterIds::latencyY);
    view.latencyLine = Service::TestSignalReport::latencyLine(outcome->location) + ". Latency "
                       + (latency >= 0.0 ? "X" : "Y") + " set to " + juce::String(parameter->load(), 2) + ".";
    if (outcome->latencyUnsure)
        view.latencyLine += " " + Service::FilterModelReport::latencyUnsureLine() + ".";
    view.verdicts = Service::TestSignalReport::verdicts(analysis);
    view.analysis = std::make_shared<const Service::TestSignalAnalysis>(analysis);
    if (fittingModel)
        view.modelLine = "Fitting the filter model...";
    else if (model.has_value() && ! model->success)
        view.modelLine = "The filter model could not be fitted: " + juce::String(model->error) + ".";
    else if (model.has_value())
    {
        view.modelLine = Service::FilterModelReport::headline(*model);
        for (const auto& verdict : model->verdicts)
            view.modelVerdicts.add(juce::String(verdict));
        if (modelHasFilters())
            view.curveButtonText = coreCurveShown ? "Use Plain Curve" : "Use Core Curve";
    }
    return view;
}

void TestSignalCapture::showReport()
{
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
    if (! rateSupported(rate))
    {
        if (hooks.status)
            hooks.status("The test signal is written at 44100 to 96000 Hz; this session runs at " + juce::String(rate, 0)
                         + " Hz.");
        return;
    }
    const auto start = documentsFolder().getChildFile(Service::TestSignalFile::fileName(rate, stepSeconds));
    chooser->chooseFile("Export Test Signal", start, "*.wav",
                        [safe = juce::Component::SafePointer<juce::Component>(&host), this, rate,
                         stepSeconds](const juce::File& chosen) {
                            if (safe == nullptr)
                                return;
                            const auto file = chosen.hasFileExtension("wav") ? chosen : chosen.withFileExtension("wav");
                            const auto bytes = Service::TestSignalFile::wavBytes(rate, stepSeconds);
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
    auto json = Service::TestSignalReport::json(outcome->location, outcome->analysis);
    // As the tool's --filters once the model is there; before, as its plain --report.
    if (model.has_value() && model->success)
        json = Service::FilterModelReport::addTo(json, *model);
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
    plotArea = area;
    if (progressCard.isVisible())
        progressCard.setBounds(progressCard.boundsWithin(area));
    if (reportCard.isVisible())
        reportCard.setBounds(reportCard.boundsWithin(area));
}
