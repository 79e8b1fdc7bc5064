/*
 * Builds the editor from its parts and connects them with callbacks. The strip's buttons drive the
 * capture cycle and the save flow, the test signal reports through hooks, and the status messages
 * of several parts all go to the tooltip panel. A 50 ms timer does the recurring work in a fixed
 * order. resized puts the plot above the strip, the status line inside the strip and the warning
 * over the plot's centre. refreshAllStyles rebuilds the styles from the design tokens at
 * construction and whenever the display settings ask for it.
 */
#include "editor/PluginProcessorEditor.h"

#include "design/DesignTokens.h"
#include "design/ThemeOverrides.h"
#include "editor/EditorTheme.h"
#include "presets/EditorPreferencesStore.h"
#include "processor/ParameterIds.h"
#include "processor/ParameterLayout.h"
#include "processor/PluginAudioProcessor.h"
#include "editor/DisplaySettingsStyle.h"
#include "widgets/WarningOverlayStyle.h"

namespace
{
constexpr int kWarningWidth = 400;
constexpr int kTimerIntervalMs = 50;
} // namespace

PluginProcessorEditor::PluginProcessorEditor(PluginAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor(processorToEdit),
      audioProcessor(processorToEdit),
      windowFit(*this, processorToEdit.getName()),
      strip(processorToEdit.parameters, processorToEdit.undoManager)
{
    mouseScreenPosition = [] { return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition(); };
    // The update check calls openInBrowser through a lambda at the moment it opens an address, so
    // replacing this hook later still takes effect.
    openInBrowser = [](const juce::URL& address) { address.launchInDefaultBrowser(); };

    // This comes before the styles are built, since refreshAllStyles reads the glow settings from
    // ThemeOverrides.
    loadThemeIntoOverrides();
    const auto preferences = Service::EditorPreferencesStore::load(processorToEdit.getName());

    // The styles come first: the strip's widths are measured in their fonts.
    refreshAllStyles();
    strip.addTo(*this);
    showPlayOrFreeze();

    addAndMakeVisible(visualizer);
    // Called by hand once, so the plot has its underlay colour from the start and not only after a
    // later look-and-feel change.
    lookAndFeelChanged();
    // paint fills every pixel, so the host's window (and JUCE's plug-in wrapper) need not paint underneath.
    setOpaque(true);

    createOverlaysAndTooltip();
    wireCallbacks();

    // The stored value is clamped into the enum's range, so a stored 5 becomes Strong and a stored
    // -1 becomes Faint.
    applyGridStrengthSelection((GridStrength) juce::jlimit(0, 2, preferences.gridStrength));

    // Assigned before open(), so a change of the allowed scales during opening still reaches the
    // display settings.
    windowFit.onAllowedScalesChanged = [this] { displaySettings.refreshAllowedScales(); };
    windowFit.open(preferences.uiScale, preferences.editorWidth, preferences.editorHeight);
    // JUCE's resize grip exists only once the editor is resizable. It gets the four-line look
    // here.
    if (resizableCorner != nullptr)
        resizableCorner->setLookAndFeel(&cornerLookAndFeel);

    addKeyListener(this);
    setWantsKeyboardFocus(true);
    startTimer(kTimerIntervalMs);
}

PluginProcessorEditor::~PluginProcessorEditor()
{
    windowFit.close();
    // cornerLookAndFeel is a member and dies before the base class's grip, so the grip must stop
    // pointing at it first.
    if (resizableCorner != nullptr)
        resizableCorner->setLookAndFeel(nullptr);
    setConstrainer(nullptr);
    // With the timer stopped, no tick can reach the parts while they are being destroyed.
    stopTimer();
    // An open menu goes with the editor, never after it (a later message could run after the host unloaded us); the
    // parts take their own dialogs and background jobs with them.
    logoMenu.reset();
    removeKeyListener(this);
    strip.getLogoButton().removeMouseListener(this);
}

void PluginProcessorEditor::createOverlaysAndTooltip()
{
    // The glow lies over the plot but lets clicks through to it.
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
    // Added hidden; updateWarningOverlay decides when it shows.
    addChildComponent(warningOverlay);
}

void PluginProcessorEditor::wireCallbacks()
{
    strip.getPlayButton().onClick = [this] {
        cycle.play();
        showPlayOrFreeze();
    };
    strip.getFreezeButton().onClick = [this] {
        cycle.freeze();
        showPlayOrFreeze();
    };
    strip.getSaveButton().onClick = [this] { save(); };
    strip.onLayoutChanged = [this] { resized(); };
    strip.onSmoothingEdited = [this] { cycle.smoothingEdited(); };
    saveFlow.onStatus = [this](const juce::String& message) { tooltipPanel.setStatusMessage(message); };
    // Lets the editor see the logo button's mouse events, so hovering over the logo can open the
    // menu. The destructor removes this listener.
    strip.getLogoButton().addMouseListener(this, false);

    visualizer.onMouseEvent = [this](const juce::MouseEvent& e, const juce::String& name) {
        // Only a right-button press opens the plot's menu; every other event is ignored here.
        if (name == "mouseDown" && e.mods.isRightButtonDown())
            showVisualizerContextMenu();
    };

    strip.attach();
}

void PluginProcessorEditor::showPlayOrFreeze()
{
    // Disabling comes after showFrozen, so a running capture always leaves the three buttons
    // disabled, whatever state showFrozen gave them.
    strip.showFrozen(cycle.isFrozen());
    // While the test signal records, the plot runs beneath its progress; freeze, play and save wait for the answer.
    if (testSignal.isCapturing())
        for (auto* button : { &strip.getPlayButton(), &strip.getFreezeButton(), &strip.getSaveButton() })
            button->setEnabled(false);
    resized();
}

TestSignalCapture::Hooks PluginProcessorEditor::testSignalHooks()
{
    TestSignalCapture::Hooks hooks;
    hooks.status = [this](const juce::String& message) { tooltipPanel.setStatusMessage(message); };
    hooks.capturing = [this](bool capturing) {
        // The plot runs beneath the progress; freeze, play and save wait until the answer.
        if (capturing && cycle.isFrozen())
            cycle.play();
        showPlayOrFreeze();
    };
    hooks.freeze = [this] {
        cycle.freezeForFittedCurve();
        showPlayOrFreeze();
    };
    hooks.cardsChanged = [this] { resized(); };
    return hooks;
}

void PluginProcessorEditor::save()
{
    // The same rule as the disabled buttons, applied to the shortcut. Without a preset manager,
    // nothing happens.
    if (testSignal.isCapturing())
        return;
    if (audioProcessor.presetManager != nullptr)
        saveFlow.save(*audioProcessor.presetManager);
}

void PluginProcessorEditor::timerCallback()
{
    strip.serveParameterChanges();
    closeLogoMenuIfMouseLeft();
    // A mode change makes the strip's time window follow the new mode before the cycle ticks in
    // this same pass.
    if (cycle.takeModeChange())
        strip.timeWindowFollowsMode();
    updateWarningOverlay();
    cycle.tick();
    testSignal.tick();
}

void PluginProcessorEditor::updateWarningOverlay()
{
    // Shown only when the sidechain is inactive, the plot is playing and the mode is not Time;
    // freezing or switching to Time hides it.
    const bool needed = ! audioProcessor.sidechainActive.load() && ! cycle.isFrozen()
                        && readIndexParameter(audioProcessor.parameters, ParameterIds::visualizationMode, 2)
                               != (int) VisualizationModeIndex::Time;
    // Returning early when nothing changed keeps the 50 ms tick from calling resized every time.
    // resized runs only on showing, because the warning's bounds are set only while it is visible.
    if (needed == warningOverlay.isVisible())
        return;
    warningOverlay.setVisible(needed);
    if (needed)
        resized();
}

bool PluginProcessorEditor::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    // Matched on the key code: under X11 the text character of Ctrl+S is the control character 0x13.
    const auto keyCode = key.getKeyCode();
    // Escape is consumed only during a capture; otherwise it stays free for other handlers.
    if (keyCode == juce::KeyPress::escapeKey && testSignal.isCapturing())
    {
        testSignal.cancel();
        return true;
    }
    if ((keyCode == 's' || keyCode == 'S') && key.getModifiers().isCommandDown())
    {
        // Ctrl+S returns true even while playing, so the shortcut is swallowed rather than passed
        // on, but it saves only when frozen.
        if (cycle.isFrozen())
            save();
        return true;
    }
    return false;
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
    // If the editor is shorter than the strip, the strip takes the full height and the plot gets
    // zero.
    const int stripHeight = juce::jmin(h, ControlStrip::kHeight);
    const int stripTop = h - stripHeight;

    visualizer.setBounds(0, 0, w, stripTop);
    // The logo is a square as wide as the strip is tall, capped at the editor's width.
    const int logoWidth = juce::jmin(w, ControlStrip::kHeight);
    strip.layout({ 0, stripTop, w, stripHeight }, logoWidth);

    const int row = juce::jmin(stripHeight, ControlStrip::kRowHeight);
    const int belowRow = stripHeight - row;
    // The status line starts 4 px right of the logo, under the first row. Its width leaves room
    // for the logo, a right-hand block up to kHeight wide and 8 px of margins; its height leaves 4
    // px at the bottom. Example: with w = 1000 and both widths equal to K, the width is 1000 - 2K
    // - 8. The jmax calls keep both values at zero or above in a tiny window.
    tooltipPanel.setBounds(logoWidth + 4, stripTop + row,
                           juce::jmax(0, w - logoWidth - juce::jmin(w - logoWidth, ControlStrip::kHeight) - 8),
                           juce::jmax(0, belowRow - juce::jmin(belowRow, 4)));

    glowOverlay.updateOverlayBounds();
    testSignal.layout(visualizer.getBounds());

    if (warningOverlay.isVisible())
    {
        const int height = warningOverlay.preferredHeight(kWarningWidth);
        // Centred over the plot area (half of stripTop), not over the whole window.
        warningOverlay.setBounds(w / 2 - kWarningWidth / 2, stripTop / 2 - height / 2, kWarningWidth, height);
    }

    if (logoMenu != nullptr)
    {
        const auto& logo = strip.getLogoButton();
        // The menu's bottom edge meets the logo's top edge.
        logoMenu->setTopLeftPosition(logo.getX(), logo.getY() - logoMenu->getHeight());
    }
    // The dialogs' frames follow the editor's size themselves.
    if (auto* panel = displaySettings.getPanel())
        panel->setBounds(getLocalBounds());
}

