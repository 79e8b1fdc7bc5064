/*
 * Builds, binds, styles and lays out the controls of the editor's bottom strip. They are members
 * here but are parented to a host component. Construction makes the two factory combos; the header
 * requires refreshStyles before addTo, since sizes come from style fonts, and attach follows.
 * layout, showFrozen and serveParameterChanges then run as the editor needs. Attachments owned
 * here connect parameters to controls, and the latency boxes also bracket their drags as undoable
 * gestures. The gain and smoothing read-outs open and close their pop-up panels through callbacks,
 * and layout places each open panel just above its read-out.
 */
#include "editor/ControlStrip.h"

#include "OndrelVersion.h"
#include "design/FontCatalog.h"
#include "processor/ParameterIds.h"
#include "processor/ParameterLayout.h"
#include "resources/IconArtwork.h"
#include "editor/strip/InlineComboBoxFactory.h"

namespace
{
constexpr int kIconButtonSize = 43;
constexpr int kRightMargin = 8;
constexpr int kScaleDisplayWidth = 122;
// Least space kept between the save button and the gain read-out when the strip is too narrow for
// its full width.
constexpr int kScaleDisplayMinimumGap = 4;
// Height of each pop-up panel; layout puts a panel this far above its read-out's top, over the
// plot.
constexpr int kControlsPanelHeight = 100;

// Width of a caption-over-value control: its upper-cased caption or its widest value, plus both paddings.
int captionValueWidth(const juce::Font& captionFont, const juce::String& caption, const juce::Font& valueFont,
                      const juce::String& widestValue, int padding)
{
    const float widest = juce::jmax(captionFont.getStringWidthFloat(caption.toUpperCase()),
                                    valueFont.getStringWidthFloat(widestValue));
    // For example, a caption measuring 30.2 px against a value of 41.6 px, with padding 6, gives
    // ceil(41.6) + 12 = 54.
    return (int) std::ceil(widest) + 2 * padding;
}
// The labels of a choice parameter, as the parameter layout gives them (none when there is no such choice).
juce::StringArray choicesOf(juce::AudioProcessorValueTreeState& state, const char* parameterId)
{
    // Empty when the id is missing or names a parameter that is not a choice, which leaves the box
    // with no options.
    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*>(state.getParameter(parameterId)))
        return choice->choices;
    return {};
}

// Option id n stands for choice n - 1, as for every combo attachment.
void addChoices(ui_core::InlineComboBox& box, const juce::StringArray& labels)
{
    int id = 1;
    for (const auto& label : labels)
        box.addOption(label, id++);
}
} // namespace

ControlStrip::ControlStrip(juce::AudioProcessorValueTreeState& state, juce::UndoManager& undo)
    : parameters(state), undoManager(undo), scaleDisplay(state), smoothingDisplay(state)
{
    using Factory = ui_core::InlineComboBoxFactory;
    // Made here rather than in addTo because addTo reads the widths the factory gives these two
    // before sizing them.
    captureLengthCombo = Factory::makeCaptureLengthCombo(choicesOf(state, ParameterIds::captureLength));
    timeWindowCombo = Factory::makeTimeWindowCombo(choicesOf(state, ParameterIds::timeWindow));
}

ControlStrip::~ControlStrip()
{
    // Attachments go before the controls and the parameter state they refer to.
    comboAttachments.clear();
    sliderAttachments.clear();
}

