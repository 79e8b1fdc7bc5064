#include "editor/CaptureCycle.h"

#include "estimation/TransferFunctionCaptureService.h"
#include "processor/ParameterIds.h"
#include "processor/PluginAudioProcessor.h"

namespace
{
constexpr juce::uint32 kSmoothingRestMs = 100;
constexpr const char* kRefitParameters[] = { ParameterIds::captureAlgorithm, ParameterIds::captureLength,
                                             ParameterIds::visualizationMode };
} // namespace

CaptureCycle::CaptureCycle(PluginAudioProcessor& processorToShow, ui_core::WaveformVisualizer& plotToFeed,
                           std::function<void(const juce::String&)> status)
    : processor(processorToShow), plot(plotToFeed), onStatus(std::move(status))
{
    // The processor posts this to the message thread; this cycle may be gone by the time it runs.
    processor.onTransferFunctionChanged = [weakThis = juce::WeakReference<CaptureCycle>(this)] {
        if (weakThis != nullptr)
            weakThis->showTransferFunction();
    };
    for (const auto* id : kRefitParameters)
        processor.parameters.addParameterListener(id, this);
}

CaptureCycle::~CaptureCycle()
{
    processor.onTransferFunctionChanged = nullptr;
    for (const auto* id : kRefitParameters)
        processor.parameters.removeParameterListener(id, this);
}

void CaptureCycle::play()
{
    frozen = false;
    captureRequested = false;
    onStatus({}); // notes on the frozen capture no longer apply
}

void CaptureCycle::freeze()
{
    frozen = true;
    if (processor.hasEnoughSamplesForCapture())
        processor.writeBuffersToTransferFunction();
    else
        captureRequested = true;
}

void CaptureCycle::freezeForFittedCurve()
{
    frozen = true;
    captureRequested = false;
    refitRequested = false;
    smoothingEditPending = false;
}

void CaptureCycle::smoothingEdited()
{
    if (frozen)
    {
        smoothingEditPending = true;
        smoothingEditTimeMs = juce::Time::getMillisecondCounter();
    }
}

void CaptureCycle::parameterChanged(const juce::String& parameterId, float)
{
    // May run on any thread, the audio thread included: it only sets flags that the next tick serves (posting a
    // message would allocate and take the message queue's lock).
    if (parameterId == ParameterIds::visualizationMode)
        modeChangePending = true;
    else if (frozen)
        refitRequested = true;
}

void CaptureCycle::tick()
{
    if (captureRequested && frozen && processor.hasEnoughSamplesForCapture())
    {
        captureRequested = false;
        processor.writeBuffersToTransferFunction();
    }

    if (frozen && refitRequested.exchange(false))
        processor.refitTransferFunction();

    resmoothIfRested();

    if (! frozen)
        updateLivePlot();
}

void CaptureCycle::resmoothIfRested()
{
    if (! smoothingEditPending || juce::Time::getMillisecondCounter() - smoothingEditTimeMs < kSmoothingRestMs)
        return;
    smoothingEditPending = false;
    if (! processor.hasRawBins || processor.rawBins.empty())
        return;
    // The smoothing window is a whole number of bins (the parameter's step is 1).
    const auto* smoothing = processor.parameters.getRawParameterValue(ParameterIds::smoothing);
    const int window = smoothing != nullptr ? juce::roundToInt(smoothing->load()) : 1;
    processor.writeSmoothedBinsToTransferFunction(
        Service::TransferFunctionCaptureService::applySmoothing(processor.rawBins, window));
}

void CaptureCycle::updateLivePlot()
{
    const auto settings = LivePlotFeed::readSettings(processor.parameters);
    if (settings.timeMode)
    {
        livePlotFeed.timeWindowFrom(processor.historyBuffer, settings);
        plot.setTimeSeries(livePlotFeed.getTimeX(), livePlotFeed.getTimeY());
    }
    else
    {
        plot.setPoints(livePlotFeed.pointsFrom(processor.historyBuffer, settings));
    }
}

void CaptureCycle::showTransferFunction()
{
    const auto& table = processor.transferFunction;
    curvePoints.resize((size_t) TransferFunctionTable::kSize);
    for (int i = 0; i < TransferFunctionTable::kSize; ++i)
        curvePoints[(size_t) i] = i < table.size ? juce::Point<double>(table.inputAt(i), table.values[(size_t) i].load())
                                                 : juce::Point<double>();
    plot.setPoints(curvePoints);
    plot.setConfidenceBand(processor.confidenceBand);

    // After each refit, one line on what limits the capture, if anything does.
    if (processor.getRefitsDelivered() != refitsShown)
    {
        refitsShown = processor.getRefitsDelivered();
        onStatus(processor.getCaptureVerdict());
    }
}
