// The test signal inside the plug-in: "Export Test Signal" writes it at the session's rate; while the editor is open
// the processor records what arrives and this part follows the signal (TestSignalFollower), shows its progress over
// the live plot, and when the last step has arrived sets the marker's latency, freezes the plot on the reference
// step's curve and shows the report, which "Save Report..." writes as the tool's --report does. The filter model
// follows on the report a few seconds later; when it finds filters the report's button freezes on the curve between
// them (and back), and the report then saves as the tool's --filters does. Message thread.
#pragma once

#include "editor/SaveFileChooser.h"
#include "editor/TestSignalProgressCard.h"
#include "editor/TestSignalReportCard.h"
#include "processor/TestSignalFollower.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

class PluginAudioProcessor;

class TestSignalCapture
{
public:
    struct Hooks
    {
        std::function<void(const juce::String&)> status;   // one line on the status line
        std::function<void(bool capturing)> capturing;     // a capture began (go live, lock freeze, play and save) or ended
        std::function<void()> freeze;                      // freeze the plot for the curve the processor delivers
        std::function<void()> cardsChanged;                // a card appeared or went: lay them out
    };

    // cardHost: the component the cards sit on (the editor).
    TestSignalCapture(PluginAudioProcessor& processor, juce::Component& cardHost, Hooks hooks);
    // Stops a running analysis (its answer is dropped), then frees the recording.
    ~TestSignalCapture();

    // The editor's tick.
    void tick();
    // Escape or the card's Cancel: the capture ends and nothing changes.
    void cancel();
    bool isCapturing() const noexcept { return follower != nullptr && follower->isCapturing(); }

    // The plot's menu.
    void exportSignal(double stepSeconds);
    bool hasReport() const noexcept { return outcome.has_value(); }
    void showReport();
    void saveReport();

    // The theme changed: the cards take their styles again.
    void refreshStyles();
    // Places the visible cards inside the plot's area.
    void layout(juce::Rectangle<int> plotArea);

    // The chooser the export and the report's save ask with; tests put one in that answers at once.
    std::unique_ptr<SaveFileChooser> chooser = std::make_unique<AsyncSaveFileChooser>();

    TestSignalFollower* getFollower() noexcept { return follower.get(); }
    const std::optional<TestSignalOutcome>& getOutcome() const noexcept { return outcome; }
    // The last answer's filter model, once it has been fitted.
    const std::optional<Service::FilterModelResult>& getModel() const noexcept { return model; }
    bool isFittingModel() const noexcept { return fittingModel; }
    // The plot is frozen on the curve between the filters rather than the plain curve.
    bool isShowingCoreCurve() const noexcept { return coreCurveShown; }
    // The report card's curve button: freezes on the other curve.
    void swapCurve();
    TestSignalProgressCard& getProgressCard() noexcept { return progressCard; }
    TestSignalReportCard& getReportCard() noexcept { return reportCard; }

private:
    void started();
    void ended(const juce::String& message);
    void analysed(const TestSignalOutcome& answer);
    bool applyLatency(const TestSignalOutcome& answer);
    void modelFitted(const Service::FilterModelResult& fitted);
    bool modelHasFilters() const;
    void showChosenCurve();
    TestSignalReportView reportView() const;
    void openRecording();

    PluginAudioProcessor& processor;
    juce::Component& host;
    Hooks hooks;
    TestSignalProgressCard progressCard;
    TestSignalReportCard reportCard;
    std::optional<TestSignalOutcome> outcome;
    std::optional<Service::FilterModelResult> model;
    bool fittingModel = false;
    bool coreCurveShown = false;
    juce::Rectangle<int> plotArea;
    // Last: destroyed first, so that its worker is joined before the recording it reads is freed.
    std::unique_ptr<TestSignalFollower> follower;

    JUCE_DECLARE_NON_COPYABLE(TestSignalCapture)
};