void ControlStrip::addTo(juce::Component& host)
{
    host.addAndMakeVisible(background);

    logoButton.setLayerSVGs(IconArtwork::logoLayers());
    // 68 equals the strip height kHeight; layout later resets the logo's bounds to the given
    // logoWidth anyway.
    logoButton.setSize(68, 68);
    logoButton.setTooltip("Korvath Instruments Ondrel Durud v" + juce::String(ondrel::kProductVersion));
    host.addAndMakeVisible(logoButton);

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
        // Each icon button keeps this square size; layout only moves them.
        setup.button.setSize(kIconButtonSize, kIconButtonSize);
        setup.button.setTooltip(setup.tooltip);
        host.addAndMakeVisible(setup.button);
    }

    // Starting width only; layout may narrow the read-out when the strip is tight.
    scaleDisplay.setSize(kScaleDisplayWidth, kRowHeight);
    scaleDisplay.setTooltip("Scale controls.");
    host.addAndMakeVisible(scaleDisplay);

    // Hidden until its read-out opens it, and kept on top so siblings added later cannot cover it
    // over the plot.
    scaleControlsPanel.setAlwaysOnTop(true);
    host.addChildComponent(scaleControlsPanel);

    for (auto* box : { &latencyXBox, &latencyYBox })
    {
        box->setRange(0.0, 512.0, 0.01);
        const auto& style = box->getStyle();
        // Fits the longest value the 0 to 512 range can show at two decimals, in the style's value
        // font.
        box->setSize(captionValueWidth(style.captionFont, latencyXBox.getCaption(), style.valueFont, "512.00",
                                       style.innerMarginX),
                     kRowHeight);
        host.addAndMakeVisible(*box);
    }
    latencyXBox.setTooltip("Sample delay amount - latency compensation for sidechain input.");
    latencyYBox.setTooltip("Sample delay amount - latency compensation for main input.");

    smoothingDisplay.setSize(72, kRowHeight);
    smoothingDisplay.setTooltip("Apply a smoothing window to tame noisy captures.");
    host.addAndMakeVisible(smoothingDisplay);

    smoothingControlsPanel.setSize(90, kControlsPanelHeight);
    auto& knob = smoothingControlsPanel.getSmoothingKnob();
    knob.setRange(1.0, 100.0, 1.0); // the "smoothing" parameter's range, which its attachment sets anyway
    knob.setTooltip("Smoothing - Transfer function smoothing window size.\nHigher values produce smoother curves.");
    smoothingControlsPanel.setAlwaysOnTop(true);
    host.addChildComponent(smoothingControlsPanel);

    addChoices(algorithmCombo, choicesOf(parameters, ParameterIds::captureAlgorithm));
    algorithmCombo.setTooltip("Algorithm used to estimate the transfer function from captured samples.");

    addChoices(modeCombo, choicesOf(parameters, ParameterIds::visualizationMode));
    modeCombo.setTooltip("tfunc: X vs Y transfer function plot. time: time-domain scope of both inputs.");

    // Algorithm and mode share one width, as do capture length and time window, because showFrozen
    // shows one member of each pair at a time in the same spot of the row.
    const int algorithmAndModeWidth = juce::jmax(ui_core::InlineComboBoxFactory::fittingWidth(modeCombo),
                                                 ui_core::InlineComboBoxFactory::fittingWidth(algorithmCombo));
    const int lengthAndWindowWidth = juce::jmax(captureLengthCombo->getWidth(), timeWindowCombo->getWidth());
    algorithmCombo.setSize(algorithmAndModeWidth, kRowHeight);
    modeCombo.setSize(algorithmAndModeWidth, kRowHeight);
    captureLengthCombo->setSize(lengthAndWindowWidth, kRowHeight);
    timeWindowCombo->setSize(lengthAndWindowWidth, kRowHeight);
    // Added hidden; showFrozen decides which pair shows.
    for (auto* combo : { &algorithmCombo, captureLengthCombo.get(), &modeCombo, timeWindowCombo.get() })
        host.addChildComponent(*combo);
}

void ControlStrip::attach()
{
    wireControlsPanel(scaleDisplay, scaleControlsPanel);
    wireControlsPanel(smoothingDisplay, smoothingControlsPanel);

    // A parameter missing from the state leaves its control unbound instead of failing.
    auto attachSlider = [this](const char* id, juce::Slider& slider) {
        if (parameters.getParameter(id) != nullptr)
            sliderAttachments.push_back(std::make_unique<ui_panels::SliderAttachment>(parameters, id, slider));
    };
    attachSlider(ParameterIds::scaleX, scaleControlsPanel.getScaleXKnob());
    attachSlider(ParameterIds::scaleY, scaleControlsPanel.getScaleYKnob());
    attachSlider(ParameterIds::latencyX, latencyXBox);
    attachSlider(ParameterIds::latencyY, latencyYBox);
    attachSlider(ParameterIds::smoothing, smoothingControlsPanel.getSmoothingKnob());
    // Sets the boxes' own drag callbacks, separate from the attachments made above.
    bracketDragGesture(latencyXBox, ParameterIds::latencyX);
    bracketDragGesture(latencyYBox, ParameterIds::latencyY);

    auto attachCombo = [this](const char* id, ui_core::InlineComboBox& box) {
        if (parameters.getParameter(id) != nullptr)
            comboAttachments.push_back(std::make_unique<ui_panels::InlineComboBoxAttachment>(parameters, id, box));
    };
    attachCombo(ParameterIds::captureAlgorithm, algorithmCombo);
    attachCombo(ParameterIds::captureLength, *captureLengthCombo);
    attachCombo(ParameterIds::visualizationMode, modeCombo);
    attachCombo(ParameterIds::timeWindow, *timeWindowCombo);

    // Reports every value change of the knob; what that change triggers is up to the owner.
    smoothingControlsPanel.getSmoothingKnob().onValueChange = [this] {
        if (onSmoothingEdited)
            onSmoothingEdited();
    };
}

