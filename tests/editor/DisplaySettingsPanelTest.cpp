// The display settings card: its layout, how its widgets follow the values, the edits it reports, and what it
// paints, checked on painted pixels.
#include "widgets/WidgetTestSupport.h"

#include "design/DesignTokens.h"
#include "editor/DisplaySettingsPanel.h"

#include <functional>
#include <stdexcept>
#include <vector>

namespace
{
using namespace widget_test;
using Values = ui_core::DisplaySettingsPanel::Values;

// Puts every theme setting back as the test found it.
class ThemeOverridesGuard
{
public:
    ThemeOverridesGuard()
    {
        auto& t = ThemeOverrides::instance();
        // Copies the theme's edited fields into a Values. The uiScale slot only gets 1.0f and is
        // never written back.
        saved = { t.primaryHue, t.secondaryHue, t.primarySaturationScale, t.secondarySaturationScale, t.glowEnabled,
                  t.glowIntensity, t.inputLevelOverlayEnabled, 1.0f, t.contrastMode };
        // Values has no field for this, so it is kept on its own.
        systemHighContrast = t.systemHighContrast;
    }
    ~ThemeOverridesGuard()
    {
        auto& t = ThemeOverrides::instance();
        t.primaryHue = saved.primaryHue;
        t.secondaryHue = saved.secondaryHue;
        t.primarySaturationScale = saved.primarySaturationScale;
        t.secondarySaturationScale = saved.secondarySaturationScale;
        t.glowEnabled = saved.glowEnabled;
        t.glowIntensity = saved.glowIntensity;
        t.inputLevelOverlayEnabled = saved.inputLevelOverlayEnabled;
        t.contrastMode = saved.contrastMode;
        t.systemHighContrast = systemHighContrast;
        // Bumped after the restore, as the tests do after every theme edit, so styles rebuilt
        // later see it.
        t.bumpGeneration();
    }

private:
    Values saved;
    bool systemHighContrast = false;
};

// A look that differs from the defaults in every field the panel edits.
Values editedValues()
{
    // Every field differs from the default. contrastMode 2 shows as contrast item id 3, and
    // uiScale 1.5 as scale item id 3.
    Values v;
    v.primaryHue = 0.25f;
    v.secondaryHue = 0.75f;
    v.primarySaturationScale = 0.5f;
    v.secondarySaturationScale = 1.5f;
    v.glowEnabled = false;
    v.glowIntensity = 0.3f;
    v.inputLevelOverlayEnabled = false;
    v.uiScale = 1.5f;
    v.contrastMode = 2;
    return v;
}

class DisplaySettingsPanelTest : public ::testing::Test
{
protected:
    DisplaySettingsPanelTest()
    {
        ThemeOverrides::instance().restoreDefaults();
        style = ui_core::DisplaySettingsRoles::Dark();
        panel.setStyle(style);
        // The 500 x 600 panel centres its 360 x 412 card at (70, 94).
        panel.setBounds(0, 0, 500, 600);
        panel.setVisible(true);
        // Keeps every change the panel reports; tests that expect none check that the list is
        // empty.
        panel.onChange = [this](const Values& v) { changes.push_back(v); };
    }

    // Searches only the panel's direct children, matching both name and type. A miss throws, which
    // ends the test with the name in the message.
    template <typename T>
    T& child(const juce::String& name)
    {
        for (auto* c : panel.getChildren())
            if (c->getName() == name)
                if (auto* typed = dynamic_cast<T*>(c))
                    return *typed;
        throw std::runtime_error(("no child " + name).toStdString());
    }

    juce::Slider& slider(const juce::String& name) { return child<juce::Slider>(name); }
    juce::ToggleButton& toggle(const juce::String& name) { return child<juce::ToggleButton>(name); }
    ui_core::ComboBox& combo(const juce::String& name) { return child<ui_core::ComboBox>(name); }

    void click(juce::Button& button)
    {
        // triggerClick delivers the click through the message queue, so the pump makes the click
        // and its callbacks happen before the checks.
        button.triggerClick();
        runPendingMessages();
    }

