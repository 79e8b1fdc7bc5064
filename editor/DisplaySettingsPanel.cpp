/*
 * Shows the display settings card and keeps one Values record as its only state. Three static
 * tables, rows(), sliderFields() and toggleFields(), tie each widget to its label, row kind, range
 * and Values field through pointers to members, so construction, syncing, layout, painting and
 * change handling loop over the tables instead of naming each widget. Widget callbacks write into
 * values and then call onChange. syncWidgetsToValues pushes values back to the widgets without
 * notification, so setValues and Reset cause no echo. The sliders are invisible: paint draws their
 * tracks and thumbs from the slider bounds, and the look and feel keeps mouse mapping on the
 * painted span.
 */
#include "editor/DisplaySettingsPanel.h"

#include <cmath>

namespace ui_core
{
namespace
{
// Row geometry: a label column, then the control area; hue rows end in a swatch, amount rows in their value.
constexpr int kLabelWidth = 100;
constexpr int kColumnGap = 4;
// Amount rows keep this many pixels at the right for the value text.
constexpr int kValueWidth = 30;
constexpr int kSectionHeaderSpacing = 2;

// Painted sliders: the track runs 4 in from each end of the slider, so a thumb at either end stays inside it.
constexpr int kTrackInset = 4;
// The hue track is painted as this many flat colour blocks, each covering an equal share of the
// hue circle.
constexpr int kHueSegments = 36;
constexpr float kHueTrackHeight = 6.0f;
constexpr float kAmountTrackHeight = 4.0f;
constexpr float kThumbDiameter = 10.0f;
constexpr float kThumbOutline = 1.0f;
constexpr float kHueTrackSaturation = 0.7f, kHueTrackBrightness = 0.85f;
constexpr float kSwatchSaturation = 0.6f, kSwatchBrightness = 0.9f;
constexpr float kSwatchInset = 1.0f;
constexpr float kToggleBoxInset = 2.0f;
constexpr float kToggleFillInset = 3.0f;

// A step counts as the current scale when it is this close to it.
constexpr float kScaleMatchTolerance = 0.001f;

// An item's index is its Values::contrastMode; combo ids are index + 1, because JUCE keeps id 0 to
// mean no selection.
const char* const kContrastItems[] = { "Follow system", "Standard", "Medium", "High" };
} // namespace

int DisplaySettingsPanel::TrackSpanLookAndFeel::getSliderThumbRadius(juce::Slider&)
{
    // JUCE's linear slider maps its value range to the span inset by the thumb radius at each end.
    // Returning kTrackInset makes a press land on the same span that trackSpan paints, from 4 px
    // after the slider's left edge to 4 px before its right edge.
    return kTrackInset;
}

const std::array<DisplaySettingsPanel::Row, DisplaySettingsPanel::kRowCount>& DisplaySettingsPanel::rows()
{
    using P = DisplaySettingsPanel;
    // Rows are listed top to bottom as they are laid out and painted. Each entry sets only the
    // member its kind uses (slider for Hue and Amount, toggle for Toggle), and resized and
    // paintRow dereference that member without a null check.
    static const std::array<Row, kRowCount> kRows { {
        { "Primary Hue", RowKind::Hue, &P::primaryHueSlider, nullptr },
        { "Secondary Hue", RowKind::Hue, &P::secondaryHueSlider, nullptr },
        { "Primary Sat", RowKind::Amount, &P::primarySaturationSlider, nullptr },
        { "Secondary Sat", RowKind::Amount, &P::secondarySaturationSlider, nullptr },
        { "Glow", RowKind::Toggle, nullptr, &P::glowToggle },
        { "Glow Amount", RowKind::Amount, &P::glowAmountSlider, nullptr },
        { "Input Level", RowKind::Toggle, nullptr, &P::inputLevelToggle },
    } };
    return kRows;
}

const std::array<DisplaySettingsPanel::SliderField, 5>& DisplaySettingsPanel::sliderFields()
{
    using P = DisplaySettingsPanel;
    // The third column is the slider maximum; setupSlider always starts the range at 0, so hues
    // run 0 to 1 (the fromHSV hue range) and the saturation scales run 0 to 2. The last column
    // becomes the component name.
    static const std::array<SliderField, 5> kFields { {
        { &P::primaryHueSlider, &Values::primaryHue, 1.0, "primaryHueSlider" },
        { &P::secondaryHueSlider, &Values::secondaryHue, 1.0, "secondaryHueSlider" },
        { &P::primarySaturationSlider, &Values::primarySaturationScale, 2.0, "primarySaturationSlider" },
        { &P::secondarySaturationSlider, &Values::secondarySaturationScale, 2.0, "secondarySaturationSlider" },
        { &P::glowAmountSlider, &Values::glowIntensity, 1.0, "glowAmountSlider" },
    } };
    return kFields;
}

const std::array<DisplaySettingsPanel::ToggleField, 2>& DisplaySettingsPanel::toggleFields()
{
    using P = DisplaySettingsPanel;
    static const std::array<ToggleField, 2> kFields { {
        { &P::glowToggle, &Values::glowEnabled, "glowToggle" },
        { &P::inputLevelToggle, &Values::inputLevelOverlayEnabled, "inputLevelToggle" },
    } };
    return kFields;
}

DisplaySettingsPanel::DisplaySettingsPanel()
{
    // Every scale step starts enabled until the owner calls setAllowedScales.
    allowedScales.fill(true);

    for (const auto& field : sliderFields())
    {
        auto& slider = this->*field.slider;
        slider.setName(field.name);
        // Sliders start at the default Values, since values has not been set yet.
        setupSlider(slider, 0.0, field.maximum, values.*field.value);
    }

    for (const auto& field : toggleFields())
    {
        auto& toggle = this->*field.toggle;
        toggle.setName(field.name);
        // The toggle draws no text and no tick of its own; paintToggle draws its box in paint.
        toggle.setButtonText({});
        toggle.setColour(juce::ToggleButton::tickColourId, juce::Colours::transparentBlack);
        toggle.setColour(juce::ToggleButton::tickDisabledColourId, juce::Colours::transparentBlack);
        toggle.setToggleState(values.*field.value, juce::dontSendNotification);
        // Capturing the member by reference holds for the panel's lifetime, because toggles are
        // members and not copied.
        toggle.onClick = [this, &toggle] { toggleClicked(toggle); };
        addAndMakeVisible(toggle);
    }

    scaleCombo.setName("scaleCombo");
    scaleCombo.setTooltip("Scale the whole interface, text included, for readability on dense displays");
    scaleCombo.onChange = [this] { scaleChosen(); };
    // Rebuilding leaves no item selected; syncWidgetsToValues at the end of the constructor
    // selects the current scale.
    rebuildScaleItems();
    addAndMakeVisible(scaleCombo);

    contrastCombo.setName("contrastCombo");
    contrastCombo.setTooltip("Brighten text and darken backgrounds for readability; Follow system tracks the OS "
                             "increase-contrast setting");
    for (int i = 0; i < (int) std::size(kContrastItems); ++i)
        contrastCombo.addItem(kContrastItems[i], i + 1);
    contrastCombo.onChange = [this] { contrastChosen(); };
    addAndMakeVisible(contrastCombo);

    resetButton.setText("Reset");
    cancelButton.setText("Cancel");
    okButton.setText("OK");
    resetButton.onClick = [this] { resetToDefaults(); };
    cancelButton.onClick = [this] {
        if (onCancel)
            onCancel();
    };
    okButton.onClick = [this] {
        if (onOK)
            onOK(values);
    };
    // setStyle returns early when the style is unchanged, so the default style has to be handed to
    // the buttons and combos here, or they would never receive it.
    for (auto* button : { &resetButton, &cancelButton, &okButton })
    {
        button->setStyle(style.buttonStyle);
        addAndMakeVisible(button);
    }
    scaleCombo.setStyle(style.comboStyle);
    contrastCombo.setStyle(style.comboStyle);

    // Puts the default values into every widget, including the two combo selections that nothing
    // has set so far.
    syncWidgetsToValues();
}

DisplaySettingsPanel::~DisplaySettingsPanel()
{
    // Detaches each slider from sliderLookAndFeel before any member is destroyed, so no slider
    // still refers to it while it is torn down.
    for (const auto& field : sliderFields())
        (this->*field.slider).setLookAndFeel(nullptr);
}

void DisplaySettingsPanel::setupSlider(juce::Slider& slider, double minimum, double maximum, double initialValue)
{
    slider.setSliderStyle(juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    slider.setLookAndFeel(&sliderLookAndFeel);
    // The 0.001 interval snaps values to thousandths, which is the step the slider reports.
    slider.setRange(minimum, maximum, 0.001);
    slider.setValue(initialValue, juce::dontSendNotification);
    // Transparent colours make JUCE draw nothing visible for the slider, which leaves only the
    // panel's painted track and thumb.
    slider.setColour(juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
    slider.setColour(juce::Slider::thumbColourId, juce::Colours::transparentBlack);
    slider.setColour(juce::Slider::trackColourId, juce::Colours::transparentBlack);
    slider.onValueChange = [this, &slider] { sliderMoved(slider); };
    addAndMakeVisible(slider);
}

void DisplaySettingsPanel::setStyle(const DisplaySettingsStyle& newStyle)
{
    if (newStyle == style)
        return;
    style = newStyle;
    scaleCombo.setStyle(style.comboStyle);
    contrastCombo.setStyle(style.comboStyle);
    for (auto* button : { &resetButton, &cancelButton, &okButton })
        button->setStyle(style.buttonStyle);
    // The layout reads sizes from the style, so a new style needs a fresh layout as well as a
    // repaint.
    resized();
    repaint();
}

void DisplaySettingsPanel::setValues(const Values& newValues)
{
    values = newValues;
    syncWidgetsToValues();
}

void DisplaySettingsPanel::setAllowedScales(const AllowedScales& allowed)
{
    allowedScales = allowed;
    // Rebuilding clears the selection, so selectScaleItem must follow it to show the current scale
    // again.
    rebuildScaleItems();
    selectScaleItem();
}

void DisplaySettingsPanel::syncWidgetsToValues()
{
    for (const auto& field : sliderFields())
        (this->*field.slider).setValue(values.*field.value, juce::dontSendNotification);
    for (const auto& field : toggleFields())
        (this->*field.toggle).setToggleState(values.*field.value, juce::dontSendNotification);
    selectScaleItem();
    // Out-of-range modes are clamped to the last item: mode 7 gives min(7, 3) + 1 = id 4, which is
    // "High".
    contrastCombo.setSelectedId(juce::jmin((int) values.contrastMode, (int) std::size(kContrastItems) - 1) + 1,
                                juce::dontSendNotification);
    updateGlowAmountEnablement();
    repaint();
}

void DisplaySettingsPanel::rebuildScaleItems()
{
    scaleCombo.clear(juce::dontSendNotification);
    for (size_t i = 0; i < display_scale::kSteps.size(); ++i)
    {
        const int id = (int) i + 1;
        // The label is the step as a whole percentage; a step of 1.25 would read "125%". Steps the
        // display cannot hold stay listed but get a suffix and are disabled.
        auto text = juce::String(juce::roundToInt(display_scale::kSteps[i] * 100.0f)) + "%";
        if (! allowedScales[i])
            text << " (needs a larger display)";
        scaleCombo.addItem(text, id);
        scaleCombo.setItemEnabled(id, allowedScales[i]);
    }
}

void DisplaySettingsPanel::selectScaleItem()
{
    // When uiScale matches no step within the tolerance, the first item is shown, but
    // values.uiScale itself is left unchanged.
    int id = 1;
    for (size_t i = 0; i < display_scale::kSteps.size(); ++i)
        if (std::abs(display_scale::kSteps[i] - values.uiScale) <= kScaleMatchTolerance)
        {
            id = (int) i + 1;
            break;
        }
    scaleCombo.setSelectedId(id, juce::dontSendNotification);
}

void DisplaySettingsPanel::updateGlowAmountEnablement()
{
    glowAmountSlider.setEnabled(values.glowEnabled);
}

void DisplaySettingsPanel::notifyChange()
{
    if (onChange)
        onChange(values);
}

void DisplaySettingsPanel::sliderMoved(juce::Slider& slider)
{
    // The moved slider is found by address and its value is written to its field as a float.
    for (const auto& field : sliderFields())
        if (&(this->*field.slider) == &slider)
            values.*field.value = (float) slider.getValue();
    // A repaint is needed because the panel, not the slider, draws the thumb and the value text.
    repaint();
    notifyChange();
}

void DisplaySettingsPanel::toggleClicked(juce::ToggleButton& toggle)
{
    for (const auto& field : toggleFields())
        if (&(this->*field.toggle) == &toggle)
            values.*field.value = toggle.getToggleState();
    // The amount only means something while the glow is on.
    updateGlowAmountEnablement();
    repaint();
    notifyChange();
}

void DisplaySettingsPanel::scaleChosen()
{
    const int id = scaleCombo.getSelectedId();
    // An id of 0 means nothing is selected, which is the state right after rebuildScaleItems
    // cleared the combo; that case is ignored.
    if (id < 1 || id > (int) display_scale::kSteps.size())
        return;
    const float step = display_scale::kSteps[(size_t) id - 1];
    // Picking the scale already in effect returns here, so it causes no second preview.
    if (display_scale::sameScale(step, values.uiScale))
        return;
    values.uiScale = step;
    repaint();
    notifyChange();
}

void DisplaySettingsPanel::contrastChosen()
{
    const int id = contrastCombo.getSelectedId();
    // Reselecting the current mode returns with no callback.
    if (id < 1 || id > (int) std::size(kContrastItems) || id - 1 == (int) values.contrastMode)
        return;
    values.contrastMode = (std::uint8_t) (id - 1);
    repaint();
    notifyChange();
}

void DisplaySettingsPanel::resetToDefaults()
{
    // The scale and the contrast are choices about the display, not the look, so Reset keeps them.
    const Values defaults;
    values.primaryHue = defaults.primaryHue;
    values.secondaryHue = defaults.secondaryHue;
    values.primarySaturationScale = defaults.primarySaturationScale;
    values.secondarySaturationScale = defaults.secondarySaturationScale;
    values.glowEnabled = defaults.glowEnabled;
    values.glowIntensity = defaults.glowIntensity;
    values.inputLevelOverlayEnabled = defaults.inputLevelOverlayEnabled;
    // Defaults go to the widgets silently, then one notifyChange reports the whole reset as a
    // single edit.
    syncWidgetsToValues();
    notifyChange();
}

void DisplaySettingsPanel::resized()
{
    // The card height is the sum of the stacked bands below. The 11 gaps are one after the title,
    // one after each combo row, six between the seven colour rows, and two before the buttons. Any
    // band added to the layout must be counted here too.
    const int cardHeight = 2 * style.padding + style.rowHeight + 2 * (style.sectionHeight + kSectionHeaderSpacing)
                           + 2 * style.comboHeight + kRowCount * style.rowHeight + 11 * style.gap
                           + style.buttonHeight;
    cardBounds = getLocalBounds().withSizeKeepingCentre(style.cardWidth, cardHeight);

    auto inner = cardBounds.reduced(style.padding);
    titleBounds = inner.removeFromTop(style.rowHeight);
    inner.removeFromTop(style.gap);

    displayHeaderBounds = inner.removeFromTop(style.sectionHeight);
    inner.removeFromTop(kSectionHeaderSpacing);
    scaleRowBounds = inner.removeFromTop(style.comboHeight);
    // The combo is right-aligned at comboWidth; paint puts its label in the space left of it.
    scaleCombo.setBounds(scaleRowBounds.withLeft(scaleRowBounds.getRight() - style.comboWidth));
    inner.removeFromTop(style.gap);
    contrastRowBounds = inner.removeFromTop(style.comboHeight);
    contrastCombo.setBounds(contrastRowBounds.withLeft(contrastRowBounds.getRight() - style.comboWidth));
    inner.removeFromTop(style.gap);

    colourHeaderBounds = inner.removeFromTop(style.sectionHeight);
    inner.removeFromTop(kSectionHeaderSpacing);
    for (int i = 0; i < kRowCount; ++i)
    {
        if (i > 0)
            inner.removeFromTop(style.gap);
        auto row = inner.removeFromTop(style.rowHeight);
        rowBounds[(size_t) i] = row;

        // Controls start after the label column and its gap, 104 px into the row.
        auto control = row.withTrimmedLeft(kLabelWidth + kColumnGap);
        const auto& spec = rows()[(size_t) i];
        switch (spec.kind)
        {
            case RowKind::Hue:
                (this->*spec.slider).setBounds(control.withTrimmedRight(style.swatchWidth + kColumnGap));
                break;
            case RowKind::Amount:
                (this->*spec.slider).setBounds(control.withTrimmedRight(kValueWidth + kColumnGap));
                break;
            case RowKind::Toggle:
                (this->*spec.toggle).setBounds(control.withLeft(control.getRight() - style.swatchWidth));
                break;
        }
    }
    inner.removeFromTop(2 * style.gap);

    auto buttons = inner.removeFromTop(style.buttonHeight);
    // Three equal widths are rounded down, and OK takes what is left. For a 300 px row with 8 px
    // spacing, (300 - 16) / 3 = 94, and OK gets 96.
    const int buttonWidth = (buttons.getWidth() - 2 * style.buttonSpacing) / 3;
    resetButton.setBounds(buttons.removeFromLeft(buttonWidth));
    buttons.removeFromLeft(style.buttonSpacing);
    cancelButton.setBounds(buttons.removeFromLeft(buttonWidth));
    buttons.removeFromLeft(style.buttonSpacing);
    okButton.setBounds(buttons);

    updateGlowAmountEnablement();
}

void DisplaySettingsPanel::paint(juce::Graphics& g)
{
    const auto card = cardBounds.toFloat();
    g.setColour(style.cardColour);
    g.fillRoundedRectangle(card, style.cardCornerRadius);
    // The outline is skipped when the style's border thickness is zero or less.
    if (style.borderThickness > 0.0f)
    {
        g.setColour(style.borderColour);
        g.drawRoundedRectangle(card.reduced(style.borderThickness * 0.5f), style.cardCornerRadius,
                               style.borderThickness);
    }

    g.setColour(style.titleColour);
    g.setFont(style.titleFont);
    g.drawText("Display Settings", titleBounds, juce::Justification::centredLeft, true);

    g.setColour(style.sectionColour);
    g.setFont(style.sectionFont);
    g.drawText(juce::String("Display").toUpperCase(), displayHeaderBounds, juce::Justification::centredLeft, true);
    g.drawText(juce::String("Color").toUpperCase(), colourHeaderBounds, juce::Justification::centredLeft, true);

    // A label is dimmed when its control is disabled, at the style's disabled alpha.
    paintLabel(g, "UI Scale", scaleRowBounds.withRight(scaleCombo.getX() - kColumnGap), ! scaleCombo.isEnabled());
    paintLabel(g, "Contrast", contrastRowBounds.withRight(contrastCombo.getX() - kColumnGap),
               ! contrastCombo.isEnabled());

    for (int i = 0; i < kRowCount; ++i)
        paintRow(g, rows()[(size_t) i], rowBounds[(size_t) i]);
}

void DisplaySettingsPanel::paintLabel(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> bounds,
                                      bool dimmed) const
{
    g.setColour(dimmed ? style.labelColour.withMultipliedAlpha(style.disabledTextAlpha) : style.labelColour);
    g.setFont(style.labelFont);
    g.drawText(text, bounds, juce::Justification::centredLeft, true);
}

void DisplaySettingsPanel::paintRow(juce::Graphics& g, const Row& row, juce::Rectangle<int> bounds) const
{
    const auto labelArea = bounds.withWidth(kLabelWidth);
    if (row.kind == RowKind::Toggle)
    {
        const auto& toggle = this->*row.toggle;
        paintLabel(g, row.label, labelArea, ! toggle.isEnabled());
        paintToggle(g, toggle);
        return;
    }

    const auto& slider = this->*row.slider;
    paintLabel(g, row.label, labelArea, ! slider.isEnabled());

    if (row.kind == RowKind::Hue)
    {
        paintHueTrack(g, slider);
        // The swatch shows the chosen hue at a fixed saturation and brightness, not at the row's
        // saturation scale.
        const auto swatch = bounds.withLeft(bounds.getRight() - style.swatchWidth).toFloat().reduced(kSwatchInset);
        g.setColour(juce::Colour::fromHSV((float) slider.getValue(), kSwatchSaturation, kSwatchBrightness, 1.0f));
        g.fillRoundedRectangle(swatch, style.smallCornerRadius);
    }
    else
    {
        paintAmountTrack(g, slider);
        g.setColour(style.valueColour);
        g.setFont(style.valueFont);
        // The value is shown with two decimals, so 0.716 reads "0.72"; it is not shortened with an
        // ellipsis.
        g.drawText(juce::String(slider.getValue(), 2), bounds.withLeft(bounds.getRight() - kValueWidth),
                   juce::Justification::centredRight, false);
    }
    paintThumb(g, slider);
}

namespace
{
juce::Rectangle<float> trackSpan(const juce::Slider& slider, float height)
{
    // getBounds is in the panel's coordinates, which are where paint draws, so the track lines up
    // with the slider on screen. A slider narrower than twice the inset gets a track 0 px wide.
    const auto b = slider.getBounds().toFloat();
    return { b.getX() + (float) kTrackInset, b.getCentreY() - height * 0.5f,
             juce::jmax(0.0f, b.getWidth() - 2.0f * (float) kTrackInset), height };
}
} // namespace

void DisplaySettingsPanel::paintHueTrack(juce::Graphics& g, const juce::Slider& slider) const
{
    const auto track = trackSpan(slider, kHueTrackHeight);
    // For a 360 px track, each block is 10 px wide.
    const float segment = track.getWidth() / (float) kHueSegments;
    for (int i = 0; i < kHueSegments; ++i)
    {
        // Each segment reaches a pixel into the next, which paints over it: no seam where their edges share a pixel.
        const float left = track.getX() + segment * (float) i;
        // The last block ends exactly at the track's right edge, with no overlap past it.
        const float width = i + 1 < kHueSegments ? segment + 1.0f : track.getRight() - left;
        g.setColour(juce::Colour::fromHSV((float) i / (float) kHueSegments, kHueTrackSaturation,
                                          kHueTrackBrightness, 1.0f));
        g.fillRect(juce::Rectangle<float>(left, track.getY(), width, track.getHeight()));
    }
}

void DisplaySettingsPanel::paintAmountTrack(juce::Graphics& g, const juce::Slider& slider) const
{
    g.setColour(style.trackColour);
    g.fillRoundedRectangle(trackSpan(slider, kAmountTrackHeight), style.smallCornerRadius);
}

void DisplaySettingsPanel::paintThumb(juce::Graphics& g, const juce::Slider& slider) const
{
    // A zero height makes the rectangle's y the slider's vertical centre, which is where the thumb
    // sits.
    const auto track = trackSpan(slider, 0.0f);
    const double span = slider.getMaximum() - slider.getMinimum();
    // An empty range puts the thumb at the left end instead of dividing by zero.
    const double proportion = span > 0.0 ? (slider.getValue() - slider.getMinimum()) / span : 0.0;
    // For example, a value of 1.0 on a 0 to 2 slider whose track starts at x = 200 and is 100 px
    // wide puts the thumb at x = 250.
    const float x = track.getX() + track.getWidth() * (float) proportion;
    const auto thumb = juce::Rectangle<float>(kThumbDiameter, kThumbDiameter).withCentre({ x, track.getY() });
    g.setColour(style.thumbColour);
    g.fillEllipse(thumb);
    g.setColour(style.borderColour);
    g.drawEllipse(thumb.reduced(kThumbOutline * 0.5f), kThumbOutline);
}

void DisplaySettingsPanel::paintToggle(juce::Graphics& g, const juce::ToggleButton& toggle) const
{
    const auto box = toggle.getBounds().toFloat().reduced(kToggleBoxInset);
    g.setColour(style.trackColour);
    g.fillRoundedRectangle(box, style.smallCornerRadius);
    // An off toggle shows only the track-coloured box; an on toggle adds a smaller box in the
    // thumb colour inside it.
    if (toggle.getToggleState())
    {
        g.setColour(style.thumbColour);
        g.fillRoundedRectangle(box.reduced(kToggleFillInset), style.smallCornerRadius);
    }
}

void DisplaySettingsPanel::mouseDown(const juce::MouseEvent& e)
{
    // Only presses that reach the panel itself arrive here, since presses on its widgets go to the
    // widgets. A press inside the card does nothing; a press outside it acts as Cancel.
    if (! cardBounds.toFloat().contains(e.position) && onCancel)
        onCancel();
}
} // namespace ui_core