void PluginProcessorEditor::setScaleFactor(float newScale)
{
    windowFit.setHostScale(newScale);
}

void PluginProcessorEditor::parentHierarchyChanged()
{
    juce::AudioProcessorEditor::parentHierarchyChanged();
    windowFit.parentHierarchyChanged();
}

void PluginProcessorEditor::parentSizeChanged()
{
    juce::AudioProcessorEditor::parentSizeChanged();
    windowFit.parentSizeChanged();
}

void PluginProcessorEditor::refreshAllStyles()
{
    // Every style is read from the design tokens, which follow the theme: each is built again and set.
    strip.refreshStyles();
    const auto& theme = ThemeOverrides::instance();
    visualizer.setStyle(ui_core::WaveformVisualizerRoles::Editor(theme.glowEnabled, theme.glowIntensity));
    tooltipPanel.setStyle(ui_core::TooltipDisplayRoles::StatusLine());
    warningOverlay.setStyle(ui_core::WarningOverlayRoles::SidechainDisconnected());
    if (auto* panel = displaySettings.getPanel())
        panel->setStyle(ui_core::DisplaySettingsRoles::Dark());
    testSignal.refreshStyles();

    // Every child repaints so that the new styles show at once.
    for (auto* child : getChildren())
        child->repaint();
}

void PluginProcessorEditor::CornerResizerLookAndFeel::drawCornerResizer(juce::Graphics& g, int w, int h,
                                                                        bool isMouseOver, bool isMouseDragging)
{
    const auto& semantic = DesignTokens::Semantic::color();
    // One colour of the semantic table while hovered or dragged, another at rest.
    g.setColour(isMouseOver || isMouseDragging ? semantic[21] : semantic[18]);
    const auto fw = (float) w;
    const auto fh = (float) h;
    // Each line runs from (w*d, h+1) to (w+1, h*d). d = 0 spans the full diagonal from bottom-left
    // to top-right, and d = 0.9 is a short stroke near the bottom-right corner.
    for (float d : { 0.0f, 0.3f, 0.6f, 0.9f })
        g.drawLine(fw * d, fh + 1.0f, fw + 1.0f, fh * d, 1.0f);
}