    // A point of the card, from its top-left corner.
    juce::Point<int> inCard(int x, int y) const { return panel.getCardBounds().getPosition() + juce::Point<int>(x, y); }

    // The first member: it saves the theme before the constructor body resets it, and it is
    // destroyed last, after the panel.
    ThemeOverridesGuard themeGuard;
    ui_core::DisplaySettingsStyle style;
    ui_core::DisplaySettingsPanel panel;
    std::vector<Values> changes;
};

TEST_F(DisplaySettingsPanelTest, DarkRoleTakesItsTokens)
{
    const auto& c = DesignTokens::Semantic::color();
    // The Dark role's colours must be exactly these entries of the semantic table.
    EXPECT_EQ(std::make_tuple(style.cardColour, style.borderColour, style.titleColour, style.sectionColour,
                              style.labelColour, style.valueColour, style.trackColour, style.thumbColour),
              std::make_tuple(c[1], c[17], c[8], c[11], c[11], c[8], c[16], c[8]));
    EXPECT_EQ(std::make_tuple(style.cardCornerRadius, style.borderThickness, style.smallCornerRadius),
              std::make_tuple(12.0f, 1.0f, 2.0f));
    EXPECT_EQ(std::make_tuple(style.padding, style.cardWidth, style.sectionHeight, style.rowHeight, style.gap,
                              style.swatchWidth, style.comboHeight, style.comboWidth, style.buttonHeight,
                              style.buttonSpacing),
              std::make_tuple(24, 360, 14, 20, 8, 20, 28, 170, 28, 4));
    EXPECT_TRUE(style.comboStyle == ui_core::ComboBoxRoles::NeutralDark());
    EXPECT_TRUE(style.buttonStyle == ui_core::TextButtonRoles::NeutralDark());

    using ui_core::FontCatalog;
    struct FontCase
    {
        const char* name;
        juce::Font font;
        juce::Typeface::Ptr typeface;
        float height, kerning;
    };
    const FontCase fonts[] = {
        { "title", style.titleFont, FontCatalog::nunitoSemiBold(), 17.12f, 0.0f },
        { "section", style.sectionFont, FontCatalog::nunitoMedium(), 13.91f, 0.05f },
        { "label", style.labelFont, FontCatalog::nunitoRegular(), 12.84f, 0.0f },
        { "value", style.valueFont, FontCatalog::nunitoRegular(), 12.84f, 0.0f },
    };
    for (const auto& f : fonts)
    {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.font.getTypefacePtr(), f.typeface);
        EXPECT_NEAR(f.font.getHeight(), f.height, 1.0e-3f);
        EXPECT_FLOAT_EQ(f.font.getExtraKerningFactor(), f.kerning);
    }

    // Dimmed labels follow the contrast level; "Follow system" without a system request is "Standard".
    const std::pair<std::uint8_t, float> alphas[] = { { 0, 0.3f }, { 1, 0.3f }, { 2, 0.45f }, { 3, 0.6f } };
    for (const auto& [mode, alpha] : alphas)
    {
        // Each mode is set and the generation bumped before Dark() is rebuilt, so the role reads
        // the new level.
        ThemeOverrides::instance().contrastMode = mode;
        ThemeOverrides::instance().bumpGeneration();
        EXPECT_FLOAT_EQ(ui_core::DisplaySettingsRoles::Dark().disabledTextAlpha, alpha) << "mode " << (int) mode;
    }

    // Setting an equal style again must not repaint the panel.
    RepaintProbe probe(panel);
    panel.setStyle(style);
    EXPECT_EQ(probe.repaints(), 0);
}

