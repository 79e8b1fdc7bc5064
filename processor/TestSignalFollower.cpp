#include "processor/TestSignalFollower.h"

#include "estimation/SampleScreening.h"
#include "estimation/TestSignalLocation.h"
#include "processor/StereoHistoryBuffer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

using Service::TestSignal;

namespace
{
constexpr int kSteps = static_cast<int>(TestSignal::kSteps.size());
// Read before the marker's first sound, so that the analysis finds the marker from the quiet before it.
constexpr double kLeadSeconds = 0.25;
// Read after the marker's expected end before it is checked.
constexpr double kAfterMarkerSeconds = 0.3;
// Read after the last step's end before the recording is analysed.
constexpr double kAfterLastStepSeconds = 0.25;
// The part of each step whose level and frequency are checked: its edges hold the fades and the rounding of where it
// was heard to start.
constexpr double kStepEdgeSeconds = 0.1;
// A step is silent below this share of its expected level.
constexpr double kSilentShare = 0.25;
// A step's end: X below this share of the step's peak.
constexpr double kStepEndShare = 0.1;
// Y still carries a signal while X is silent above this share of Y's level during the step.
constexpr double kStillSoundingShare = 0.1;

std::int64_t pairsOf(double seconds, double rate) { return static_cast<std::int64_t>(std::llround(seconds * rate)); }

juce::String decibels(double dbfs) { return juce::String(static_cast<int>(std::lround(dbfs))); }

juce::String nothingChanged(const juce::String& what) { return what + ": nothing was changed."; }

juce::String screenError(const Service::SampleScreen& screen, const char* side)
{
    if (screen.nonFinite > 0)
        return nothingChanged("The test signal's recording holds " + juce::String(screen.nonFinite)
                              + " infinite or NaN samples on " + side);
    return nothingChanged("The test signal's recording holds " + juce::String(screen.glitches) + " glitch"
                          + (screen.glitches == 1 ? "" : "es") + " (samples over 100 times its usual peak) on " + side);
}
} // namespace

TestSignalFollower::TestSignalFollower(TestSignalRecorder& recorderToRead, std::function<bool()> fed,
                                       std::function<bool()> stopped, std::function<Settings()> analysisSettings)
    : recorder(recorderToRead), sidechainFed(std::move(fed)), transportStopped(std::move(stopped)),
      settings(std::move(analysisSettings))
{
}

Service::TestSignal::Layout TestSignalFollower::currentLayout() const
{
    return TestSignal::layout(rate, stepSeconds > 0.0 ? stepSeconds : TestSignal::kDefaultStepSeconds);
}

void TestSignalFollower::tick(double nowMs)
{
    if (! recorder.isRecording())
        return;
    const auto total = recorder.getTotalWritten();
    if (recorder.getRate() != rate || readPosition < 0 || total < readPosition)
    {
        // A new recording (the editor opened, or the session's rate changed): start listening from here.
        if (phase != Phase::listening && phase != Phase::settling)
            stop(nothingChanged("The session's sample rate changed " + during()));
        rate = recorder.getRate();
        chunkLength = std::max<std::int64_t>(1, pairsOf(kChunkSeconds, rate));
        readPosition = total;
        pendingCount = 0;
        pending = {};
        quietX = quietY = 0;
        onsetX = onsetY = -1;
        lastTotal = total;
        lastAudioMs = nowMs;
        return;
    }

    if (total != lastTotal)
    {
        lastTotal = total;
        lastAudioMs = nowMs;
    }
    if (phase == Phase::recording)
    {
        if (nowMs - lastAudioMs > kStallSeconds * 1000.0 || (transportWasPlaying && transportStopped()))
            return stop(nothingChanged("The test signal stopped " + during()));
        if (! sidechainFed())
            return stop(nothingChanged("The sidechain went silent " + during()));
    }

    // Behind by more than the recording holds (the message thread stalled for seconds): what was missed is lost.
    const auto capacity = recorder.getCapacity();
    if (total - readPosition > capacity / 2)
    {
        if (phase == Phase::recording)
            return stop(nothingChanged("The editor fell behind the test signal " + during()));
        readPosition = total;
        pendingCount = 0;
        pending = {};
        return;
    }

    const auto count = total - readPosition;
    scratchX.resize(static_cast<std::size_t>(count));
    scratchY.resize(static_cast<std::size_t>(count));
    if (count > 0 && recorder.read(readPosition, count, scratchX.data(), scratchY.data()))
    {
        for (std::int64_t i = 0; i < count; ++i)
        {
            const float x = scratchX[static_cast<std::size_t>(i)];
            const float y = scratchY[static_cast<std::size_t>(i)];
            if (pendingCount == 0)
                pending.start = readPosition + i;
            pending.peakX = std::max(pending.peakX, std::fabs(x));
            pending.peakY = std::max(pending.peakY, std::fabs(y));
            if ((x >= 0.0f) != (previousX >= 0.0f))
                ++pending.crossings;
            previousX = x;
            if (++pendingCount == chunkLength)
            {
                const auto chunk = pending;
                pending = {};
                pendingCount = 0;
                serve(chunk);
            }
        }
    }
    readPosition = total;
    if (phase == Phase::recording)
    {
        updateProgress();
        if (onProgress)
            onProgress(progress);
    }
}

