// The display settings card over the editor: edits hues, glow, contrast and UI scale and reports them through
// callbacks; its owner applies and stores them. It fills its parent but draws only the card.
#pragma once

#include "widgets/ComboBox.h"
#include "widgets/DisplayScale.h"
#include "editor/DisplaySettingsStyle.h"
#include "widgets/TextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <tuple>

namespace ui_core
{
class DisplaySettingsPanel : public juce::Component
{
public:
    struct Values
    {
        float primaryHue = 0.011f;
        float secondaryHue = 0.086f;
        float primarySaturationScale = 1.0f;
        float secondarySaturationScale = 1.0f;
        bool glowEnabled = true;
        float glowIntensity = 0.716f;
        bool inputLevelOverlayEnabled = true;
        float uiScale = 1.0f; // one of display_scale::kSteps
        std::uint8_t contrastMode = 0;

        auto fields() const
        {
            return std::tie(primaryHue, secondaryHue, primarySaturationScale, secondarySaturationScale, glowEnabled,
                            glowIntensity, inputLevelOverlayEnabled, uiScale, contrastMode);
        }
        bool operator==(const Values& o) const { return fields() == o.fields(); }
        bool operator!=(const Values& o) const { return ! (*this == o); }
    };

    using AllowedScales = std::array<bool, display_scale::kSteps.size()>;

    DisplaySettingsPanel();
    ~DisplaySettingsPanel() override;

    // Every edit, with the values after it (live preview).
    std::function<void(const Values&)> onChange;
    std::function<void(const Values&)> onOK;
    std::function<void()> onCancel;

    void setStyle(const DisplaySettingsStyle& newStyle);
    const DisplaySettingsStyle& getStyle() const noexcept { return style; }

    // Copies the values and shows them; no callback is called.
    void setValues(const Values& newValues);
    const Values& getValues() const noexcept { return values; }

    // Which scale steps the display can show; the others are listed but disabled. Keeps the current scale selected.
    void setAllowedScales(const AllowedScales& allowed);
    const AllowedScales& getAllowedScales() const noexcept { return allowedScales; }

    // The card, in the panel's coordinates.
    juce::Rectangle<int> getCardBounds() const noexcept { return cardBounds; }

    // Sliders, toggles and both combo boxes take the current values without notification.
    void syncWidgetsToValues();
    // Refills the scale combo box from the scale steps and the allowed flags; leaves nothing selected.
    void rebuildScaleItems();
    // An invisible horizontal slider that only takes the mouse; the panel paints its track and thumb.
    void setupSlider(juce::Slider& slider, double minimum, double maximum, double initialValue);

    void resized() override;
    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;

private:
    // Maps a press on a slider onto the span its painted track covers.
    class TrackSpanLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        int getSliderThumbRadius(juce::Slider&) override;
    };

    enum class RowKind
    {
        Hue,
        Amount,
        Toggle
    };

    // One row of the colour section: its label and the control it shows (a slider or a toggle).
    struct Row
    {
        const char* label;
        RowKind kind;
        juce::Slider DisplaySettingsPanel::*slider;
        juce::ToggleButton DisplaySettingsPanel::*toggle;
    };

    struct SliderField
    {
        juce::Slider DisplaySettingsPanel::*slider;
        float Values::*value;
        double maximum;
        const char* name;
    };

    struct ToggleField
    {
        juce::ToggleButton DisplaySettingsPanel::*toggle;
        bool Values::*value;
        const char* name;
    };

    static constexpr int kRowCount = 7;

    static const std::array<Row, kRowCount>& rows();
    static const std::array<SliderField, 5>& sliderFields();
    static const std::array<ToggleField, 2>& toggleFields();

    void selectScaleItem();
    void updateGlowAmountEnablement();
    void sliderMoved(juce::Slider& slider);
    void toggleClicked(juce::ToggleButton& toggle);
    void scaleChosen();
    void contrastChosen();
    void resetToDefaults();
    void notifyChange();

    void paintRow(juce::Graphics& g, const Row& row, juce::Rectangle<int> bounds) const;
    void paintLabel(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> bounds, bool dimmed) const;
    void paintHueTrack(juce::Graphics& g, const juce::Slider& slider) const;
    void paintAmountTrack(juce::Graphics& g, const juce::Slider& slider) const;
    void paintThumb(juce::Graphics& g, const juce::Slider& slider) const;
    void paintToggle(juce::Graphics& g, const juce::ToggleButton& toggle) const;

    DisplaySettingsStyle style;
    Values values;
    AllowedScales allowedScales;
    juce::Rectangle<int> cardBounds, titleBounds, displayHeaderBounds, scaleRowBounds, contrastRowBounds,
        colourHeaderBounds;
    std::array<juce::Rectangle<int>, kRowCount> rowBounds;

    TrackSpanLookAndFeel sliderLookAndFeel;
    juce::Slider primaryHueSlider, secondaryHueSlider, primarySaturationSlider, secondarySaturationSlider,
        glowAmountSlider;
    juce::ToggleButton glowToggle, inputLevelToggle;
    ComboBox scaleCombo, contrastCombo;
    TextButton resetButton { "resetBtn" }, cancelButton { "cancelBtn" }, okButton { "okBtn" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DisplaySettingsPanel)
};
} // namespace ui_core