TEST_F(DisplaySettingsPanelTest, CardIsCentredAndTheControlsSitInTheirRows)
{
    // (500 - 360) / 2 = 70 and (600 - 412) / 2 = 94. At 800 x 412 the card fills the height, so it
    // sits at (220, 0).
    EXPECT_EQ(panel.getCardBounds(), juce::Rectangle<int>(70, 94, 360, 412));
    panel.setSize(800, 412);
    EXPECT_EQ(panel.getCardBounds(), juce::Rectangle<int>(220, 0, 360, 412));
    // Back to the fixture's size, which the expected bounds below assume.
    panel.setSize(500, 600);

    // Relative to the card: inner column 24..336; controls start after the 100-wide label column and 4.
    const std::pair<const char*, juce::Rectangle<int>> expected[] = {
        { "scaleCombo", { 166, 68, 170, 28 } },
        { "contrastCombo", { 166, 104, 170, 28 } },
        { "primaryHueSlider", { 128, 156, 184, 20 } },
        { "secondaryHueSlider", { 128, 184, 184, 20 } },
        { "primarySaturationSlider", { 128, 212, 174, 20 } },
        { "secondarySaturationSlider", { 128, 240, 174, 20 } },
        { "glowToggle", { 316, 268, 20, 20 } },
        { "glowAmountSlider", { 128, 296, 174, 20 } },
        { "inputLevelToggle", { 316, 324, 20, 20 } },
        { "resetBtn", { 24, 360, 101, 28 } },
        { "cancelBtn", { 129, 360, 101, 28 } },
        { "okBtn", { 234, 360, 102, 28 } },
    };
    // Combos are right-aligned, at 336 - 170 = 166. Rows step by 28: a 20 px row plus the 8 px
    // gap. Hue sliders end at 312, leaving 24 for a 20 px swatch and 4. Saturation and glow
    // sliders end at 302, leaving room for the value. The three buttons share 312 - 2 x 4 = 304 as
    // 101, 101 and 102.
    for (const auto& [name, bounds] : expected)
        EXPECT_EQ(child<juce::Component>(name).getBounds(), bounds + panel.getCardBounds().getPosition()) << name;

    EXPECT_EQ(child<ui_core::TextButton>("resetBtn").getText(), "Reset");
    EXPECT_EQ(child<ui_core::TextButton>("cancelBtn").getText(), "Cancel");
    EXPECT_EQ(child<ui_core::TextButton>("okBtn").getText(), "OK");
    EXPECT_TRUE(combo("scaleCombo").getTooltip().startsWith("Scale the whole interface"));
    EXPECT_TRUE(combo("contrastCombo").getTooltip().startsWith("Brighten text"));
}

TEST_F(DisplaySettingsPanelTest, SyncShowsTheValuesInEveryWidget)
{
    const auto v = editedValues();
    panel.setValues(v);
    EXPECT_EQ(panel.getValues(), v);
    const std::pair<const char*, float> sliders[] = {
        { "primaryHueSlider", v.primaryHue },
        { "secondaryHueSlider", v.secondaryHue },
        { "primarySaturationSlider", v.primarySaturationScale },
        { "secondarySaturationSlider", v.secondarySaturationScale },
        { "glowAmountSlider", v.glowIntensity },
    };
    for (const auto& [name, value] : sliders)
        EXPECT_NEAR(slider(name).getValue(), value, 1.0e-6) << name;
    EXPECT_FALSE(toggle("glowToggle").getToggleState());
    EXPECT_FALSE(toggle("inputLevelToggle").getToggleState());
    // A contrast item's id is the mode plus one.
    EXPECT_EQ(combo("contrastCombo").getSelectedId(), 3);

    // A scale that matches a step selects that step, with 1.7505 counting as 175%. 1.3, which is
    // no step, selects item 1 rather than the nearer 125%.
    const std::pair<float, int> scales[] = { { 1.0f, 1 }, { 1.5f, 3 }, { 1.7505f, 4 }, { 1.3f, 1 }, { 2.0f, 5 } };
    for (const auto& [scale, id] : scales)
    {
        auto withScale = v;
        withScale.uiScale = scale;
        panel.setValues(withScale);
        EXPECT_EQ(combo("scaleCombo").getSelectedId(), id) << scale;
    }
    // setValues never reports through onChange.
    EXPECT_TRUE(changes.empty());
}

