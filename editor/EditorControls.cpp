// The editor's controls at work: attachments, the live / frozen cycle, the 50 ms tick and the plot's context menu.
#include "editor/PluginProcessorEditor.h"

#include "estimation/TransferFunctionCaptureService.h"
#include "presets/EditorPreferencesStore.h"
#include "processor/ParameterIds.h"
#include "processor/PluginAudioProcessor.h"
#include "widgets/ComboBoxStyle.h"

namespace
{
// How long the smoothing knob must stay still while frozen before the raw bins are smoothed again.
// The 50 ms tick checks it, so the resmooth lands on the second or third tick after the last move.
constexpr juce::uint32 kSmoothingRestMs = 100;

// Ids that the visualizer's context menu returns. They are nonzero and distinct, because a menu
// dismissed without a choice reports 0, which falls to the default case.
enum MenuItem
{
    gridFaint = 101,
    gridMedium = 102,
    gridStrong = 103,
    modeSegments = 201,
    modeScatter = 202,
    detectLatencyItem = 301
};
} // namespace

// Hooks the buttons, panels and processor callbacks up to the editor, then attaches the
// parameters. It also listens to the three parameters whose changes need editor work beyond what
// the attachments do.
void PluginProcessorEditor::wireCallbacks()
{
    // Going live drops any capture still waiting for samples, so a later tick cannot capture on
    // behalf of a freeze the user has left.
    playButton.onClick = [this] {
        isFrozen = false;
        captureRequested = false;
        tooltipPanel.setStatusMessage({}); // notes on the frozen capture no longer apply
        updatePlayFreezeState();
    };
    // Freezing captures at once when the processor holds enough samples. Otherwise
    // captureRequested makes timerCallback capture on the first tick that has enough, as long as
    // the editor is still frozen.
    freezeButton.onClick = [this] {
        isFrozen = true;
        if (audioProcessor.hasEnoughSamplesForCapture())
            audioProcessor.writeBuffersToTransferFunction();
        else
            captureRequested = true;
        updatePlayFreezeState();
    };
    saveButton.onClick = [this] { saveTransferFunction(); };
    saveFlow.onStatus = [this](const juce::String& message) { tooltipPanel.setStatusMessage(message); };
    // The editor listens to the logo button so that mouseEnter can open the logo menu on hover.
    logoButton.addMouseListener(this, false);

    // The processor posts this to the message thread; the editor may be gone by the time it runs.
    audioProcessor.onTransferFunctionChanged = [safeThis = juce::Component::SafePointer<PluginProcessorEditor>(this)] {
        if (safeThis != nullptr)
            safeThis->showTransferFunction();
    };

    // Only a right-button mouse down opens the context menu; every other forwarded event is
    // ignored.
    visualizer.onMouseEvent = [this](const juce::MouseEvent& e, const juce::String& name) {
        if (name == "mouseDown" && e.mods.isRightButtonDown())
            showVisualizerContextMenu();
    };

    // Both value displays get the same show, hide and hit-test wiring for their popup panels.
    wireControlsPanel(scaleDisplay, scaleControlsPanel);
    wireControlsPanel(smoothingDisplay, smoothingControlsPanel);

    attachControls();

    // A change of capture algorithm or length asks for a refit of a frozen capture, and a change
    // of mode drives the time window combo (see parameterChanged).
    for (const auto* id : { ParameterIds::captureAlgorithm, ParameterIds::captureLength, ParameterIds::visualizationMode })
        audioProcessor.parameters.addParameterListener(id, this);

    // While frozen, a smoothing edit is only stamped here, and resmoothIfRested recomputes once
    // the knob has been still for kSmoothingRestMs, so a drag does not resmooth on every step.
    // While live, nothing is stamped.
    smoothingControlsPanel.getSmoothingKnob().onValueChange = [this] {
        if (isFrozen)
        {
            smoothingEditPending = true;
            smoothingEditTimeMs = juce::Time::getMillisecondCounter();
        }
    };
}

// Lets a value display open and close its popup panel and ask whether the mouse is over it or
// dragging in it. The lambdas keep references, so the display and the panel must outlive them.
void PluginProcessorEditor::wireControlsPanel(ui_core::ValueDisplay& display, juce::Component& panel)
{
    display.onShowControls = [this, &display, &panel] {
        // A disabled display still runs the layout but never opens its panel, for example the
        // smoothing display while live.
        if (display.isEnabled())
            panel.setVisible(true);
        resized();
    };
    display.onHideControls = [this, &panel] {
        panel.setVisible(false);
        resized();
    };
    display.isMouseOverControls = [&panel] {
        return panel.isVisible() && panel.getLocalBounds().contains(panel.getMouseXYRelative());
    };
    // True only while a mouse button is down on a slider child of the visible panel; other
    // children do not count.
    display.isControlsInteracting = [&panel] {
        if (! panel.isVisible())
            return false;
        for (auto* child : panel.getChildren())
            if (dynamic_cast<juce::Slider*>(child) != nullptr && child->isMouseButtonDown())
                return true;
        return false;
    };
}