void TestSignalFollower::serve(const Chunk& chunk)
{
    switch (phase)
    {
        case Phase::listening: listen(chunk); break;
        case Phase::hearing:
        {
            followSoundAfterQuiet(chunk);
            const auto markerSpan = static_cast<std::int64_t>(TestSignal::layout(rate).markerLength);
            if (chunk.start + chunkLength >= onsetX + markerSpan + pairsOf(kAfterMarkerSeconds, rate))
                checkMarker(onsetX, false);
            break;
        }
        case Phase::recording: follow(chunk); break;
        case Phase::settling:
            quietX = chunk.peakX < kLoud / 4.0 ? quietX + chunkLength : 0;
            if (quietX >= pairsOf(kQuietBeforeSeconds, rate))
            {
                phase = Phase::listening;
                onsetY = -1;
                quietY = quietX;
            }
            break;
        case Phase::checking:
            if (! checkingY)
                followSoundAfterQuiet(chunk);
            break;
        case Phase::analysing: break;
    }
}

void TestSignalFollower::followSoundAfterQuiet(const Chunk& chunk)
{
    // The marker sounds without a pause for as many samples as it was written with: a sound on X that fell quiet sooner
    // than the shortest marker (a click, a count-in) is not one, and the next sound after quiet is the one to check, or
    // a marker that begins while the click waits for its check goes unheard. A longer sound may be a marker written at
    // another rate, which is checked as it is.
    const auto shortestMarker = static_cast<std::int64_t>(TestSignal::layout(TestSignal::kRates.front()).markerLength);
    const auto soundPairs = chunk.start - quietX - onsetX;
    if (chunk.peakX >= kLoud && quietX >= pairsOf(kQuietBeforeSeconds, rate) && soundPairs < shortestMarker * 9 / 10)
        onsetX = chunk.start;
    quietX = chunk.peakX < kLoud / 4.0 ? quietX + chunkLength : 0;
}