TEST_F(DisplaySettingsPanelTest, ScaleItemsNameTheStepsAndDisableTheOnesTheDisplayCannotShow)
{
    auto& scale = combo("scaleCombo");
    const char* const texts[] = { "100%", "125%", "150%", "175%", "200%" };
    ASSERT_EQ(scale.getNumItems(), 5);
    for (int i = 0; i < 5; ++i)
    {
        // getItemText takes an index and isItemEnabled an id; item i has id i + 1.
        EXPECT_EQ(scale.getItemText(i), texts[i]);
        EXPECT_EQ(scale.getItemId(i), i + 1);
        EXPECT_TRUE(scale.isItemEnabled(i + 1));
    }

    auto v = panel.getValues();
    v.uiScale = 1.75f;
    panel.setValues(v);
    // Disallowing 200% keeps the item listed but disabled, with a note in its text. The selected
    // 175% stays selected and nothing is reported.
    panel.setAllowedScales({ true, true, true, true, false });
    ASSERT_EQ(scale.getNumItems(), 5);
    EXPECT_EQ(scale.getItemText(3), "175%");
    EXPECT_TRUE(scale.isItemEnabled(4));
    EXPECT_EQ(scale.getItemText(4), "200% (needs a larger display)");
    EXPECT_FALSE(scale.isItemEnabled(5));
    EXPECT_EQ(scale.getSelectedId(), 4);
    EXPECT_TRUE(changes.empty());
}

TEST_F(DisplaySettingsPanelTest, EveryEditReportsTheValuesWithThatFieldChanged)
{
    struct Case
    {
        const char* name;
        std::function<void()> edit;
        std::function<void(Values&)> expectedChange;
    };
    const Case cases[] = {
        { "primary hue", [&] { slider("primaryHueSlider").setValue(0.4, juce::sendNotificationSync); },
          [](Values& v) { v.primaryHue = 0.4f; } },
        { "secondary hue", [&] { slider("secondaryHueSlider").setValue(0.9, juce::sendNotificationSync); },
          [](Values& v) { v.secondaryHue = 0.9f; } },
        { "primary sat", [&] { slider("primarySaturationSlider").setValue(1.8, juce::sendNotificationSync); },
          [](Values& v) { v.primarySaturationScale = 1.8f; } },
        { "secondary sat", [&] { slider("secondarySaturationSlider").setValue(0.2, juce::sendNotificationSync); },
          [](Values& v) { v.secondarySaturationScale = 0.2f; } },
        { "glow amount", [&] { slider("glowAmountSlider").setValue(0.5, juce::sendNotificationSync); },
          [](Values& v) { v.glowIntensity = 0.5f; } },
        { "glow", [&] { click(toggle("glowToggle")); }, [](Values& v) { v.glowEnabled = false; } },
        { "input level", [&] { click(toggle("inputLevelToggle")); },
          [](Values& v) { v.inputLevelOverlayEnabled = false; } },
        { "scale", [&] { combo("scaleCombo").setSelectedId(4, juce::sendNotificationSync); },
          [](Values& v) { v.uiScale = 1.75f; } },
        { "contrast", [&] { combo("contrastCombo").setSelectedId(4, juce::sendNotificationSync); },
          [](Values& v) { v.contrastMode = 3; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases run in turn on one panel, so each expected value starts from what the earlier
        // cases left.
        auto expected = panel.getValues();
        c.expectedChange(expected);
        changes.clear();
        // The toggles start on, so one click turns each off. Combo id 4 is 175% on the scale combo
        // and mode 3 on the contrast combo.
        c.edit();
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0], expected);
        EXPECT_EQ(panel.getValues(), expected);
    }

}

TEST_F(DisplaySettingsPanelTest, PressOnASliderTakesTheValueUnderThePaintedTrack)
{
    // The track spans the slider less 4 at each end; a quarter of the way along a 0..2 slider is 0.5.
    auto& sat = slider("primarySaturationSlider");
    // For the 174 px saturation slider the track runs from 4 to 170, so x = 4 + 0.25 x 166 = 45.5.
    const float x = 4.0f + 0.25f * (float) (sat.getWidth() - 8);
    sat.mouseDown(mouseAt(sat, { x, 10.0f }, leftButton()));
    // Down and up at the same point: one reported change, no drag.
    sat.mouseUp(mouseAt(sat, { x, 10.0f }));
    EXPECT_NEAR(sat.getValue(), 0.5, 0.002);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_NEAR(changes[0].primarySaturationScale, 0.5f, 0.002f);
}

