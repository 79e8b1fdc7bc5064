// The strip of controls below the plot: the logo, play / freeze / save, the gain read-out with its knobs, the two
// latency boxes, the smoothing read-out with its knob and the four selectors; their parameter attachments, the
// undo gestures of the latency drags, the live or frozen look and the strip's layout. It adds its controls to the
// editor (their pop-up panels open above the strip, over the plot) and reports back through callbacks.
// Message thread only.
#pragma once

#include "editor/strip/ControlPanels.h"
#include "editor/strip/ScaleDisplay.h"
#include "editor/strip/SmoothingDisplay.h"
#include "widgets/IconButton.h"
#include "widgets/InlineComboBox.h"
#include "widgets/InlineComboBoxAttachment.h"
#include "widgets/MultiLayerLogoButton.h"
#include "widgets/NumberBox.h"
#include "widgets/SliderAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

class ControlStrip
{
public:
    static constexpr int kHeight = 68;
    static constexpr int kRowHeight = 50;

    ControlStrip(juce::AudioProcessorValueTreeState& parameters, juce::UndoManager& undoManager);
    ~ControlStrip();

    // Sizes the controls (in the fonts of their styles, so after refreshStyles) and adds them to host, in paint order.
    void addTo(juce::Component& host);
    // Binds the controls to their parameters and the read-outs to their pop-up panels.
    void attach();
    // Builds the strip's styles again from the design tokens.
    void refreshStyles();

    // Places the strip's controls in area (the host's bottom strip, logoWidth wide logo at its left) and the open
    // pop-up panels above their read-outs.
    void layout(juce::Rectangle<int> area, int logoWidth);

    // Live: the gains, latencies, mode and time window; frozen: smoothing, algorithm and capture length, and save.
    void showFrozen(bool frozen);
    // The time window only matters in time mode.
    void timeWindowFollowsMode();
    // Host automation on the audio thread leaves only flags behind; the controls and read-outs follow it here.
    void serveParameterChanges();

    // A pop-up panel opened or closed: the host lays itself out again.
    std::function<void()> onLayoutChanged;
    // The smoothing knob moved.
    std::function<void()> onSmoothingEdited;

    ui_core::MultiLayerLogoButton& getLogoButton() noexcept { return logoButton; }
    ui_core::IconButton& getPlayButton() noexcept { return playButton; }
    ui_core::IconButton& getFreezeButton() noexcept { return freezeButton; }
    ui_core::IconButton& getSaveButton() noexcept { return saveButton; }
    ui_panels::HorizontalStrip& getBackground() noexcept { return background; }
    ui_core::ScaleDisplay& getScaleDisplay() noexcept { return scaleDisplay; }
    ui_panels::ScaleControlsPanel& getScaleControlsPanel() noexcept { return scaleControlsPanel; }
    ui_core::NumberBox& getLatencyXBox() noexcept { return latencyXBox; }
    ui_core::NumberBox& getLatencyYBox() noexcept { return latencyYBox; }
    ui_core::SmoothingDisplay& getSmoothingDisplay() noexcept { return smoothingDisplay; }
    ui_panels::SmoothingControlsPanel& getSmoothingControlsPanel() noexcept { return smoothingControlsPanel; }
    ui_core::InlineComboBox& getAlgorithmCombo() noexcept { return algorithmCombo; }
    ui_core::InlineComboBox& getCaptureLengthCombo() noexcept { return *captureLengthCombo; }
    ui_core::InlineComboBox& getModeCombo() noexcept { return modeCombo; }
    ui_core::InlineComboBox& getTimeWindowCombo() noexcept { return *timeWindowCombo; }

private:
    void wireControlsPanel(ui_core::ValueDisplay& display, juce::Component& panel);
    void bracketDragGesture(ui_core::NumberBox& box, const juce::String& parameterId);
    void layoutChanged();

    juce::AudioProcessorValueTreeState& parameters;
    juce::UndoManager& undoManager;

    ui_panels::HorizontalStrip background;
    ui_core::MultiLayerLogoButton logoButton { "logo" };
    ui_core::IconButton playButton { "play" }, freezeButton { "freeze" }, saveButton { "saveTransferFunction" };
    ui_core::ScaleDisplay scaleDisplay;
    ui_panels::ScaleControlsPanel scaleControlsPanel;
    ui_core::NumberBox latencyXBox { "X Lag" }, latencyYBox { "Y Lag" };
    ui_core::SmoothingDisplay smoothingDisplay;
    ui_panels::SmoothingControlsPanel smoothingControlsPanel;
    ui_core::InlineComboBox algorithmCombo { "Algo" };
    std::unique_ptr<ui_core::InlineComboBox> captureLengthCombo;
    ui_core::InlineComboBox modeCombo { "Mode" };
    std::unique_ptr<ui_core::InlineComboBox> timeWindowCombo;
    std::vector<std::unique_ptr<ui_panels::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<ui_panels::InlineComboBoxAttachment>> comboAttachments;

    JUCE_DECLARE_NON_COPYABLE(ControlStrip)
};
