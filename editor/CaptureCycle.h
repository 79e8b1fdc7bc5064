// The plot's live / frozen cycle: live, each tick shows the newest aligned history (or the time traces); frozen,
// the processor's fitted curve, refitted when a capture setting changes and re-smoothed once the smoothing knob has
// rested. Message thread only, except parameterChanged, which hosts may call from the audio thread.
#pragma once

#include "editor/LivePlotFeed.h"
#include "visualisation/WaveformVisualizer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <vector>

class PluginAudioProcessor;

class CaptureCycle : private juce::AudioProcessorValueTreeState::Listener
{
public:
    // onStatus: one line for the user (the verdict after each refit, or nothing once live again).
    CaptureCycle(PluginAudioProcessor& processor, ui_core::WaveformVisualizer& plot,
                 std::function<void(const juce::String&)> onStatus);
    ~CaptureCycle() override;

    // Back to the live plot; the notes on the frozen capture no longer apply.
    void play();
    // Freezes the plot and fits the curve now, or on the first tick with enough samples.
    void freeze();

    // Freezes the plot on a curve fitted elsewhere (the test signal's), which the processor delivers: no capture of
    // its own, and no refit that an earlier change of setting asked for.
    void freezeForFittedCurve();

    bool isFrozen() const noexcept { return frozen; }
    bool isCaptureRequested() const noexcept { return captureRequested; }

    // The smoothing knob moved: while frozen, the curve is smoothed again once the knob has rested.
    void smoothingEdited();
    // Whether the display mode changed since the last call.
    bool takeModeChange() noexcept { return modeChangePending.exchange(false); }

    // The editor's tick: a requested capture, a pending refit, a rested smoothing edit, and the live plot.
    void tick();

private:
    void showTransferFunction();
    void resmoothIfRested();
    void updateLivePlot();
    void parameterChanged(const juce::String& parameterId, float newValue) override;

    PluginAudioProcessor& processor;
    ui_core::WaveformVisualizer& plot;
    std::function<void(const juce::String&)> onStatus;

    // Read by parameterChanged, which hosts may call from the audio thread.
    std::atomic<bool> frozen { false };
    bool captureRequested = false;
    std::atomic<bool> refitRequested { false };
    std::atomic<bool> modeChangePending { false };
    bool smoothingEditPending = false;
    juce::uint32 smoothingEditTimeMs = 0;

    LivePlotFeed livePlotFeed;
    std::vector<juce::Point<double>> curvePoints;
    int refitsShown = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE(CaptureCycle)
    JUCE_DECLARE_NON_COPYABLE(CaptureCycle)
};