TEST_F(DisplaySettingsPanelTest, ResetRestoresTheLookButKeepsScaleAndContrast)
{
    auto v = editedValues();
    // Contrast 3 shows as id 4 and uiScale 1.5 as id 3; Reset keeps both.
    v.contrastMode = 3;
    panel.setValues(v);
    click(child<ui_core::TextButton>("resetBtn"));

    // A default Values, with only scale and contrast carried over from before the reset.
    Values expected;
    expected.uiScale = 1.5f;
    expected.contrastMode = 3;
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], expected);
    EXPECT_EQ(panel.getValues(), expected);
    EXPECT_NEAR(slider("primaryHueSlider").getValue(), 0.011, 1.0e-6);
    EXPECT_TRUE(toggle("glowToggle").getToggleState());
    // Glow is back on, so its amount slider is enabled again.
    EXPECT_TRUE(slider("glowAmountSlider").isEnabled());
    EXPECT_EQ(combo("scaleCombo").getSelectedId(), 3);
    EXPECT_EQ(combo("contrastCombo").getSelectedId(), 4);

    // The defaults Reset brings back are the theme's own.
    const auto& t = ThemeOverrides::instance();
    EXPECT_EQ(std::make_tuple(expected.primaryHue, expected.secondaryHue, expected.primarySaturationScale,
                              expected.secondarySaturationScale, expected.glowEnabled, expected.glowIntensity,
                              expected.inputLevelOverlayEnabled),
              std::make_tuple(t.primaryHue, t.secondaryHue, t.primarySaturationScale, t.secondarySaturationScale,
                              t.glowEnabled, t.glowIntensity, t.inputLevelOverlayEnabled));
}

TEST_F(DisplaySettingsPanelTest, OkCancelAndPressesOutsideTheCard)
{
    std::vector<Values> oks;
    int cancels = 0;
    panel.onOK = [&](const Values& v) { oks.push_back(v); };
    panel.onCancel = [&] { ++cancels; };
    panel.setValues(editedValues());

    click(child<ui_core::TextButton>("okBtn"));
    ASSERT_EQ(oks.size(), 1u);
    EXPECT_EQ(oks[0], editedValues());
    EXPECT_EQ(cancels, 0);

    click(child<ui_core::TextButton>("cancelBtn"));
    EXPECT_EQ(cancels, 1);

    const auto card = panel.getCardBounds();
    // The first two presses are inside the card, at its left middle and near its top-left corner,
    // and must not cancel. The next two, at (5, 5) and one pixel below the card, each cancel.
    panel.mouseDown(mouseAt(panel, card.getCentre().toFloat().withX((float) card.getX() + 10.0f), leftButton()));
    panel.mouseDown(mouseAt(panel, card.getTopLeft().toFloat() + juce::Point<float>(12.0f, 12.0f), leftButton()));
    EXPECT_EQ(cancels, 1);
    panel.mouseDown(mouseAt(panel, { 5.0f, 5.0f }, leftButton()));
    panel.mouseDown(mouseAt(panel, { (float) card.getCentreX(), (float) card.getBottom() + 1.0f }, leftButton()));
    EXPECT_EQ(cancels, 3);
    EXPECT_EQ(oks.size(), 1u);
    // OK, Cancel and the presses report only through their own callbacks, never onChange.
    EXPECT_TRUE(changes.empty());
}

// Largest brightness difference from the card colour in an area: how strongly its text stands out.
float inkContrast(const juce::Image& image, juce::Rectangle<int> area, juce::Colour card)
{
    // Starts at 0, so an empty area, or one with only card-coloured pixels, gives 0.
    float best = 0.0f;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = juce::jmax(best, std::abs(image.getPixelAt(x, y).getPerceivedBrightness()
                                             - card.getPerceivedBrightness()));
    return best;
}

