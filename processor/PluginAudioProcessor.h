// The object the host creates and drives: buses, parameters, the recorded (X, Y) history and the live transfer curve.
// The main input carries the device's output (Y), the sidechain the signal that feeds the device (X); audio passes
// through untouched.
#pragma once

#include "presets/PresetManager.h"
#include "processor/StereoHistoryBuffer.h"
#include "processor/TestSignalRecorder.h"
#include "processor/TransferFunctionTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

struct RefitResult;

class PluginAudioProcessor : public juce::AudioProcessor
{
public:
    PluginAudioProcessor();
    ~PluginAudioProcessor() override;

    const juce::String getName() const override { return "Ondrel Durud"; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool supportsDoublePrecisionProcessing() const override { return true; }
    bool hasEditor() const override { return true; }
    // Defined with the plug-in's entry (plugin/PluginEntry.cpp), above the editor, which this folder never includes.
    juce::AudioProcessorEditor* createEditor() override;
    void releaseResources() override {}

    bool isBusesLayoutSupported(const BusesLayout& layout) const override;

    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlock(juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;

    void getStateInformation(juce::MemoryBlock& destination) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    // Refit worker (message thread): snapshot the history, estimate the curve on a background thread, deliver it here.
    bool hasEnoughSamplesForCapture() const;
    void writeBuffersToTransferFunction();
    void refitTransferFunction();
    void writeSmoothedBinsToTransferFunction(const std::vector<double>& bins);
    bool isRefitRunning() const noexcept { return refitRunning.load(); }
    // One line on what limits the last refitted capture (coverage, memory, noise, alignment); empty when it looks
    // sound. Message thread.
    const juce::String& getCaptureVerdict() const noexcept { return captureVerdict; }
    // Counts the refits delivered, so that a listener tells a new capture from a re-smoothing or a loaded preset.
    int getRefitsDelivered() const noexcept { return refitsDelivered; }

    // Shows a curve fitted elsewhere (the test signal's reference step) as a refit's: raw for re-smoothing, smoothed
    // as shown; snapshotX/Y become the frozen capture that a change of algorithm or length refits. Message thread.
    void showFittedCurve(std::vector<double> raw, const std::vector<double>& smoothed, std::vector<double> snapshotX,
                         std::vector<double> snapshotY, const juce::String& verdict);

    // The preset manager's load hook: replaces the live curve with a preset's, or leaves it when the bytes are no preset.
    void restoreTransferFunction(const void* data, int size);

    // Declared ahead of the value tree state, which keeps a pointer to it for its whole life.
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;
    std::unique_ptr<Service::PresetManager> presetManager;
    StereoHistoryBuffer historyBuffer;
    TransferFunctionTable transferFunction;
    std::function<void()> onTransferFunctionChanged;
    std::atomic<bool> sidechainActive { false };
    // The test signal as it plays, recorded while the editor is open (it opens and closes the recording).
    TestSignalRecorder testSignalRecorder;
    // The host's transport as the last block saw it.
    enum class Transport { unknown, playing, stopped };
    std::atomic<Transport> transport { Transport::unknown };

    // The unsmoothed curve of the last successful refit, kept for re-smoothing.
    std::vector<double> rawBins;
    bool hasRawBins = false;
    // Half-widths of the confidence band around the live curve, when the last refit's algorithm gives one and no
    // preset has replaced its curve since; empty otherwise. Message thread.
    std::vector<double> confidenceBand;

private:
    void placeParameterTreeChildrenInHostOrder();
    void createPresetManager();
    void writePresetPayload(juce::MemoryBlock& out) const;
    void processDoubleBlock(juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi);
    // Channel 0 of an input bus within the block, or null when the bus is missing, disabled or not in the block.
    const double* firstChannelOfInputBus(const juce::AudioBuffer<double>& buffer, int busIndex) const;

    int currentCaptureLength() const;
    void deliverRefitResult(RefitResult& result);

    juce::AudioBuffer<double> doubleBuffer;
    std::vector<double> captureBufferX;
    std::vector<double> captureBufferY;
    std::thread refitThread;
    std::atomic<bool> refitRunning { false };
    bool refitPending = false;
    int snapshotNumber = 0; // raised when showFittedCurve replaces the frozen capture
    juce::String captureVerdict;
    int refitsDelivered = 0;
    // Shared with queued refit results, which find it false once the processor is gone.
    std::shared_ptr<std::atomic<bool>> aliveFlag = std::make_shared<std::atomic<bool>>(true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginAudioProcessor)
};
