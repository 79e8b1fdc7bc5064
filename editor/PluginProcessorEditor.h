// The plug-in's window: the plot above a strip of controls, wired to the processor's parameters, history and curve.
// Everything here runs on the message thread; the audio thread never reaches it.
#pragma once

#include "editor/ArtistNameDialog.h"
#include "editor/LatencyDetector.h"
#include "editor/LivePlotFeed.h"
#include "editor/LogoMenu.h"
#include "editor/PresetSaveFlow.h"
#include "editor/SaveFileChooser.h"
#include "editor/UpdateCheckDialog.h"
#include "editor/UpdateCheckThread.h"
#include "visualisation/ControlPanels.h"
#include "visualisation/GlowSpillOverlay.h"
#include "visualisation/ScaleDisplay.h"
#include "visualisation/SmoothingDisplay.h"
#include "visualisation/WaveformVisualizer.h"
#include "widgets/ComboBoxPopupLookAndFeel.h"
#include "widgets/DisplaySettingsPanel.h"
#include "widgets/IconButton.h"
#include "widgets/InlineComboBox.h"
#include "widgets/InlineComboBoxAttachment.h"
#include "widgets/MultiLayerLogoButton.h"
#include "widgets/NumberBox.h"
#include "widgets/OverlayHost.h"
#include "widgets/ScaledEditorConstrainer.h"
#include "widgets/SliderAttachment.h"
#include "widgets/TooltipDisplayPanel.h"
#include "widgets/WarningOverlayPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class PluginAudioProcessor;