TEST_F(DisplaySettingsPanelTest, GlowAmountIsDisabledAndDimmedWhileGlowIsOff)
{
    // Label columns of the "Primary Sat" and "Glow Amount" rows.
    const juce::Rectangle<int> satLabel { inCard(24, 212), inCard(124, 232) };
    // Both rectangles span the 100 px label column from 24 to 124 in their 20 px rows.
    const juce::Rectangle<int> amountLabel { inCard(24, 296), inCard(124, 316) };
    auto& amount = slider("glowAmountSlider");
    EXPECT_TRUE(amount.isEnabled());
    const auto on = snapshot(panel);
    // With glow on, the Glow Amount label stands out as much as the Primary Sat label, within
    // 0.02.
    EXPECT_NEAR(inkContrast(on, amountLabel, style.cardColour), inkContrast(on, satLabel, style.cardColour), 0.02f);

    click(toggle("glowToggle"));
    EXPECT_FALSE(amount.isEnabled());
    const auto off = snapshot(panel);
    // The dimmed label's contrast, divided by the undimmed label's, should come out near the alpha
    // it is drawn with.
    const float ratio = inkContrast(off, amountLabel, style.cardColour) / inkContrast(off, satLabel, style.cardColour);
    EXPECT_NEAR(ratio, style.disabledTextAlpha, 0.08f);

    click(toggle("glowToggle"));
    EXPECT_TRUE(amount.isEnabled());
    // setValues disables the slider too, not only a click on the toggle.
    panel.setValues(editedValues()); // glow off
    EXPECT_FALSE(amount.isEnabled());
}

TEST_F(DisplaySettingsPanelTest, PaintsTracksSwatchesThumbsAndTogglesInsideTheCardOnly)
{
    auto v = panel.getValues();
    v.primaryHue = 0.55f;
    v.glowIntensity = 0.5f;
    v.inputLevelOverlayEnabled = false;
    panel.setValues(v);
    const auto image = snapshot(panel);

    // Hue track: 36 segments over 176 pixels, 4 in from the slider's left end; segment i has hue i / 36.
    const auto hue = slider("primaryHueSlider").getBounds();
    for (int segment : { 1, 9, 27, 35 })
    {
        // Each segment is 176 / 36, about 4.9 px wide. Segment i is sampled at its centre, (i +
        // 0.5) segments from the track start; segment 1 lands 4 + 7 px in.
        const int x = hue.getX() + 4 + juce::roundToInt((segment + 0.5f) * 176.0f / 36.0f);
        EXPECT_TRUE(colourNear(image.getPixelAt(x, hue.getCentreY()),
                               juce::Colour::fromHSV((float) segment / 36.0f, 0.7f, 0.85f, 1.0f)))
            << "segment " << segment;
    }
    // The swatch is 20 px wide at card x 316, in the row from y 156, so (326, 166) is its centre.
    // Its colour follows the primary hue.
    const auto swatchCentre = inCard(326, 166);
    EXPECT_TRUE(colourNear(image.getPixelAt(swatchCentre.x, swatchCentre.y),
                           juce::Colour::fromHSV(0.55f, 0.6f, 0.9f, 1.0f)));

    // Glow amount 0.5: thumb in the middle of its 166-pixel track, the bar in the track colour beside it.
    const auto amount = slider("glowAmountSlider").getBounds();
    // 83 is half of the 166 px track of the 174 px slider.
    const int thumbX = amount.getX() + 4 + 83;
    EXPECT_TRUE(colourNear(image.getPixelAt(thumbX, amount.getCentreY()), style.thumbColour));
    EXPECT_TRUE(colourNear(image.getPixelAt(thumbX + 30, amount.getCentreY()), style.trackColour));
    // 4 px above the centre is card colour, so the bar is thinner than the row.
    EXPECT_TRUE(colourNear(image.getPixelAt(thumbX + 30, amount.getCentreY() - 4), style.cardColour));

    // Toggles: the box always, the inner fill only while on.
    const auto glow = toggle("glowToggle").getBounds();
    const auto input = toggle("inputLevelToggle").getBounds();
    // The glow toggle is on: its centre is the thumb-coloured inner fill, and 3 px in from the
    // left is the track-coloured box. The input-level toggle is off, so its centre shows only the
    // box colour.
    EXPECT_TRUE(colourNear(image.getPixelAt(glow.getCentreX(), glow.getCentreY()), style.thumbColour));
    EXPECT_TRUE(colourNear(image.getPixelAt(glow.getX() + 3, glow.getCentreY()), style.trackColour));
    EXPECT_TRUE(colourNear(image.getPixelAt(input.getCentreX(), input.getCentreY()), style.trackColour));

    // The value beside an amount slider and nothing at all outside the card.
    EXPECT_GT(countPixels(image.getClippedImage({ inCard(306, 296), inCard(336, 316) }), style.valueColour, 8), 3);
    const auto card = panel.getCardBounds();
    // Counts pixels outside the card that have any alpha; there must be none.
    int outside = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (! card.contains(x, y) && image.getPixelAt(x, y).getAlpha() != 0)
                ++outside;
    EXPECT_EQ(outside, 0);
}