void TestSignalFollower::listen(const Chunk& chunk)
{
    const auto quietNeeded = pairsOf(kQuietBeforeSeconds, rate);
    const auto markerSpan = static_cast<std::int64_t>(TestSignal::layout(rate).markerLength);
    loudestXSinceY = std::max(loudestXSinceY, chunk.peakX);

    if (chunk.peakY >= kLoud && quietY >= quietNeeded && onsetY < 0)
    {
        onsetY = chunk.start;
        loudestXSinceY = chunk.peakX;
    }
    quietY = chunk.peakY < kLoud / 4.0 ? quietY + chunkLength : 0;

    if (chunk.peakX >= kLoud && quietX >= quietNeeded)
    {
        onsetX = chunk.start;
        onsetY = -1;
        quietX = 0;
        phase = Phase::hearing;
        return;
    }
    quietX = chunk.peakX < kLoud / 4.0 ? quietX + chunkLength : 0;

    // A sound on Y alone for a marker's length: is it the marker, arriving where X should be?
    if (onsetY >= 0 && loudestXSinceY < kLoud / 4.0
        && chunk.start + chunkLength >= onsetY + markerSpan + pairsOf(kAfterMarkerSeconds, rate))
    {
        checkMarker(onsetY, true);
        onsetY = -1;
    }
    else if (onsetY >= 0 && loudestXSinceY >= kLoud / 4.0)
    {
        onsetY = -1;
    }
}

void TestSignalFollower::checkMarker(std::int64_t onset, bool onY)
{
    phase = Phase::checking;
    checkingY = onY;
    const auto first = onset - pairsOf(kLeadSeconds, rate);
    const auto hostRate = rate;
    const auto count = static_cast<std::int64_t>(TestSignal::layout(hostRate).markerLength)
                       + pairsOf(kLeadSeconds + kAfterMarkerSeconds, hostRate);
    // The longest marker any rate writes, played at this one: a signal written at 96 kHz plays twice as long at 48.
    const auto longest = static_cast<std::int64_t>(TestSignal::layout(TestSignal::kRates.back()).markerLength)
                         + pairsOf(kLeadSeconds + kAfterMarkerSeconds, hostRate);
    worker.start([this, first, count, longest, onset, onY, hostRate](const std::atomic<bool>&) -> BackgroundJob::Answer {
        std::vector<float> x(static_cast<std::size_t>(count)), y(x.size());
        const bool read = recorder.read(std::max<std::int64_t>(0, first), count, x.data(), y.data());
        // On Y the marker comes through the device, whose harmonics lower its score.
        bool found = read && (onY ? Service::TestSignalLocator::markerScore(y, hostRate) > kMarkerOnOutputScore
                                  : Service::TestSignalLocator::holdsMarker(x, hostRate));
        float peak = 0.0f;
        for (const float v : x)
            peak = std::max(peak, std::fabs(v));
        double otherRate = 0.0;
        if (! found && ! onY)
        {
            // Not at the session's rate: written at another? Only what has arrived can be read.
            const auto available = std::min(longest, recorder.getTotalWritten() - std::max<std::int64_t>(0, first));
            std::vector<float> lx(static_cast<std::size_t>(std::max<std::int64_t>(0, available))), ly(lx.size());
            if (recorder.read(std::max<std::int64_t>(0, first), available, lx.data(), ly.data()))
                for (const double other : TestSignal::kRates)
                    if (other != hostRate && Service::TestSignalLocator::holdsMarker(lx, other))
                        otherRate = other;
        }
        return [this, onset, onY, found, otherRate, peak] { markerChecked(onset, onY, found, otherRate, peak); };
    });
}

