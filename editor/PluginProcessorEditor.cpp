#include "editor/PluginProcessorEditor.h"

#include "OndrelVersion.h"
#include "design/DesignTokens.h"
#include "design/FontCatalog.h"
#include "editor/EditorTheme.h"
#include "estimation/TransferFunctionCaptureService.h"
#include "presets/EditorPreferencesStore.h"
#include "processor/ParameterIds.h"
#include "processor/PluginAudioProcessor.h"
#include "resources/IconArtwork.h"
#include "widgets/DisplayScale.h"
#include "widgets/InlineComboBoxFactory.h"
#include "widgets/WarningOverlayStyle.h"

namespace
{
constexpr int kStripHeight = 68;
constexpr int kRowHeight = 50;
constexpr int kIconButtonSize = 43;
constexpr int kRightMargin = 8;
constexpr int kScaleDisplayWidth = 122;
constexpr int kScaleDisplayMinimumGap = 4;
constexpr int kWarningWidth = 400;
constexpr int kControlsPanelHeight = 100;
constexpr int kTimerIntervalMs = 50;
constexpr int kUpdateCheckStopMs = 500;

// Width of a caption-over-value control: its upper-cased caption or its widest value, plus both paddings.
int captionValueWidth(const juce::Font& captionFont, const juce::String& caption, const juce::Font& valueFont,
                      const juce::String& widestValue, int padding)
{
    const float widest = juce::jmax(captionFont.getStringWidthFloat(caption.toUpperCase()),
                                    valueFont.getStringWidthFloat(widestValue));
    return (int) std::ceil(widest) + 2 * padding;
}
} // namespace