// Any parameter missing from the processor's state is skipped, so its control gets no attachment
// and stays unbound.
void PluginProcessorEditor::attachControls()
{
    auto& state = audioProcessor.parameters;
    auto attachSlider = [this, &state](const char* id, juce::Slider& slider) {
        if (state.getParameter(id) != nullptr)
            sliderAttachments.push_back(std::make_unique<ui_panels::SliderAttachment>(state, id, slider));
    };
    attachSlider(ParameterIds::scaleX, scaleControlsPanel.getScaleXKnob());
    attachSlider(ParameterIds::scaleY, scaleControlsPanel.getScaleYKnob());
    attachSlider(ParameterIds::latencyX, latencyXBox);
    attachSlider(ParameterIds::latencyY, latencyYBox);
    attachSlider(ParameterIds::smoothing, smoothingControlsPanel.getSmoothingKnob());
    bracketDragGesture(latencyXBox, ParameterIds::latencyX);
    bracketDragGesture(latencyYBox, ParameterIds::latencyY);

    auto attachCombo = [this, &state](const char* id, ui_core::InlineComboBox& box) {
        if (state.getParameter(id) != nullptr)
            comboAttachments.push_back(std::make_unique<ui_panels::InlineComboBoxAttachment>(state, id, box));
    };
    attachCombo(ParameterIds::captureAlgorithm, algorithmCombo);
    // captureLengthCombo and timeWindowCombo are dereferenced here, so both must exist before
    // attachControls runs.
    attachCombo(ParameterIds::captureLength, *captureLengthCombo);
    attachCombo(ParameterIds::visualizationMode, modeCombo);
    attachCombo(ParameterIds::timeWindow, *timeWindowCombo);
}

void PluginProcessorEditor::bracketDragGesture(ui_core::NumberBox& box, const juce::String& parameterId)
{
    // The number box drags by itself rather than through juce::Slider, so the host learns of the gesture here, and
    // one drag is one undo step.
    auto* parameter = audioProcessor.parameters.getParameter(parameterId);
    if (parameter == nullptr)
        return;
    // Each drag opens a fresh undo transaction before the gesture begins, so every value set
    // during that drag falls into one step.
    box.onDragStart = [this, parameter] {
        audioProcessor.undoManager.beginNewTransaction();
        parameter->beginChangeGesture();
    };
    box.onDragEnd = [parameter] { parameter->endChangeGesture(); };
}

// Returns a parameter's raw value rounded to the nearest int, so 1.6 gives 2. It returns fallback
// when the id is not in the state.
int PluginProcessorEditor::roundedChoice(const juce::String& parameterId, int fallback) const
{
    if (audioProcessor.parameters.getParameter(parameterId) == nullptr)
        return fallback;
    return juce::roundToInt(audioProcessor.parameters.getRawParameterValue(parameterId)->load());
}

// Frozen enables play, save and smoothing; live enables freeze, scale and the latency boxes. A
// panel whose display becomes disabled is hidden. The capture combos show only while frozen, and
// the mode and time window combos only while live.
void PluginProcessorEditor::updatePlayFreezeState()
{
    playButton.setEnabled(isFrozen);
    freezeButton.setEnabled(! isFrozen);
    saveButton.setEnabled(isFrozen);

    smoothingDisplay.setEnabled(isFrozen);
    if (! isFrozen)
        smoothingControlsPanel.setVisible(false);
    scaleDisplay.setEnabled(! isFrozen);
    if (isFrozen)
        scaleControlsPanel.setVisible(false);
    latencyXBox.setEnabled(! isFrozen);
    latencyYBox.setEnabled(! isFrozen);

    algorithmCombo.setVisible(isFrozen);
    captureLengthCombo->setVisible(isFrozen);
    modeCombo.setVisible(! isFrozen);
    timeWindowCombo->setVisible(! isFrozen);
    // The time window combo has just become visible or hidden, so its enabled state is brought up
    // to date with the current mode.
    timeWindowFollowsMode();

    // The set of visible controls has changed, so the layout runs again.
    resized();
}