void TestSignalFollower::markerChecked(std::int64_t onset, bool onY, bool found, double otherRate, float peak)
{
    if (phase != Phase::checking)
        return;
    if (! onY && ! found && otherRate == 0.0 && onsetX != onset)
    {
        phase = Phase::hearing; // a sound after quiet came while this one was checked: it is checked in turn
        return;
    }
    phase = Phase::settling;
    if (onY)
        quietX = 0; // X's quiet is followed while X's sound is checked, not while Y's is
    if (onY && found)
    {
        if (onNotice)
            onNotice("The test signal arrives on the main input (Y) but not on the sidechain (X): the sidechain is not "
                     "fed. Route the signal that feeds the device to the sidechain as well.");
        return;
    }
    if (otherRate > 0.0)
    {
        if (onNotice)
            onNotice("This test signal was written for " + juce::String(otherRate, 0) + " Hz but the session runs at "
                     + juce::String(rate, 0) + " Hz: nothing was recorded. Export it again from the plug-in's menu.");
        return;
    }
    if (! found)
    {
        // Some other sound. Already quiet again (a click that has passed): listen at once, so that a sound that
        // begins with the next chunk is heard from its start.
        if (quietX >= pairsOf(kQuietBeforeSeconds, rate))
        {
            phase = Phase::listening;
            onsetY = -1;
            quietY = quietX;
        }
        return;
    }

    const auto layout = TestSignal::layout(rate);
    signalStart = onset - static_cast<std::int64_t>(layout.markerStart);
    stepSeconds = 0.0;
    markerPeak = peak;
    currentStep = -1;
    stepPeakX = stepPeakY = 0.0f;
    stepCrossings = 0;
    stepMiddlePairs = 0;
    silentPairs = 0;
    silentPeakY = 0.0f;
    transportWasPlaying = ! transportStopped();
    modelWorker.cancel(); // the last capture's model, if it is still fitting, answers a recording no longer shown
    phase = Phase::recording;
    updateProgress();
    if (onStarted)
        onStarted();
}

int TestSignalFollower::stepAt(std::int64_t position) const
{
    const auto layout = currentLayout();
    const auto q = position - signalStart;
    int step = -1;
    for (int s = 0; s < kSteps; ++s)
        if (q >= static_cast<std::int64_t>(layout.stepStart[static_cast<std::size_t>(s)]))
            step = s;
    return stepSeconds > 0.0 ? step : std::min(step, 0);
}

void TestSignalFollower::follow(const Chunk& chunk)
{
    const auto layout = currentLayout();
    const auto q = chunk.start - signalStart;
    const auto markerEnd = static_cast<std::int64_t>(layout.markerStart + layout.markerLength);
    const auto edge = pairsOf(kStepEdgeSeconds, rate);
    const auto silentLimit = pairsOf(kSilentStepSeconds, rate);

    // The marker has passed by the time it is recognised; its level came with the recognition.
    if (q < markerEnd)
        return;

    const int step = stepAt(chunk.start);
    if (step < 0)
        return;
    if (step > currentStep)
    {
        currentStep = step;
        stepPeakX = stepPeakY = 0.0f;
        stepCrossings = 0;
        stepMiddlePairs = 0;
        silentPairs = 0;
        silentPeakY = 0.0f;
    }
    const auto start = static_cast<std::int64_t>(layout.stepStart[static_cast<std::size_t>(step)]);
    const auto& expected = TestSignal::kSteps[static_cast<std::size_t>(step)];
    const double gain = markerPeak / TestSignal::kMarkerAmplitude;
    const double expectedPeak = gain * std::pow(10.0, expected.dbfs / 20.0);

    if (stepSeconds == 0.0)
    {
        // The first step's end gives the duration the signal was written with.
        const bool ended = q >= start + pairsOf(TestSignal::kMinStepSeconds / 2.0, rate)
                           && chunk.peakX < kStepEndShare * stepPeakX;
        if (ended)
        {
            const double seconds = std::round(static_cast<double>(q - start) / rate * 10.0) / 10.0;
            if (seconds < TestSignal::kMinStepSeconds || seconds > TestSignal::kMaxStepSeconds)
                return stop(nothingChanged("The test signal's first step lasted " + juce::String(seconds, 1)
                                           + " s, not the 2 to 10 s it is written with"));
            stepSeconds = seconds;
            endStep(0);
            return;
        }
        if (q > start + pairsOf(TestSignal::kMaxStepSeconds + 0.5, rate))
            return stop(nothingChanged("The test signal's first step went on past 10 s: this is not the test signal"));
    }
    else
    {
        const auto end = start + static_cast<std::int64_t>(layout.stepLength);
        if (q >= end)
        {
            if (stepMiddlePairs > 0)
                endStep(step);
            if (phase == Phase::recording && step == kSteps - 1 && q >= end + pairsOf(kAfterLastStepSeconds, rate))
                finish();
            return;
        }
        if (q + chunkLength > end - edge)
            return;
    }
    if (q < start + edge)
        return;

    stepPeakX = std::max(stepPeakX, chunk.peakX);
    stepPeakY = std::max(stepPeakY, chunk.peakY);
    stepCrossings += chunk.crossings;
    stepMiddlePairs += chunkLength;
    silentPairs = chunk.peakX < kSilentShare * expectedPeak ? silentPairs + chunkLength : 0;
    silentPeakY = silentPairs > 0 ? std::max(silentPeakY, chunk.peakY) : 0.0f;
    if (silentPairs >= silentLimit)
        stop(nothingChanged(silentPeakY > kStillSoundingShare * stepPeakY && silentPeakY > kLoud / 4.0
                                ? "The sidechain went silent " + during()
                                : "The test signal stopped " + during()));
}