PluginProcessorEditor::PluginProcessorEditor(PluginAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor(processorToEdit),
      audioProcessor(processorToEdit),
      scaleDisplay(processorToEdit.parameters),
      smoothingDisplay(processorToEdit.parameters)
{
    constrainer.editor = this;
    constrainer.effectiveScale = 1.0f;
    mouseScreenPosition = [] { return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition(); };
    openInBrowser = [](const juce::URL& address) { address.launchInDefaultBrowser(); };

    loadThemeIntoOverrides();

    const auto preferences = Service::EditorPreferencesStore::load(processorToEdit.getName());
    preferredUiScale = appliedUiScale = ui_core::display_scale::snapToStep(preferences.uiScale);

    createTopPanel();

    addAndMakeVisible(visualizer);
    lookAndFeelChanged();
    // paint fills every pixel, so the host's window (and JUCE's plug-in wrapper) need not paint underneath.
    setOpaque(true);

    createOverlaysAndTooltip();
    wireCallbacks();

    applyGridStrengthSelection((GridStrength) juce::jlimit(0, 2, preferences.gridStrength));

    setResizable(true, true);
    constrainer.setSizeLimits(ui_core::display_scale::kMinWidth, ui_core::display_scale::kMinHeight,
                              ui_core::display_scale::kMaxWidth, ui_core::display_scale::kMaxHeight);
    constrainer.setFixedAspectRatio(0.0);
    constrainer.onResizeEnd = [this] { requestDeferredDisplayFit(); };
    setConstrainer(&constrainer);
    if (resizableCorner != nullptr)
        resizableCorner->setLookAndFeel(&cornerLookAndFeel);

    applyScaleTransform();

    const auto size = ui_core::display_scale::clampStoredSize(preferences.editorWidth, preferences.editorHeight);
    setSize(size.x, size.y);
    lastRememberedSize = size;

    addKeyListener(this);
    setWantsKeyboardFocus(true);
    startTimer(kTimerIntervalMs);
}

PluginProcessorEditor::~PluginProcessorEditor()
{
    if (initialFitDone)
        rememberSizeGlobally();
    if (resizableCorner != nullptr)
        resizableCorner->setLookAndFeel(nullptr);
    setConstrainer(nullptr);
    stopTimer();
    // A pending update check is stopped at once (its transfer is cancelled, so this takes milliseconds).
    if (updateCheckThread != nullptr)
        updateCheckThread->stopAndWait(kUpdateCheckStopMs);
    // Open overlays go with the editor, never after it (a later message could run after the host unloaded us).
    logoMenu.reset();
    displaySettingsPanel.reset();
    updateOverlay.reset();
    artistNameOverlay.reset();
    audioProcessor.onTransferFunctionChanged = nullptr;
    for (const auto* id : { ParameterIds::captureAlgorithm, ParameterIds::captureLength, ParameterIds::visualizationMode })
        audioProcessor.parameters.removeParameterListener(id, this);
    removeKeyListener(this);
    logoButton.removeMouseListener(this);
    // Attachments go before the controls and the parameter state they refer to.
    comboAttachments.clear();
    sliderAttachments.clear();
}

void PluginProcessorEditor::createTopPanel()
{
    captureLengthCombo = ui_core::InlineComboBoxFactory::makeCaptureLengthCombo();
    timeWindowCombo = ui_core::InlineComboBoxFactory::makeTimeWindowCombo();
    // The styles come first: the controls' widths below are measured in their fonts.
    refreshAllStyles();

    addAndMakeVisible(topPanel);

    logoButton.setLayerSVGs(IconArtwork::logoLayers());
    logoButton.setSize(68, 68);
    logoButton.setTooltip("Korvath Instruments Ondrel Durud v" + juce::String(ondrel::kProductVersion));
    addAndMakeVisible(logoButton);

    struct IconSetup
    {
        ui_core::IconButton& button;
        const char* svg;
        const char* tooltip;
    };
    for (auto& setup : { IconSetup { playButton, IconArtwork::play, "Continuously plot the distortion visualization." },
                         IconSetup { freezeButton, IconArtwork::freeze, "Capture snapshot of the distortion." },
                         IconSetup { saveButton, IconArtwork::save,
                                     "Save the snapshot and reuse the cloned distortion in other effects." } })
    {
        setup.button.setSVG(setup.svg);
        setup.button.setSize(kIconButtonSize, kIconButtonSize);
        setup.button.setTooltip(setup.tooltip);
        addAndMakeVisible(setup.button);
    }

    scaleDisplay.setSize(kScaleDisplayWidth, kRowHeight);
    scaleDisplay.setTooltip("Scale controls.");
    addAndMakeVisible(scaleDisplay);

    scaleControlsPanel.setAlwaysOnTop(true);
    addChildComponent(scaleControlsPanel);

    for (auto* box : { &latencyXBox, &latencyYBox })
    {
        box->setRange(0.0, 512.0, 0.01);
        const auto& style = box->getStyle();
        box->setSize(captionValueWidth(style.captionFont, latencyXBox.getCaption(), style.valueFont, "512.00",
                                       style.innerMarginX),
                     kRowHeight);
        addAndMakeVisible(*box);
    }
    latencyXBox.setTooltip("Sample delay amount - latency compensation for sidechain input.");
    latencyYBox.setTooltip("Sample delay amount - latency compensation for main input.");

    smoothingDisplay.setSize(72, kRowHeight);
    smoothingDisplay.setTooltip("Apply a smoothing window to tame noisy captures.");
    addAndMakeVisible(smoothingDisplay);

    smoothingControlsPanel.setSize(90, kControlsPanelHeight);
    auto& knob = smoothingControlsPanel.getSmoothingKnob();
    knob.setRange(1.0, 100.0, 1.0); // the "smoothing" parameter's range, which its attachment sets anyway
    knob.setTooltip("Smoothing - Transfer function smoothing window size.\nHigher values produce smoother curves.");
    smoothingControlsPanel.setAlwaysOnTop(true);
    addChildComponent(smoothingControlsPanel);

    int algorithmId = 1; // option id n stands for choice n - 1, as for every combo attachment
    for (const auto& algorithm : Service::TransferFunctionCaptureService::kAlgorithms)
        algorithmCombo.addOption(algorithm.name, algorithmId++);
    algorithmCombo.setTooltip("Algorithm used to estimate the transfer function from captured samples.");

    modeCombo.addOption("tfunc", 1);
    modeCombo.addOption("time", 2);
    modeCombo.setTooltip("tfunc: X vs Y transfer function plot. time: time-domain scope of both inputs.");

    auto comboWidth = [](const ui_core::InlineComboBox& box, const juce::String& widestValue) {
        const auto& style = box.getStyle();
        return captionValueWidth(style.captionFont, box.getCaption(), style.valueFont, widestValue, style.innerMarginX);
    };
    int algorithmAndModeWidth = comboWidth(modeCombo, "tfunc");
    for (const auto& algorithm : Service::TransferFunctionCaptureService::kAlgorithms)
        algorithmAndModeWidth = juce::jmax(algorithmAndModeWidth, comboWidth(algorithmCombo, algorithm.name));
    const int lengthAndWindowWidth = juce::jmax(captureLengthCombo->getWidth(), timeWindowCombo->getWidth());
    algorithmCombo.setSize(algorithmAndModeWidth, kRowHeight);
    modeCombo.setSize(algorithmAndModeWidth, kRowHeight);
    captureLengthCombo->setSize(lengthAndWindowWidth, kRowHeight);
    timeWindowCombo->setSize(lengthAndWindowWidth, kRowHeight);
    for (auto* combo : { &algorithmCombo, captureLengthCombo.get(), &modeCombo, timeWindowCombo.get() })
        addChildComponent(*combo);

    updatePlayFreezeState();
}

void PluginProcessorEditor::createOverlaysAndTooltip()
{
    glowOverlay.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(glowOverlay);
    glowOverlay.setVisualizer(&visualizer);

    addAndMakeVisible(tooltipPanel);

    warningOverlay.setTitle("Sidechain Disconnected");
    warningOverlay.setBody("Ondrel Durud (OPX) extracts nonlinear transfer functions by probing before/after the device "
                           "under test (DUT). Sidechain must be connected to use the durud.");
    warningOverlay.setFooter("- Place OPX immediately after the DUT to read the output.\n- Route OPX sidechain to read "
                             "the DUT input.\n- Pass audio (e.g. a 0dB sine wave) through the device to begin probing.");
    warningOverlay.setDiagramLabels({ "Test Signal", "Device\nUnder Test", "Ondrel\nDurud" }, "Sidechain");
    warningOverlay.setAlwaysOnTop(true);
    addChildComponent(warningOverlay);
}

void PluginProcessorEditor::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

void PluginProcessorEditor::lookAndFeelChanged()
{
    // The plot paints its own rounded edge over the editor's background, so JUCE can skip filling the background
    // under the plot on each of its frames: at HiDPI sizes that fill cost as much as a tenth of the plot's frame.
    visualizer.setUnderlayColour(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

void PluginProcessorEditor::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int strip = juce::jmin(h, kStripHeight);
    const int stripTop = h - strip;

    topPanel.setBounds(0, stripTop, w, strip);
    visualizer.setBounds(0, 0, w, stripTop);

    const int logoWidth = juce::jmin(w, kStripHeight);
    logoButton.setBounds(0, stripTop, logoWidth, strip);

    const int row = juce::jmin(strip, kRowHeight);
    const int belowRow = strip - row;
    tooltipPanel.setBounds(logoWidth + 4, stripTop + row,
                           juce::jmax(0, w - logoWidth - juce::jmin(w - logoWidth, kStripHeight) - 8),
                           juce::jmax(0, belowRow - juce::jmin(belowRow, 4)));

    const int buttonY = stripTop + (row - kIconButtonSize) / 2;
    playButton.setTopLeftPosition(logoWidth + 24, buttonY);
    freezeButton.setTopLeftPosition(logoWidth + 71, buttonY);
    saveButton.setTopLeftPosition(logoWidth + 118, buttonY);

    int x = w - kRightMargin;
    auto placeLeft = [&x, stripTop](juce::Component& c) {
        x -= c.getWidth();
        c.setBounds(x, stripTop, c.getWidth(), kRowHeight);
    };
    placeLeft(smoothingDisplay);
    for (auto* combo : { captureLengthCombo.get(), timeWindowCombo.get(), &modeCombo, &algorithmCombo })
        if (combo->isVisible())
            placeLeft(*combo);
    placeLeft(latencyYBox);
    placeLeft(latencyXBox);
    // At the narrowest sizes the gain read-out leaves the buttons their room (its two short values still fit).
    const int scaleLeft = juce::jmax(x - kScaleDisplayWidth, saveButton.getRight() + kScaleDisplayMinimumGap);
    scaleDisplay.setBounds(scaleLeft, stripTop, x - scaleLeft, kRowHeight);

    glowOverlay.updateOverlayBounds();

    if (warningOverlay.isVisible())
    {
        const int height = warningOverlay.preferredHeight(kWarningWidth);
        warningOverlay.setBounds(w / 2 - kWarningWidth / 2, stripTop / 2 - height / 2, kWarningWidth, height);
    }

    auto placeAbove = [](juce::Component& panel, const juce::Component& display) {
        if (panel.isVisible())
            panel.setBounds(display.getX(), display.getY() - kControlsPanelHeight, display.getWidth(),
                            kControlsPanelHeight);
    };
    placeAbove(scaleControlsPanel, scaleDisplay);
    placeAbove(smoothingControlsPanel, smoothingDisplay);

    if (logoMenu != nullptr)
        logoMenu->setTopLeftPosition(logoButton.getX(), logoButton.getY() - logoMenu->getHeight());
    for (juce::Component* overlay : { (juce::Component*) displaySettingsPanel.get(), (juce::Component*) updateOverlay.get(),
                                      (juce::Component*) artistNameOverlay.get(),
                                      (juce::Component*) saveFlow.getReplaceOverlay() })
        if (overlay != nullptr)
            overlay->setBounds(getLocalBounds());
}

void PluginProcessorEditor::CornerResizerLookAndFeel::drawCornerResizer(juce::Graphics& g, int w, int h,
                                                                        bool isMouseOver, bool isMouseDragging)
{
    const auto& semantic = DesignTokens::Semantic::color();
    g.setColour(isMouseOver || isMouseDragging ? semantic[21] : semantic[18]);
    const auto fw = (float) w;
    const auto fh = (float) h;
    for (float d : { 0.0f, 0.3f, 0.6f, 0.9f })
        g.drawLine(fw * d, fh + 1.0f, fw + 1.0f, fh * d, 1.0f);
}