void PluginProcessorEditor::timeWindowFollowsMode()
{
    // The combo is enabled only when the rounded mode equals the time index. When the mode
    // parameter is absent, the fallback 0 is compared instead.
    timeWindowCombo->setEnabled(roundedChoice(ParameterIds::visualizationMode, 0) == (int) VisualizationModeIndex::Time);
}

// A change other than the mode matters only while frozen, where a new algorithm or length calls
// for a refit; while live it is dropped.
void PluginProcessorEditor::parameterChanged(const juce::String& parameterId, float)
{
    // May run on any thread, the audio thread included: it only sets flags that the next tick serves (posting a
    // message would allocate and take the message queue's lock).
    if (parameterId == ParameterIds::visualizationMode)
        modeChangePending = true;
    else if (isFrozen)
        refitRequested = true;
}

// Order per tick: automation first, then the menu hover check, mode and overlay updates, any
// deferred capture, a refit, a resmooth, and last the live plot.
void PluginProcessorEditor::timerCallback()
{
    serveParameterChanges();
    closeLogoMenuIfMouseLeft();
    // exchange reads and clears the flag in one step, so a mode change set by another thread while
    // this runs waits for the next tick.
    if (modeChangePending.exchange(false))
        timeWindowFollowsMode();
    updateWarningOverlay();

    // Serves the capture that the freeze button deferred, once enough samples have arrived. The
    // flag is cleared first so the capture runs once.
    if (captureRequested && isFrozen && audioProcessor.hasEnoughSamplesForCapture())
    {
        captureRequested = false;
        audioProcessor.writeBuffersToTransferFunction();
    }

    // isFrozen is tested first, so while live the refit flag is left as it is.
    if (isFrozen && refitRequested.exchange(false))
        audioProcessor.refitTransferFunction();

    resmoothIfRested();

    // While frozen the plot keeps the transfer function that showTransferFunction set, so the live
    // feed is skipped.
    if (! isFrozen)
        updateLivePlot();
}

// Called first on every tick, so controls and read-outs show automation before anything else
// reacts to it.
void PluginProcessorEditor::serveParameterChanges()
{
    // Host automation on the audio thread leaves only flags behind; the controls and read-outs follow it here.
    for (auto& attachment : sliderAttachments)
        attachment->servePendingChange();
    for (auto& attachment : comboAttachments)
        attachment->servePendingChange();
    scaleDisplay.servePendingRepaint();
    smoothingDisplay.servePendingRepaint();
}

void PluginProcessorEditor::updateWarningOverlay()
{
    // The warning shows only while live, with the processor reporting the sidechain inactive and a
    // mode other than time.
    const bool needed = ! audioProcessor.sidechainActive.load() && ! isFrozen
                        && roundedChoice(ParameterIds::visualizationMode, 0) != (int) VisualizationModeIndex::Time;
    // The overlay is touched only when its visibility changes, and the layout runs again only when
    // it appears.
    if (needed == warningOverlay.isVisible())
        return;
    warningOverlay.setVisible(needed);
    if (needed)
        resized();
}

void PluginProcessorEditor::resmoothIfRested()
{
    // Waits for kSmoothingRestMs after the last smoothing edit. For example, with an edit at 1000
    // ms, a tick at 1050 returns and a tick at 1100 resmooths.
    if (! smoothingEditPending || juce::Time::getMillisecondCounter() - smoothingEditTimeMs < kSmoothingRestMs)
        return;
    smoothingEditPending = false;
    // The pending flag is already cleared, so when there are no raw bins the request is dropped
    // rather than retried.
    if (! audioProcessor.hasRawBins || audioProcessor.rawBins.empty())
        return;
    // The window passed to applySmoothing is the rounded smoothing parameter, or 1 when that
    // parameter is absent.
    const int window = roundedChoice(ParameterIds::smoothing, 1);
    audioProcessor.writeSmoothedBinsToTransferFunction(
        Service::TransferFunctionCaptureService::applySmoothing(audioProcessor.rawBins, window));
}

void PluginProcessorEditor::updateLivePlot()
{
    // Settings are read afresh on every tick, so mode and window changes reach the plot within one
    // tick.
    const auto settings = LivePlotFeed::readSettings(audioProcessor.parameters);
    if (settings.timeMode)
    {
        livePlotFeed.timeWindowFrom(audioProcessor.historyBuffer, settings);
        visualizer.setTimeSeries(livePlotFeed.getTimeX(), livePlotFeed.getTimeY());
    }
    else
    {
        visualizer.setPoints(livePlotFeed.pointsFrom(audioProcessor.historyBuffer, settings));
    }
}