void ControlStrip::wireControlsPanel(ui_core::ValueDisplay& display, juce::Component& panel)
{
    // The panel opens only while its read-out is enabled, but the host is asked to lay out again
    // either way.
    display.onShowControls = [this, &display, &panel] {
        if (display.isEnabled())
            panel.setVisible(true);
        layoutChanged();
    };
    display.onHideControls = [this, &panel] {
        panel.setVisible(false);
        layoutChanged();
    };
    // True only while the panel is shown and the mouse lies within its local bounds.
    display.isMouseOverControls = [&panel] {
        return panel.isVisible() && panel.getLocalBounds().contains(panel.getMouseXYRelative());
    };
    display.isControlsInteracting = [&panel] {
        // Only a held mouse button on a slider child counts; presses on any other child of the
        // panel do not.
        if (! panel.isVisible())
            return false;
        for (auto* child : panel.getChildren())
            if (dynamic_cast<juce::Slider*>(child) != nullptr && child->isMouseButtonDown())
                return true;
        return false;
    };
}

void ControlStrip::bracketDragGesture(ui_core::NumberBox& box, const juce::String& parameterId)
{
    // The number box drags by itself rather than through juce::Slider, so the host learns of the gesture here, and
    // one drag is one undo step.
    auto* parameter = parameters.getParameter(parameterId);
    // Without the parameter, the box's drag callbacks stay as they were.
    if (parameter == nullptr)
        return;
    // Each drag opens a new undo transaction before the gesture begins, so every value set during
    // the drag falls into that one step.
    box.onDragStart = [this, parameter] {
        undoManager.beginNewTransaction();
        parameter->beginChangeGesture();
    };
    box.onDragEnd = [parameter] { parameter->endChangeGesture(); };
}

void ControlStrip::layoutChanged()
{
    if (onLayoutChanged)
        onLayoutChanged();
}

void ControlStrip::refreshStyles()
{
    background.setStyle(ui_core::HorizontalStripRoles::TopPanel());
    logoButton.setStyle(ui_core::MultiLayerLogoButtonRoles::KorvathPortrait(64, 2));
    playButton.setStyle(ui_core::IconRoles::AccentAttentionPanelFill());
    freezeButton.setStyle(ui_core::IconRoles::AccentAttentionPanelFill());
    saveButton.setStyle(ui_core::IconRoles::NeutralCompactPanelFill());

    auto scaleStyle = ui_core::ScaleDisplayRoles::NeutralDark();
    scaleStyle.valueFont = ui_core::FontCatalog::mono(ui_core::FontWeight::Regular, 15.0f);
    scaleDisplay.setStyle(scaleStyle);
    scaleControlsPanel.setStyle(ui_core::ScaleControlsPanelRoles::Popup());
    for (auto* box : { &latencyXBox, &latencyYBox })
        box->setStyle(ui_core::NumberBoxRoles::LatencyCompensation());
    smoothingDisplay.setStyle(ui_core::SmoothingDisplayRoles::NeutralDark());
    smoothingControlsPanel.setStyle(ui_core::ScaleControlsPanelRoles::Popup());
    smoothingControlsPanel.getSmoothingKnob().getTextEntry().setStyle(ui_core::SliderTextEntryRoles::Standard());
    for (auto* combo : { &algorithmCombo, captureLengthCombo.get(), &modeCombo, timeWindowCombo.get() })
        if (combo != nullptr)
            combo->setStyle(ui_core::InlineComboBoxRoles::Minimal());
}

