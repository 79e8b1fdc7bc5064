// Follows the test signal as it plays through the device: recognises its marker on the sidechain (X) in what the
// recorder holds, follows its steps, notices when it stops, goes silent, comes at another rate or out of order, and
// when the last step has arrived analyses the recording on a worker as the tool does, then fits the filter model to the
// same recording on a second worker (seconds, where the plain answer takes half of one). Message thread, each tick;
// the work per tick is an envelope of the samples that arrived since the last one (a few thousand pairs).
#pragma once

#include "estimation/TestSignalAnalysis.h"
#include "estimation/filters/FilterModelSearch.h"
#include "processor/BackgroundJob.h"
#include "processor/TestSignalRecorder.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The answer to one recording of the test signal.
struct TestSignalOutcome
{
    bool success = false;
    juce::String error; // one line for the status line when nothing was analysed
    double rate = 0.0;
    Service::TestSignalLocation location;
    // The marker's quarters disagreed on the latency; every step was there, so the steps were aligned at the whole
    // marker's estimate all the same, as the tool does when it fits the filter model, which finds its own.
    bool latencyUnsure = false;
    Service::TestSignalAnalysis analysis;
    // The recording up to the end of the reference step's analysed window, oldest first, as long as the history: the
    // frozen capture a change of algorithm or length refits.
    std::vector<double> snapshotX, snapshotY;
    double analysisSeconds = 0.0;
    // The recording analysed, as location counts it: what the filter model is fitted to. Shared, not copied.
    std::shared_ptr<const std::vector<float>> recordingX, recordingY;
};

class TestSignalFollower
{
public:
    struct Progress
    {
        int step = -1;          // the step playing (or the last one played), 0-based; -1 during the marker
        juce::String text;      // "Step 4 of 9: 997 Hz at -6 dBFS"
        double fraction = 0.0;  // of the whole signal
        double secondsLeft = -1.0; // below 0 until the step duration is known
    };

    // What the analysis is fitted with: the editor's algorithm and smoothing, read when the last step has arrived.
    struct Settings
    {
        std::uint8_t strategyCode = 0;
        int smoothing = 1;
    };

    // sidechainActive and transport: the processor's flags.
    TestSignalFollower(TestSignalRecorder& recorder, std::function<bool()> sidechainFed,
                       std::function<bool()> transportStopped, std::function<Settings()> settings);

    std::function<void()> onStarted;                         // the marker was recognised: a capture begins
    std::function<void(const Progress&)> onProgress;         // each tick while capturing
    std::function<void(const juce::String&)> onStopped;      // the capture ended without an answer; nothing changes
    std::function<void(const juce::String&)> onNotice;       // while listening: a signal that cannot be captured
    std::function<void()> onAnalysing;                       // the last step has arrived
    std::function<void(const TestSignalOutcome&)> onAnalysed; // the worker's answer
    // The filter model of the recording last analysed, after onAnalysed; a refusal is a success, a recording the
    // model cannot read is not. Never comes once a new capture has begun or the follower has gone.
    std::function<void(const Service::FilterModelResult&)> onFilterModel;

    // Serves the samples that arrived since the last tick. nowMs: a millisecond clock (tests pass their own).
    void tick(double nowMs);
    // Escape or Cancel: the capture ends, its answer (if one is being computed) is dropped.
    void cancel();
    // From the marker's recognition until the answer has been handed over.
    bool isCapturing() const noexcept { return phase == Phase::recording || phase == Phase::analysing; }
    const Progress& getProgress() const noexcept { return progress; }
    // A marker check or the analysis is running on the worker.
    bool isWaitingForWorker() const noexcept { return worker.isRunning(); }
    // The filter model of the last answer is being fitted.
    bool isFittingModel() const noexcept { return modelWorker.isRunning(); }

    // Envelope chunks and the thresholds of recognition.
    static constexpr double kChunkSeconds = 0.01;
    static constexpr double kLoud = 0.01;           // -40 dBFS: a sound that may be the marker
    static constexpr double kQuietBeforeSeconds = 0.2;
    static constexpr double kSilentStepSeconds = 0.15; // a step silent this long has stopped
    static constexpr double kStallSeconds = 0.4;    // no audio for this long while capturing: the host stopped
    static constexpr double kLevelToleranceDb = 1.5;
    static constexpr double kFrequencyTolerance = 0.1;
    // The marker's score on the main input (Y) above which the marker arrived there (noise and tones stay near 0.1).
    static constexpr double kMarkerOnOutputScore = 0.5;

    // The whole analysis of a recording that starts before the marker and ends after the last step: what the worker
    // runs, exposed so that a test can compare it with the tool's on the same samples.
    static TestSignalOutcome analyse(const std::vector<float>& x, const std::vector<float>& y, double rate,
                                     Settings settings);

private:
    enum class Phase
    {
        listening,   // waiting for a sound after quiet
        hearing,     // a sound on X: waiting for a marker's length of it, then checking it on the worker
        checking,    // the worker checks for the marker
        recording,   // following the steps
        analysing,   // the worker analyses
        settling     // after a capture or a sound that was not the marker: waiting for quiet
    };

    struct Chunk
    {
        std::int64_t start = 0;
        float peakX = 0.0f, peakY = 0.0f;
        int crossings = 0;
    };

    void serve(const Chunk& chunk);
    void listen(const Chunk& chunk);
    void followSoundAfterQuiet(const Chunk& chunk);
    void follow(const Chunk& chunk);
    void checkMarker(std::int64_t onset, bool onY);
    void markerChecked(std::int64_t onset, bool onY, bool found, double otherRate, float peak);
    void endStep(int step);
    void stop(const juce::String& message);
    void finish();
    void fitModel(const TestSignalOutcome& outcome);
    void updateProgress();
    juce::String stepText(int step) const;
    juce::String during() const; // "during step 6 of 9" or "during the marker"
    int stepAt(std::int64_t position) const; // -1 before the first step
    Service::TestSignal::Layout currentLayout() const;

    TestSignalRecorder& recorder;
    std::function<bool()> sidechainFed, transportStopped;
    std::function<Settings()> settings;
    BackgroundJob worker;
    // Its own thread, so that the next marker check never waits for a fit; a new capture cancels it.
    BackgroundJob modelWorker;

    Phase phase = Phase::listening;
    double rate = 0.0;
    std::int64_t chunkLength = 0;
    std::int64_t readPosition = -1; // the next pair to read; -1 before the first tick
    std::vector<float> scratchX, scratchY;
    Chunk pending;
    std::int64_t pendingCount = 0;
    float previousX = 0.0f;

    // Listening
    std::int64_t quietX = 0, quietY = 0; // pairs of quiet on each side so far
    std::int64_t onsetX = -1, onsetY = -1;
    bool checkingY = false; // the marker being checked is a sound on Y alone
    float loudestXSinceY = 0.0f;

    // Recording: positions are counted as the recorder counts pairs.
    std::int64_t signalStart = 0; // where the signal's sample 0 falls
    double stepSeconds = 0.0;     // 0 until the first step has ended
    float markerPeak = 0.0f;
    int currentStep = -1;
    float stepPeakX = 0.0f, stepPeakY = 0.0f;
    int stepCrossings = 0;
    std::int64_t stepMiddlePairs = 0;
    std::int64_t silentPairs = 0;
    float silentPeakY = 0.0f;
    std::int64_t lastTotal = -1;
    double lastAudioMs = 0.0;
    bool transportWasPlaying = false;
    Progress progress;
};
