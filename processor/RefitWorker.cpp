// Turns a frozen capture into the live curve without blocking the message thread: one background estimation at a
// time, one remembered request served after delivery, results delivered through the message queue.
#include "processor/PluginAudioProcessor.h"

#include "estimation/CaptureDiagnostics.h"
#include "estimation/LatencyEstimation.h"
#include "estimation/TransferFunctionCaptureService.h"
#include "processor/CaptureAlignment.h"
#include "processor/CaptureScreening.h"
#include "processor/ParameterIds.h"
#include "processor/ParameterLayout.h"

#include <cmath>

using Service::TransferFunctionCaptureService;

struct RefitResult
{
    TransferFunctionCaptureService::CaptureResult capture;
    juce::String verdict; // the most consequential of the capture's verdicts; empty when it looks sound
    bool spoiled = false;  // too many bad samples to fit: the status line says so and the curve stays
    int snapshot = 0;      // the frozen capture it was fitted from; a newer one makes it stale
};

namespace
{
float rawValue(const juce::AudioProcessorValueTreeState& state, const char* id)
{
    return state.getRawParameterValue(id)->load();
}

std::vector<double> newest(const std::vector<double>& samples, int count)
{
    const auto n = std::min(samples.size(), static_cast<size_t>(std::max(count, 0)));
    return { samples.end() - static_cast<std::ptrdiff_t>(n), samples.end() };
}

// Judges a finished capture: the estimate of its unaligned window's latency next to the applied one, coverage,
// memory, residual. A few tens of milliseconds, on the refit thread.
juce::String judgeCapture(const std::vector<double>& windowX, const std::vector<double>& windowY,
                          const std::vector<double>& alignedX, const std::vector<double>& alignedY,
                          const std::vector<double>& rawBins, double latencyX, double latencyY)
{
    const auto estimate = Service::LatencyEstimation::estimate(windowX, windowY);
    const auto check = Service::LatencyCheckInput::of(estimate, latencyX, latencyY);
    const auto diagnosis = Service::CaptureDiagnostics::analyse(alignedX, alignedY, rawBins, &check);
    return diagnosis.verdicts.empty() ? juce::String() : juce::String(diagnosis.verdicts.front());
}
} // namespace

int PluginAudioProcessor::currentCaptureLength() const
{
    return kCaptureLengths[static_cast<size_t>(
        readIndexParameter(parameters, ParameterIds::captureLength, static_cast<int>(kCaptureLengths.size())))];
}

bool PluginAudioProcessor::hasEnoughSamplesForCapture() const
{
    return historyBuffer.getTotalWritten() >= currentCaptureLength();
}

void PluginAudioProcessor::writeBuffersToTransferFunction()
{
    const auto capacity = static_cast<size_t>(historyBuffer.getCapacity());
    captureBufferX.resize(capacity, 0.0);
    captureBufferY.resize(capacity, 0.0);
    historyBuffer.getHistory(captureBufferX.data(), captureBufferY.data(), historyBuffer.getCapacity());
    refitTransferFunction();
}

void PluginAudioProcessor::refitTransferFunction()
{
    if (captureBufferX.empty())
        return;
    if (refitRunning.load())
    {
        refitPending = true;
        return;
    }

    const auto latencyX = static_cast<double>(rawValue(parameters, ParameterIds::latencyX));
    const auto latencyY = static_cast<double>(rawValue(parameters, ParameterIds::latencyY));
    auto aligned = alignCapture(captureBufferX, captureBufferY, currentCaptureLength(), latencyX, latencyY);
    if (aligned.x.empty())
        return;

    const int smoothing = static_cast<int>(rawValue(parameters, ParameterIds::smoothing));
    const auto strategy = TransferFunctionCaptureService::strategyForChoice(rawValue(parameters, ParameterIds::captureAlgorithm));

    if (refitThread.joinable())
        refitThread.join();

    refitRunning.exchange(true);
    refitPending = false;

    try
    {
        const int captureLength = currentCaptureLength();
        refitThread = std::thread([this, alive = aliveFlag, aligned = std::move(aligned),
                                   windowX = newest(captureBufferX, captureLength),
                                   windowY = newest(captureBufferY, captureLength), captureLength, latencyX, latencyY,
                                   smoothing, strategy, snapshot = snapshotNumber]() mutable {
            auto result = std::make_shared<RefitResult>();
            result->snapshot = snapshot;
            const auto screen = leaveOutBadSamples(windowX, windowY, aligned, captureLength, latencyX, latencyY);
            if (screen.enoughLeft())
            {
                result->capture = TransferFunctionCaptureService::capture(aligned.x, aligned.y, strategy, smoothing);
                if (result->capture.success)
                {
                    const auto verdict = judgeCapture(windowX, windowY, aligned.x, aligned.y, result->capture.rawBins,
                                                      latencyX, latencyY);
                    result->verdict = (screen.describe() + " " + verdict).trim();
                }
            }
            else
            {
                result->spoiled = true;
                result->verdict = screen.describe();
            }
            juce::MessageManager::callAsync([this, alive, result] {
                if (alive->load())
                    deliverRefitResult(*result);
            });
        });
    }
    catch (const std::exception&)
    {
        // No thread could be started (out of resources): nothing runs, so nothing is waited for.
        refitRunning.exchange(false);
    }
}

void PluginAudioProcessor::deliverRefitResult(RefitResult& result)
{
    refitRunning.exchange(false);

    if (result.snapshot != snapshotNumber)
        return; // a curve fitted elsewhere replaced the capture this refit started from
    if (result.capture.success)
    {
        captureVerdict = result.verdict;
        ++refitsDelivered;
        rawBins = std::move(result.capture.rawBins);
        hasRawBins = true;
        confidenceBand = std::move(result.capture.band);
        writeSmoothedBinsToTransferFunction(result.capture.smoothedBins);
    }
    else if (result.spoiled)
    {
        // The curve stays as it was; the listener still learns of the refit, to show why nothing changed.
        captureVerdict = result.verdict;
        ++refitsDelivered;
        if (onTransferFunctionChanged)
            juce::MessageManager::callAsync(onTransferFunctionChanged);
    }

    if (refitPending)
    {
        refitPending = false;
        refitTransferFunction();
    }
}

void PluginAudioProcessor::showFittedCurve(std::vector<double> raw, const std::vector<double>& smoothed,
                                           std::vector<double> snapshotX, std::vector<double> snapshotY,
                                           const juce::String& verdict)
{
    ++snapshotNumber;
    captureBufferX = std::move(snapshotX);
    captureBufferY = std::move(snapshotY);
    refitPending = false;
    captureVerdict = verdict;
    ++refitsDelivered;
    rawBins = std::move(raw);
    hasRawBins = true;
    confidenceBand.clear();
    writeSmoothedBinsToTransferFunction(smoothed);
}

void PluginAudioProcessor::writeSmoothedBinsToTransferFunction(const std::vector<double>& bins)
{
    const size_t count = std::min(bins.size(), static_cast<size_t>(transferFunction.size));
    for (size_t i = 0; i < count; ++i)
        transferFunction.values[i].store(bins[i]);

    if (onTransferFunctionChanged)
        juce::MessageManager::callAsync(onTransferFunctionChanged);
}