TEST_F(DisplaySettingsPanelTest, CardFollowsTheThemeAndRendersForReview)
{
    // Drawn over the editor's background colour, as the user sees it; written to /tmp/settings-renders.
    auto render = [this](const juce::String& name) {
        // The card plus 16 px of background on each side.
        const auto card = panel.getCardBounds().expanded(16);
        juce::Image image(juce::Image::ARGB, card.getWidth(), card.getHeight(), true);
        {
            juce::Graphics g(image);
            g.fillAll(DesignTokens::Semantic::color()[0]);
            // The panel's snapshot, cut to the same area, is drawn over the background at the
            // image origin.
            g.drawImageAt(snapshot(panel).getClippedImage(card), 0, 0);
        }
        test_support::saveReviewPng(image, "settings-renders", name);
        return image;
    };

    const auto standard = render("default");
    const juce::Point<int> cardPixel { 16 + 12, 16 + 200 }; // in the left padding of the card
    EXPECT_TRUE(colourNear(standard.getPixelAt(cardPixel.x, cardPixel.y), style.cardColour));

    // The editor previews an edit by writing it into the theme and rebuilding the style.
    auto preview = [this](const Values& v) {
        auto& t = ThemeOverrides::instance();
        t.primaryHue = v.primaryHue;
        t.secondaryHue = v.secondaryHue;
        t.primarySaturationScale = v.primarySaturationScale;
        t.secondarySaturationScale = v.secondarySaturationScale;
        t.glowEnabled = v.glowEnabled;
        t.contrastMode = v.contrastMode;
        t.bumpGeneration();
        // The role is rebuilt after the generation bump, so it carries the previewed theme, and it
        // is applied before the values.
        panel.setStyle(ui_core::DisplaySettingsRoles::Dark());
        panel.setValues(v);
    };

    Values hues;
    hues.primaryHue = 0.55f;
    hues.secondaryHue = 0.8f;
    hues.primarySaturationScale = 1.6f;
    hues.secondarySaturationScale = 0.4f;
    hues.glowEnabled = false;
    preview(hues);
    const auto huesImage = render("hues-055-080-sat-160-040-glow-off");
    EXPECT_TRUE(colourNear(huesImage.getPixelAt(cardPixel.x, cardPixel.y), panel.getStyle().cardColour));
    // The hue and saturation edits change the card colour itself.
    EXPECT_NE(panel.getStyle().cardColour, style.cardColour);

    Values high;
    high.contrastMode = 3;
    preview(high);
    const auto highImage = render("contrast-high");
    // Contrast mode 3 gives the same alpha as in the table above, and a darker card than the
    // default.
    EXPECT_FLOAT_EQ(panel.getStyle().disabledTextAlpha, 0.6f);
    EXPECT_LT(panel.getStyle().cardColour.getBrightness(), style.cardColour.getBrightness());
    EXPECT_TRUE(colourNear(highImage.getPixelAt(cardPixel.x, cardPixel.y), panel.getStyle().cardColour));
    // Setting the panel's style also restyles the contrast combo, whose selection still shows mode
    // 3.
    EXPECT_TRUE(combo("contrastCombo").getStyle() == panel.getStyle().comboStyle);
    EXPECT_EQ(combo("contrastCombo").getSelectedId(), 4);
}
} // namespace