void ControlStrip::layout(juce::Rectangle<int> area, int logoWidth)
{
    const int stripTop = area.getY();
    const int strip = area.getHeight();
    const int w = area.getRight();
    background.setBounds(area);
    logoButton.setBounds(area.getX(), stripTop, logoWidth, strip);

    // Controls sit in a row at most kRowHeight tall at the strip's top; with kHeight 68 and
    // kRowHeight 50, 18 px stay free below it.
    const int row = juce::jmin(strip, kRowHeight);
    // Centres the icon buttons on that row: (50 - 43) / 2 = 3 px below the strip top. A strip
    // shorter than 43 px makes the offset negative.
    const int buttonY = stripTop + (row - kIconButtonSize) / 2;
    // The fixed offsets space the 43 px buttons 47 px apart, leaving 4 px between neighbours.
    playButton.setTopLeftPosition(logoWidth + 24, buttonY);
    freezeButton.setTopLeftPosition(logoWidth + 71, buttonY);
    saveButton.setTopLeftPosition(logoWidth + 118, buttonY);

    // From here controls are packed right to left with no gaps, and x moves left by each control's
    // width.
    int x = w - kRightMargin;
    auto placeLeft = [&x, stripTop](juce::Component& c) {
        x -= c.getWidth();
        c.setBounds(x, stripTop, c.getWidth(), kRowHeight);
    };
    placeLeft(smoothingDisplay);
    // Only visible combos take room, so after showFrozen the two shown combos sit between the
    // smoothing read-out and the latency boxes.
    for (auto* combo : { captureLengthCombo.get(), timeWindowCombo.get(), &modeCombo, &algorithmCombo })
        if (combo->isVisible())
            placeLeft(*combo);
    placeLeft(latencyYBox);
    placeLeft(latencyXBox);
    // At the narrowest sizes the gain read-out leaves the buttons their room (its two short values still fit).
    const int scaleLeft = juce::jmax(x - kScaleDisplayWidth, saveButton.getRight() + kScaleDisplayMinimumGap);
    scaleDisplay.setBounds(scaleLeft, stripTop, x - scaleLeft, kRowHeight);

    auto placeAbove = [](juce::Component& panel, const juce::Component& display) {
        // Only an open panel is placed. It takes its read-out's width, and its bottom meets the
        // read-out's top edge.
        if (panel.isVisible())
            panel.setBounds(display.getX(), display.getY() - kControlsPanelHeight, display.getWidth(),
                            kControlsPanelHeight);
    };
    placeAbove(scaleControlsPanel, scaleDisplay);
    placeAbove(smoothingControlsPanel, smoothingDisplay);
}

void ControlStrip::showFrozen(bool frozen)
{
    // Play and save work only while frozen, freeze only while live.
    playButton.setEnabled(frozen);
    freezeButton.setEnabled(! frozen);
    saveButton.setEnabled(frozen);

    smoothingDisplay.setEnabled(frozen);
    // An open panel closes when its read-out becomes disabled, since a disabled read-out would not
    // open it again.
    if (! frozen)
        smoothingControlsPanel.setVisible(false);
    scaleDisplay.setEnabled(! frozen);
    if (frozen)
        scaleControlsPanel.setVisible(false);
    latencyXBox.setEnabled(! frozen);
    latencyYBox.setEnabled(! frozen);

    // layout reserves room only for visible combos, so it must run again after this for the row to
    // close up.
    algorithmCombo.setVisible(frozen);
    captureLengthCombo->setVisible(frozen);
    modeCombo.setVisible(! frozen);
    timeWindowCombo->setVisible(! frozen);
    // Checked again because the time-window combo may just have become visible.
    timeWindowFollowsMode();
}

void ControlStrip::timeWindowFollowsMode()
{
    // Enabled only when the mode parameter's index equals the Time entry; every other mode greys
    // it out.
    timeWindowCombo->setEnabled(readIndexParameter(parameters, ParameterIds::visualizationMode, 2)
                                == (int) VisualizationModeIndex::Time);
}

void ControlStrip::serveParameterChanges()
{
    // Applies on the message thread what the attachments recorded, sliders first, then combos,
    // then the two read-outs' repaints.
    for (auto& attachment : sliderAttachments)
        attachment->servePendingChange();
    for (auto& attachment : comboAttachments)
        attachment->servePendingChange();
    scaleDisplay.servePendingRepaint();
    smoothingDisplay.servePendingRepaint();
}