void TestSignalFollower::endStep(int step)
{
    const auto& expected = TestSignal::kSteps[static_cast<std::size_t>(step)];
    const double gain = markerPeak / TestSignal::kMarkerAmplitude;
    const double levelDb = 20.0 * std::log10(std::max(1.0e-9, static_cast<double>(stepPeakX)) / gain) - expected.dbfs;
    const double seconds = static_cast<double>(stepMiddlePairs) / rate;
    const double frequency = seconds > 0.0 ? stepCrossings / (2.0 * seconds) : 0.0;
    stepMiddlePairs = 0;
    if (std::fabs(levelDb) > kLevelToleranceDb
        || std::fabs(frequency - expected.frequency) > kFrequencyTolerance * expected.frequency)
        stop(nothingChanged("The test signal's steps are out of order: step " + juce::String(step + 1) + " of "
                            + juce::String(kSteps) + " was not " + juce::String(expected.frequency, 0) + " Hz at "
                            + decibels(expected.dbfs) + " dBFS"));
}

void TestSignalFollower::finish()
{
    phase = Phase::analysing;
    const auto layout = currentLayout();
    const auto first = signalStart + static_cast<std::int64_t>(layout.markerStart) - pairsOf(kLeadSeconds, rate);
    const auto last = recorder.getTotalWritten();
    const auto hostRate = rate;
    if (onAnalysing)
        onAnalysing();
    worker.start([this, first, last, hostRate](const std::atomic<bool>&) -> BackgroundJob::Answer {
        const auto length = static_cast<std::size_t>(std::max<std::int64_t>(0, last - first));
        auto x = std::make_shared<std::vector<float>>(length), y = std::make_shared<std::vector<float>>(length);
        TestSignalOutcome outcome;
        if (! recorder.read(first, last - first, x->data(), y->data()))
            outcome.error = nothingChanged("The editor fell behind the test signal's recording");
        else
        {
            outcome = analyse(*x, *y, hostRate, settings ? settings() : Settings {});
            if (outcome.success)
            {
                outcome.recordingX = std::move(x);
                outcome.recordingY = std::move(y);
            }
        }
        return [this, outcome = std::move(outcome)] {
            phase = Phase::settling;
            quietX = 0;
            if (onAnalysed)
                onAnalysed(outcome);
            // The model refines what the plain answer has already shown, so it comes after it, never before.
            if (outcome.success && onFilterModel)
                fitModel(outcome);
        };
    });
}

void TestSignalFollower::fitModel(const TestSignalOutcome& outcome)
{
    modelWorker.cancel();
    modelWorker.start([this, location = outcome.location, x = outcome.recordingX, y = outcome.recordingY](
                          const std::atomic<bool>& cancelled) -> BackgroundJob::Answer {
        auto model = Service::FilterModelSearch::search(location, *x, *y, &cancelled);
        return [this, model = std::move(model)] {
            if (onFilterModel)
                onFilterModel(model);
        };
    });
}