// Copies the processor's table into curvePoints at the full kSize length. Entries at or beyond
// table.size become (0, 0) points.
void PluginProcessorEditor::showTransferFunction()
{
    const auto& table = audioProcessor.transferFunction;
    curvePoints.resize((size_t) TransferFunctionTable::kSize);
    for (int i = 0; i < TransferFunctionTable::kSize; ++i)
        curvePoints[(size_t) i] = i < table.size ? juce::Point<double>(table.inputAt(i), table.values[(size_t) i].load())
                                                 : juce::Point<double>();
    visualizer.setPoints(curvePoints);
    visualizer.setConfidenceBand(audioProcessor.confidenceBand);

    // After each refit, one line on what limits the capture, if anything does.
    if (audioProcessor.getRefitsDelivered() != refitsShown)
    {
        refitsShown = audioProcessor.getRefitsDelivered();
        tooltipPanel.setStatusMessage(audioProcessor.getCaptureVerdict());
    }
}

// Builds the grid and display mode submenus with the current choice ticked, plus the latency item,
// and applies the pick asynchronously.
void PluginProcessorEditor::showVisualizerContextMenu()
{
    juce::PopupMenu grid;
    grid.addItem(gridFaint, "Faint", true, gridStrength == GridStrength::Faint);
    grid.addItem(gridMedium, "Medium", true, gridStrength == GridStrength::Medium);
    grid.addItem(gridStrong, "Strong", true, gridStrength == GridStrength::Strong);
    juce::PopupMenu mode;
    mode.addItem(modeSegments, "Segments", true, displayMode == ui_core::DisplayMode::Segments);
    mode.addItem(modeScatter, "Scatter", true, displayMode == ui_core::DisplayMode::Scatter);

    juce::PopupMenu menu;
    menu.addSubMenu("Grid Strength", grid);
    menu.addSubMenu("Display Mode", mode);
    menu.addSeparator();
    // The latencies are set while live; a frozen capture keeps the ones it was aligned with.
    menu.addItem(detectLatencyItem, "Detect Latency", ! isFrozen && ! latencyDetector.isRunning());

    // The popup uses the neutral dark combo box popup style, so it matches the editor's combos.
    popupLookAndFeel.setStyle(ui_core::ComboBoxRoles::NeutralDark().popup);
    menu.setLookAndFeel(&popupLookAndFeel);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&visualizer).withMousePosition(),
                       [safeThis = juce::Component::SafePointer<PluginProcessorEditor>(this)](int result) {
                           if (safeThis == nullptr)
                               return;
                           switch (result)
                           {
                               case gridFaint: safeThis->applyGridStrengthSelection(GridStrength::Faint); break;
                               case gridMedium: safeThis->applyGridStrengthSelection(GridStrength::Medium); break;
                               case gridStrong: safeThis->applyGridStrengthSelection(GridStrength::Strong); break;
                               case modeSegments:
                               case modeScatter:
                                   // Both display mode items share one case: anything other than
                                   // Scatter means Segments.
                                   safeThis->displayMode = result == modeScatter ? ui_core::DisplayMode::Scatter
                                                                                 : ui_core::DisplayMode::Segments;
                                   safeThis->visualizer.setDisplayMode(safeThis->displayMode);
                                   break;
                               case detectLatencyItem: safeThis->detectLatency(); break;
                               default: break;
                           }
                       });
}

// Sets the visualizer grid from kGridAlpha, indexed by the enum value. The store is written only
// when the strength changed, with the stored index capped at 2.
void PluginProcessorEditor::applyGridStrengthSelection(GridStrength strength)
{
    const auto previous = gridStrength;
    gridStrength = strength;
    static constexpr float kGridAlpha[] = { 1.0f, 3.0f, 6.0f };
    visualizer.setGridStrength(kGridAlpha[(int) strength]);
    if (strength != previous)
        Service::EditorPreferencesStore::storeGridStrength(audioProcessor.getName(), juce::jmin((int) strength, 2));
}

// Command+S is reported as handled in both states, but it saves only while frozen; while live it
// does nothing.
bool PluginProcessorEditor::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    // Matched on the key code: under X11 the text character of Ctrl+S is the control character 0x13.
    const auto keyCode = key.getKeyCode();
    if ((keyCode == 's' || keyCode == 'S') && key.getModifiers().isCommandDown())
    {
        if (isFrozen)
            saveTransferFunction();
        return true;
    }
    return false;
}