class PluginProcessorEditor : public juce::AudioProcessorEditor,
                              public ui_core::OverlayHost,
                              public juce::KeyListener,
                              private juce::ChangeListener,
                              private juce::Timer,
                              private juce::AudioProcessorValueTreeState::Listener
{
public:
    enum class GridStrength
    {
        Faint = 0,
        Medium = 1,
        Strong = 2
    };

    // The bottom-right resize grip: four diagonal lines that light up under the mouse.
    class CornerResizerLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        void drawCornerResizer(juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    };

    explicit PluginProcessorEditor(PluginAudioProcessor& processor);
    ~PluginProcessorEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void parentHierarchyChanged() override;
    void parentSizeChanged() override;
    bool keyPressed(const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;

    // Scaling and display fitting: the effective scale is the host's factor times the user's UI scale.
    void setScaleFactor(float newScale) override;
    juce::Rectangle<int> availableDisplayArea() const;
    juce::Point<int> measureWindowChrome() const;
    void requestDeferredDisplayFit();
    void fitLogicalSizeToDisplay();
    void keepStandaloneWindowOnScreen(juce::Rectangle<int> area);
    void rememberSizeGlobally();
    // Marks the UI scales the display can hold in the open display settings panel; nothing when none is open.
    void refreshAllowedScales();
    float getHostScaleFactor() const noexcept { return hostScaleFactor; }
    float getPreferredUiScale() const noexcept { return preferredUiScale; }
    float getAppliedUiScale() const noexcept { return appliedUiScale; }

    // Live / frozen cycle and saving.
    void updatePlayFreezeState();
    void showVisualizerContextMenu();
    void applyGridStrengthSelection(GridStrength strength);
    void saveTransferFunction();
    void proceedWithSave();
    // Replaces how the save dialog picks a file (tests answer without a dialog).
    void setSaveFileChooser(std::unique_ptr<SaveFileChooser> chooser);

    // The logo menu and what it leads to: the artist name, the display settings, the update check, the manual.
    void mouseEnter(const juce::MouseEvent& e) override;
    void showLogoMenu();
    void showArtistNameDialog(bool forSave);
    void dismissArtistNameDialog();
    void showDisplaySettings();
    void dismissDisplaySettings();
    void applyDisplaySettings(const ui_core::DisplaySettingsPanel::Values& values);
    // Builds every style again from the design tokens, which follow the theme, and repaints.
    void refreshAllStyles();
    void checkForUpdates();
    // The reply of a check, on the message thread; ignored when the dialog was closed meanwhile.
    void handleUpdateCheckResult(const UpdateReplyFetch::Result& reply, const juce::String& currentVersion);
    void showUpdateOverlay();
    void dismissUpdateOverlay();

    // Where the mouse is, in screen coordinates (the logo menu closes when it leaves); tests replace it.
    std::function<juce::Point<float>()> mouseScreenPosition;
    // Opens a web address; the default browser unless replaced (tests record the address instead).
    std::function<void(const juce::URL&)> openInBrowser;

    // Estimates the latency of the live signals and sets Latency X and Y in one undoable step (the plot's menu).
    void detectLatency();
    bool isDetectingLatency() const noexcept { return latencyDetector.isRunning(); }

    bool isPlotFrozen() const noexcept { return isFrozen; }
    bool isCaptureRequested() const noexcept { return captureRequested; }
    GridStrength getGridStrength() const noexcept { return gridStrength; }

    // The 50 ms tick, callable directly so that tests and benchmarks drive it without waiting.
    void timerCallback() override;

    // Children, for tests and the benchmarks.
    ui_core::WaveformVisualizer& getVisualizer() noexcept { return visualizer; }
    ui_panels::HorizontalStrip& getTopPanel() noexcept { return topPanel; }
    ui_core::MultiLayerLogoButton& getLogoButton() noexcept { return logoButton; }
    ui_core::IconButton& getPlayButton() noexcept { return playButton; }
    ui_core::IconButton& getFreezeButton() noexcept { return freezeButton; }
    ui_core::IconButton& getSaveButton() noexcept { return saveButton; }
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
    ui_core::GlowSpillOverlay& getGlowOverlay() noexcept { return glowOverlay; }
    ui_core::TooltipDisplayPanel& getTooltipPanel() noexcept { return tooltipPanel; }
    ui_core::WarningOverlayPanel& getWarningOverlay() noexcept { return warningOverlay; }
    ui_core::ScaledEditorConstrainer& getScaledConstrainer() noexcept { return constrainer; }
    LogoMenu* getLogoMenu() noexcept { return logoMenu.get(); }
    ArtistNameDialogOverlay* getArtistNameOverlay() noexcept { return artistNameOverlay.get(); }
    ui_core::DisplaySettingsPanel* getDisplaySettingsPanel() noexcept { return displaySettingsPanel.get(); }
    UpdateCheckOverlay* getUpdateOverlay() noexcept { return updateOverlay.get(); }
    ReplaceFileOverlay* getReplaceFileOverlay() noexcept { return saveFlow.getReplaceOverlay(); }
    bool isUpdateCheckRunning() const noexcept { return updateCheckThread != nullptr && updateCheckThread->isThreadRunning(); }

private:
    void createTopPanel();
    void createOverlaysAndTooltip();
    void wireCallbacks();
    void wireControlsPanel(ui_core::ValueDisplay& display, juce::Component& panel);
    void attachControls();
    void applyScaleTransform();
    bool hasNativeWindow() const;
    void runDeferredDisplayFit();
    void showTransferFunction();
    void closeLogoMenu();
    void closeLogoMenuIfMouseLeft();
    void storeDisplaySettings(const ui_core::DisplaySettingsPanel::Values& values);
    void applyDetectedLatency(const Service::LatencyEstimate& estimate);
    void serveParameterChanges();
    void updateLivePlot();
    void resmoothIfRested();
    void updateWarningOverlay();
    void timeWindowFollowsMode();
    void bracketDragGesture(ui_core::NumberBox& box, const juce::String& parameterId);
    int roundedChoice(const juce::String& parameterId, int fallback) const;

    void parameterChanged(const juce::String& parameterId, float newValue) override;
    void changeListenerCallback(juce::ChangeBroadcaster*) override {}

    PluginAudioProcessor& audioProcessor;

    CornerResizerLookAndFeel cornerLookAndFeel;
    ui_core::ScaledEditorConstrainer constrainer;
    ui_core::ComboBoxPopupLookAndFeel popupLookAndFeel;
    ui_core::WaveformVisualizer visualizer;
    ui_panels::HorizontalStrip topPanel;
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
    ui_core::GlowSpillOverlay glowOverlay;
    ui_core::TooltipDisplayPanel tooltipPanel { *this };
    ui_core::WarningOverlayPanel warningOverlay;

    float hostScaleFactor = 1.0f;
    float preferredUiScale = 1.0f;
    float appliedUiScale = 1.0f;
    juce::Point<int> windowChrome;
    juce::Point<int> lastRememberedSize;
    bool displayFitArmed = false;
    bool deferredFitPending = false;
    bool initialFitDone = false;

    // Read by parameterChanged, which hosts may call from the audio thread.
    std::atomic<bool> isFrozen { false };
    bool captureRequested = false;
    GridStrength gridStrength = GridStrength::Faint;
    ui_core::DisplayMode displayMode = ui_core::DisplayMode::Segments;
    std::atomic<bool> refitRequested { false };
    std::atomic<bool> modeChangePending { false };
    bool smoothingEditPending = false;
    juce::uint32 smoothingEditTimeMs = 0;

    LivePlotFeed livePlotFeed;
    std::vector<juce::Point<double>> curvePoints;
    PresetSaveFlow saveFlow { *this };
    LatencyDetector latencyDetector;
    int refitsShown = 0;

    std::unique_ptr<LogoMenu> logoMenu;
    std::unique_ptr<ArtistNameDialogOverlay> artistNameOverlay;
    std::unique_ptr<ui_core::DisplaySettingsPanel> displaySettingsPanel;
    ui_core::DisplaySettingsPanel::Values cachedDisplaySettings;
    float preferredUiScaleAtOpen = 1.0f;
    std::unique_ptr<UpdateCheckOverlay> updateOverlay;
    std::unique_ptr<UpdateCheckThread> updateCheckThread;

    JUCE_DECLARE_WEAK_REFERENCEABLE(PluginProcessorEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginProcessorEditor)
};