TestSignalOutcome TestSignalFollower::analyse(const std::vector<float>& x, const std::vector<float>& y, double rate,
                                              Settings settings)
{
    const auto began = std::chrono::steady_clock::now();
    TestSignalOutcome outcome;
    outcome.rate = rate;
    for (const auto& [samples, side] : { std::pair { &x, "X" }, std::pair { &y, "Y" } })
        if (const auto screen = Service::SampleScreening::screen(*samples); ! screen.sound())
            return (outcome.error = screenError(screen, side)), outcome;

    outcome.location = Service::TestSignalLocator::locate(x, y, rate);
    // Filters spread the marker's delay over frequency, so its quarters may disagree on a device the filter model
    // explains: as the tool's --filters, the steps are aligned at the whole marker's estimate and the model decides.
    if (! outcome.location.complete && outcome.location.stepsInPlace && std::isfinite(outcome.location.latency))
    {
        outcome.location.complete = true;
        outcome.latencyUnsure = true;
    }
    if (! outcome.location.complete)
        return (outcome.error = nothingChanged("The test signal was recorded but "
                                               + juce::String(outcome.location.error))),
               outcome;
    outcome.analysis = Service::TestSignalAnalyser::analyse(outcome.location, x, y, settings.strategyCode,
                                                            settings.smoothing);
    if (! outcome.analysis.success)
        return (outcome.error = nothingChanged("The test signal was recorded but " + juce::String(outcome.analysis.error))),
               outcome;

    // The frozen capture: the recording up to the end of the reference step's analysed window.
    const auto end = outcome.location.windowStart(TestSignal::kReferenceStep) + TestSignal::kCaptureLength;
    const auto length = static_cast<long long>(StereoHistoryBuffer::kCapacity);
    outcome.snapshotX.assign(static_cast<std::size_t>(length), 0.0);
    outcome.snapshotY.assign(static_cast<std::size_t>(length), 0.0);
    for (long long i = 0; i < length; ++i)
    {
        const auto at = end - length + i;
        if (at >= 0 && at < static_cast<long long>(x.size()))
        {
            outcome.snapshotX[static_cast<std::size_t>(i)] = x[static_cast<std::size_t>(at)];
            outcome.snapshotY[static_cast<std::size_t>(i)] = y[static_cast<std::size_t>(at)];
        }
    }
    outcome.success = true;
    outcome.analysisSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return outcome;
}

void TestSignalFollower::stop(const juce::String& message)
{
    worker.cancel();
    phase = Phase::settling;
    quietX = 0;
    if (onStopped)
        onStopped(message);
}

void TestSignalFollower::cancel()
{
    if (! isCapturing())
        return;
    stop(nothingChanged("The test signal's capture was cancelled"));
}

juce::String TestSignalFollower::during() const
{
    if (phase != Phase::recording)
        return "before the capture";
    const int step = stepAt(readPosition);
    return step < 0 ? juce::String("before the first step")
                    : "during step " + juce::String(step + 1) + " of " + juce::String(kSteps);
}

juce::String TestSignalFollower::stepText(int step) const
{
    if (step < 0)
        return "Marker: the sweep that finds the latency";
    const auto& s = TestSignal::kSteps[static_cast<std::size_t>(step)];
    return "Step " + juce::String(step + 1) + " of " + juce::String(kSteps) + ": " + juce::String(s.frequency, 0)
           + " Hz at " + decibels(s.dbfs) + " dBFS" + (step == static_cast<int>(TestSignal::kRepeatStep) ? ", again" : "");
}

void TestSignalFollower::updateProgress()
{
    const auto layout = currentLayout();
    const auto q = static_cast<double>(readPosition - signalStart);
    const auto end = static_cast<double>(layout.stepStart[static_cast<std::size_t>(kSteps - 1)] + layout.stepLength)
                     + kAfterLastStepSeconds * rate;
    progress.step = stepAt(readPosition);
    progress.text = stepText(progress.step);
    progress.fraction = juce::jlimit(0.0, 1.0, q / end);
    progress.secondsLeft = stepSeconds > 0.0 ? std::max(0.0, (end - q) / rate) : -1.0;
}
