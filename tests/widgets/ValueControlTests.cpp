// The number box and the rotary knob, driven by synthetic mouse events and painted into images.
#include "WidgetTestSupport.h"

#include "design/DesignTokens.h"
#include "widgets/NumberBox.h"
#include "widgets/Rotary3DKnob.h"

#include <cmath>

namespace
{
using namespace widget_test;

class NumberBoxTest : public ::testing::Test
{
protected:
    // Each test starts from default theme tokens and gets a visible 80×40 box at 100, with
    // counters for the drag start and end callbacks.
    NumberBoxTest()
    {
        ThemeOverrides::instance().restoreDefaults();
        box.setStyle(ui_core::NumberBoxRoles::LatencyCompensation());
        // 0..400 in whole steps: with sensitivity 4 one pixel is one step, with shift a tenth of one.
        box.setRange(0.0, 400.0, 1.0);
        box.setValue(100.0, juce::dontSendNotification);
        box.setBounds(0, 0, 80, 40);
        box.setVisible(true);
        box.onDragStart = [this] { ++dragStarts; };
        box.onDragEnd = [this] { ++dragEnds; };
    }
    // Drains messages posted during the test before the box member is destroyed.
    ~NumberBoxTest() override { runPendingMessages(); }

    // All synthetic events land at x = 40, so only y matters. dragTo always reports the mouse as
    // dragged, while release passes its own flag, which lets tests separate a wobbly click from a
    // real drag.
    void press(float y, bool shift = false) { box.mouseDown(mouseAt(box, { 40.0f, y }, leftButton(shift))); }
    void dragTo(float y, bool shift = false)
    {
        box.mouseDrag(mouseAt(box, { 40.0f, y }, leftButton(shift), 1, true));
    }
    void release(float y, bool dragged) { box.mouseUp(mouseAt(box, { 40.0f, y }, {}, 1, dragged)); }

    ui_core::NumberBox box { "X Lag" };
    int dragStarts = 0, dragEnds = 0;
};

TEST_F(NumberBoxTest, DragStartsAfterThreePixelsAndMovesOneStepPerPixel)
{
    // 2 px of movement stays below the threshold: no drag starts and the value does not move.
    press(20.0f);
    dragTo(18.0f);
    EXPECT_FALSE(box.isDraggingValue());
    EXPECT_EQ(dragStarts, 0);
    EXPECT_DOUBLE_EQ(box.getValue(), 100.0);

    // Crossing the 3-px threshold counts the pixels already moved: 20 − 17 = 3 up gives 100 + 3 =
    // 103.
    dragTo(17.0f);
    EXPECT_TRUE(box.isDraggingValue());
    EXPECT_EQ(dragStarts, 1);
    EXPECT_DOUBLE_EQ(box.getValue(), 103.0);

    // Distance is measured from the press, not from the last drag: 20 − (−30) = 50 px up gives
    // 150, and 50 px down gives 50.
    dragTo(-30.0f);
    EXPECT_DOUBLE_EQ(box.getValue(), 150.0);
    dragTo(70.0f); // downwards lowers
    EXPECT_DOUBLE_EQ(box.getValue(), 50.0);
    // 2020 px up would give 2120, which is clamped to the range's top of 400.
    dragTo(-2000.0f);
    EXPECT_DOUBLE_EQ(box.getValue(), 400.0);

    // Releasing a real drag fires the end callback once and opens no editor.
    release(-2000.0f, true);
    EXPECT_EQ(dragEnds, 1);
    EXPECT_FALSE(box.isDraggingValue());
    EXPECT_FALSE(box.isEditing());
}

TEST_F(NumberBoxTest, ShiftIsTenTimesFinerAndReanchorsWithoutAJump)
{
    // With shift, 40 px up moves a tenth of a step per pixel: 100 + 4 = 104.
    press(200.0f, true);
    dragTo(160.0f, true);
    EXPECT_DOUBLE_EQ(box.getValue(), 104.0);

    // Releasing shift mid-drag: same position, same value, then coarse steps from here.
    dragTo(160.0f, false);
    EXPECT_DOUBLE_EQ(box.getValue(), 104.0);
    // Coarse again from the re-anchored point: 10 px up adds 10, giving 114.
    dragTo(150.0f, false);
    EXPECT_DOUBLE_EQ(box.getValue(), 114.0);

    // Pressing it again: fine steps from the current value.
    dragTo(150.0f, true);
    EXPECT_DOUBLE_EQ(box.getValue(), 114.0);
    // Fine from the new anchor: 20 px × 0.1 = 2, giving 116. Switching between fine and coarse
    // never counts as a new drag, so there is still one drag start.
    dragTo(130.0f, true);
    EXPECT_DOUBLE_EQ(box.getValue(), 116.0);
    EXPECT_EQ(dragStarts, 1);
}

TEST_F(NumberBoxTest, DraggedValuesSnapToTheInterval)
{
    // The raw dragged value is rounded to the nearest 0.5 step, so 0.325 shows as 0.5 and 0.775 as
    // 1.0.
    box.setRange(0.0, 10.0, 0.5);
    box.setValue(0.0, juce::dontSendNotification);
    press(100.0f);
    dragTo(87.0f); // 13 px of 400 = 0.325
    EXPECT_DOUBLE_EQ(box.getValue(), 0.5);
    dragTo(80.0f); // 0.5 exactly
    EXPECT_DOUBLE_EQ(box.getValue(), 0.5);
    dragTo(69.0f); // 0.775
    EXPECT_DOUBLE_EQ(box.getValue(), 1.0);
}

TEST_F(NumberBoxTest, ClickOpensTheEditorButADragDoesNot)
{
    press(20.0f);
    release(20.0f, false);
    // A press and release with no drag opens the editor with the whole value text selected, as a
    // child of the box inset by 2 px on every side of 80×40.
    ASSERT_TRUE(box.isEditing());
    ASSERT_NE(box.getEditor(), nullptr);
    EXPECT_EQ(box.getEditor()->getText(), "100");
    EXPECT_EQ(box.getEditor()->getHighlightedText(), "100");
    EXPECT_EQ(box.getEditor()->getParentComponent(), &box);
    EXPECT_EQ(box.getEditor()->getBounds(), juce::Rectangle<int>(2, 2, 76, 36));

    // While editing, presses and drags do nothing.
    press(20.0f);
    dragTo(0.0f);
    EXPECT_DOUBLE_EQ(box.getValue(), 100.0);
    box.getEditor()->onEscapeKey();
    EXPECT_FALSE(box.isEditing());

    // A 2-pixel wobble is still a click...
    press(20.0f);
    // 2 px is under the 3-px threshold, and release says not dragged, so this still counts as a
    // click.
    dragTo(22.0f);
    release(22.0f, false);
    EXPECT_TRUE(box.isEditing());
    box.getEditor()->onEscapeKey();

    // ...unless the mouse counted as dragged; a real drag never opens the editor.
    press(20.0f);
    dragTo(22.0f);
    release(22.0f, true);
    EXPECT_FALSE(box.isEditing());
    press(20.0f);
    dragTo(10.0f);
    release(10.0f, true);
    EXPECT_FALSE(box.isEditing());
}

TEST_F(NumberBoxTest, EditorFiltersCommitsAndCancels)
{
    // Collects every value passed to onValueChange to check how many commits are reported.
    std::vector<double> reported;
    box.onValueChange = [&](double v) { reported.push_back(v); };

    box.startTextEditing();
    auto* editor = box.getEditor();
    ASSERT_NE(editor, nullptr);
    editor->setText({}, false);
    editor->insertTextAtCaret("-abc12.x3456789");
    // Letters and the dot after the first are dropped as well as the minus.
    EXPECT_EQ(editor->getText(), "12.34"); // no minus for a range starting at 0, at most 5 characters

    editor->setText("250.7", false);
    // Return commits 250.7 snapped to the whole-step interval, giving 251. The editor is removed
    // from the box and the change is reported exactly once.
    editor->onReturnKey();
    EXPECT_FALSE(box.isEditing());
    EXPECT_EQ(box.getNumChildComponents(), 0);
    EXPECT_DOUBLE_EQ(box.getValue(), 251.0);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_DOUBLE_EQ(reported.back(), 251.0);

    box.startTextEditing();
    box.getEditor()->setText("9999", false);
    // Losing focus also commits, and 9999 is clamped to 400.
    box.getEditor()->onFocusLost();
    EXPECT_DOUBLE_EQ(box.getValue(), 400.0);

    box.startTextEditing();
    box.getEditor()->setText("nonsense", false);
    // Unparsable text commits as 0, which is inside this range.
    box.getEditor()->onReturnKey();
    EXPECT_DOUBLE_EQ(box.getValue(), 0.0);

    box.setValue(42.0, juce::dontSendNotification);
    box.startTextEditing();
    box.getEditor()->setText("300", false);
    // Escape throws the typed text away and keeps 42.
    box.getEditor()->onEscapeKey();
    EXPECT_DOUBLE_EQ(box.getValue(), 42.0);
    EXPECT_FALSE(box.isEditing());
}

TEST_F(NumberBoxTest, SignedFractionalRangeAllowsMinusAndTwoDecimals)
{
    // A range below zero lets the minus through, and a 0.01 interval shows two decimals.
    box.setRange(-36.0, 36.0, 0.01);
    box.setValue(-12.35, juce::dontSendNotification);
    box.startTextEditing();
    auto* editor = box.getEditor();
    EXPECT_EQ(editor->getText(), "-12.35");
    editor->setText({}, false);
    editor->insertTextAtCaret("-1234.56789");
    EXPECT_EQ(editor->getText(), "-1234.56"); // 7 + 1 characters
    editor->setText("-7.126", false);
    // -7.126 is snapped to the 0.01 interval, giving -7.13. EXPECT_NEAR is used because 0.01 steps
    // are not exact in binary.
    editor->onReturnKey();
    EXPECT_NEAR(box.getValue(), -7.13, 1e-6);
}

TEST_F(NumberBoxTest, ValueTextUsesAdaptiveDecimalsAndTheSuffix)
{
    // An unstyled box on its own, so only its range and formatter decide the text.
    ui_core::NumberBox plain("lag");
    plain.setRange(0.0, 100.0, 0.0001);
    // The cases pin the chosen decimals: 0.0042 keeps four, 0.5 keeps two, 12.26 and 0 keep one,
    // and a whole-step range keeps none, so 12.6 rounds to 13.
    EXPECT_EQ(plain.formatValue(0.0042), "0.0042 samples");
    EXPECT_EQ(plain.formatValue(0.5), "0.50 samples");
    EXPECT_EQ(plain.formatValue(12.26), "12.3 samples");
    EXPECT_EQ(plain.formatValue(0.0), "0.0 samples");
    plain.setRange(0.0, 100.0, 1.0);
    EXPECT_EQ(plain.formatValue(12.6), "13 samples");
    plain.valueFormatter = [](double v) { return juce::String(v * 2.0, 0) + " ms"; };
    // The suffix is appended after a custom formatter's own text.
    EXPECT_EQ(plain.formatValue(3.0), "6 ms samples");
}

TEST_F(NumberBoxTest, DisabledBoxPaintsAtReducedOpacity)
{
    // Opaque white text in a large font makes the value area reach full alpha when enabled, so the
    // disabled alpha can be compared with 255.
    auto style = box.getStyle();
    style.valueColour = juce::Colours::white;
    style.captionColour = juce::Colours::white;
    style.valueFont = ui_core::FontCatalog::mono(ui_core::FontWeight::Regular, 24.0f);
    box.setStyle(style);

    const auto enabled = snapshot(box);
    box.setEnabled(false);
    const auto disabled = snapshot(box);
    const auto valueArea = juce::Rectangle<int>(0, 20, 80, 20);
    const auto captionArea = juce::Rectangle<int>(0, 0, 80, 20);
    EXPECT_EQ(maxAlpha(enabled, valueArea), 255);
    // 40 % of 255 is 102; the caption dims by the same factor.
    EXPECT_NEAR(maxAlpha(disabled, valueArea), 102, 2);
    EXPECT_NEAR(maxAlpha(disabled, captionArea), maxAlpha(enabled, captionArea) * 0.4, 2);
}

TEST_F(NumberBoxTest, StateFillsFollowHoverDragAndEditing)
{
    const auto& style = box.getStyle();
    // (4, 20) lies at the left edge, mid-height, where only a state fill can be painted; it is
    // transparent while idle.
    const auto corner = [this] { return snapshot(box).getPixelAt(4, 20); };
    EXPECT_EQ(corner().getAlpha(), 0);

    box.mouseEnter(mouseAt(box, { 40, 20 }));
    // The hover fill shows at 30 % alpha.
    EXPECT_TRUE(colourNear(corner(), faded(style.hoverFill, 0.3f)));
    // The 1-px border is centred on the edge: the clip keeps half of it.
    EXPECT_TRUE(colourNear(snapshot(box).getPixelAt(40, 0),
                           faded(style.hoverFill, 0.3f).overlaidWith(faded(style.hoverBorder, 0.3f)), 3));

    // A 10-px drag passes the threshold and puts the box in its drag look, filled at 50 % alpha.
    press(20.0f);
    dragTo(10.0f);
    EXPECT_TRUE(colourNear(corner(), faded(style.dragFill, 0.5f)));
    // Released as dragged, so no editor opens before the editing check below.
    release(10.0f, true);

    box.startTextEditing();
    // The editing fill shows at 80 % alpha.
    EXPECT_TRUE(colourNear(corner(), faded(style.editingFill, 0.8f)));
    box.getEditor()->onEscapeKey();

    box.setEnabled(false);
    EXPECT_EQ(corner().getAlpha(), 0); // no state fills while disabled
}

TEST_F(NumberBoxTest, OutlineIsStrokedOnTheBoundsSoOnlyItsInnerHalfShows)
{
    // An opaque black fill and an opaque white 2-px border make edge pixels and inside pixels easy
    // to tell apart.
    auto style = box.getStyle();
    style.hoverFill = juce::Colours::black;
    style.hoverFillAlpha = 1.0f;
    style.hoverBorder = juce::Colours::white;
    style.hoverBorderAlpha = 1.0f;
    style.borderWidth = 2.0f;
    box.setStyle(style);
    box.mouseEnter(mouseAt(box, { 40, 20 }));
    const auto image = snapshot(box);

    // A 2-px line centred on the edge: its outer pixel is clipped away, its inner one lands on the edge row.
    for (const auto edge : { juce::Point<int>(40, 0), juce::Point<int>(40, 39), juce::Point<int>(0, 30),
                             juce::Point<int>(79, 30) })
        EXPECT_TRUE(colourNear(image.getPixelAt(edge.x, edge.y), juce::Colours::white, 3)) << edge.toString();
    for (const auto inside : { juce::Point<int>(40, 1), juce::Point<int>(40, 38), juce::Point<int>(1, 30),
                               juce::Point<int>(78, 30) })
        EXPECT_TRUE(colourNear(image.getPixelAt(inside.x, inside.y), juce::Colours::black, 3)) << inside.toString();
}

TEST_F(NumberBoxTest, EqualStyleRepaintsNothingAndRoleTakesItsTokens)
{
    // Counts repaints of the box from here on; setting a style equal to the current one must cost
    // none.
    RepaintProbe probe(box);
    box.setStyle(ui_core::NumberBoxRoles::LatencyCompensation());
    EXPECT_EQ(probe.repaints(), 0);

    // Each role field is compared against the palette entry it is built from, with defaults
    // restored by the fixture.
    const auto& c = DesignTokens::Semantic::color();
    const auto role = ui_core::NumberBoxRoles::LatencyCompensation();
    EXPECT_EQ(role.valueFont.getTypefacePtr(), ui_core::FontCatalog::monoRegular());
    EXPECT_FLOAT_EQ(role.valueFont.getHeight(), 15.0f);
    EXPECT_EQ(role.captionFont.getTypefacePtr(), ui_core::FontCatalog::interMedium());
    EXPECT_FLOAT_EQ(role.captionFont.getExtraKerningFactor(), 0.1f);
    EXPECT_EQ(role.captionColour, c[11]);
    EXPECT_EQ(role.valueColour, c[45]);
    EXPECT_EQ(role.editingTextColour, c[9]);
    EXPECT_EQ(role.hoverFill, c[2]);
    EXPECT_EQ(role.editingFill, c[0]);
    EXPECT_EQ(role.hoverBorder, c[17]);
    EXPECT_EQ(role.innerMarginX, 2);
    EXPECT_TRUE(role.valueSuffix.isEmpty());

    auto changed = role;
    // Changing only the drag sensitivity still counts as a different style and repaints.
    changed.dragSensitivity = 8.0f;
    box.setStyle(changed);
    EXPECT_GT(probe.repaints(), 0);
}

class KnobTest : public ::testing::Test
{
protected:
    // A 40×40 knob over 1..1024 in whole steps at 50, with the standard entry style set before any
    // double-click opens the entry.
    KnobTest()
    {
        ThemeOverrides::instance().restoreDefaults();
        knob.setRange(1.0, 1024.0, 1.0);
        knob.setValue(50.0, juce::dontSendNotification);
        knob.setBounds(0, 0, 40, 40);
        knob.getTextEntry().setStyle(ui_core::SliderTextEntryRoles::Standard());
    }
    ~KnobTest() override { runPendingMessages(); }

    // A double-click at the knob's centre, with a click count of 2.
    void doubleClick() { knob.mouseDoubleClick(mouseAt(knob, { 20, 20 }, leftButton(), 2)); }

    ui_core::Rotary3DKnob knob { ui_core::Rotary3DRoles::Accent() };
};

TEST_F(KnobTest, IntegerEntryShowsTheRoundedValueAndFiltersInput)
{
    knob.setValue(50.4, juce::dontSendNotification);
    doubleClick();
    auto& entry = knob.getTextEntry();
    ASSERT_TRUE(entry.isActive());
    auto* editor = entry.getEditor();
    ASSERT_NE(editor, nullptr);
    // 50.4 shows as 50 because the interval is a whole step, and it is preselected.
    EXPECT_EQ(editor->getText(), "50");
    EXPECT_EQ(editor->getHighlightedText(), "50");
    EXPECT_EQ(editor->getParentComponent(), &knob);
    // The editor is 50 wide, centred on the 40-px knob, so it reaches 5 px past each side.
    EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(-5, 0, 50, 40));
    EXPECT_EQ(editor->getFont().getTypefacePtr(), ui_core::FontCatalog::monoRegular());

    editor->setText({}, false);
    editor->insertTextAtCaret("abc");
    // Letters alone leave the field empty.
    EXPECT_TRUE(editor->getText().isEmpty());
    editor->insertTextAtCaret("12x34567");
    // Non-digits are dropped and at most six characters stay: "12x34567" becomes "123456".
    EXPECT_EQ(editor->getText(), "123456");

    // A second double-click while active changes nothing.
    doubleClick();
    EXPECT_EQ(entry.getEditor(), editor);
}

TEST_F(KnobTest, FractionalEntryShowsTwoDecimalsAndAllowsEightCharacters)
{
    knob.setRange(-36.0, 36.0, 0.01);
    knob.setValue(3.14159, juce::dontSendNotification);
    doubleClick();
    auto* editor = knob.getTextEntry().getEditor();
    ASSERT_NE(editor, nullptr);
    // 3.14159 shows with two decimals as 3.14.
    EXPECT_EQ(editor->getText(), "3.14");
    editor->setText({}, false);
    editor->insertTextAtCaret("-12.3456789");
    // Eight characters are kept, including the minus, even though that is four decimals.
    EXPECT_EQ(editor->getText(), "-12.3456");
    editor->onReturnKey();
    // The commit snaps -12.3456 to the 0.01 interval, giving -12.35.
    EXPECT_NEAR(knob.getValue(), -12.35, 1e-6);
}

TEST_F(KnobTest, EntryCommitsSnappedAndClampedValuesOrCancels)
{
    auto& entry = knob.getTextEntry();
    doubleClick();
    entry.getEditor()->setText("77.6", false);
    // 77.6 snaps to 78; committing removes the editor from the knob entirely.
    entry.getEditor()->onReturnKey();
    EXPECT_FALSE(entry.isActive());
    EXPECT_EQ(entry.getEditor(), nullptr);
    EXPECT_EQ(knob.getNumChildComponents(), 0);
    EXPECT_DOUBLE_EQ(knob.getValue(), 78.0);

    doubleClick();
    entry.getEditor()->setText("5000", false);
    // Losing focus commits, and 5000 is clamped to the top of the range, 1024.
    entry.getEditor()->onFocusLost();
    EXPECT_DOUBLE_EQ(knob.getValue(), 1024.0);

    doubleClick();
    entry.getEditor()->setText("-", false);
    entry.getEditor()->onReturnKey();
    EXPECT_DOUBLE_EQ(knob.getValue(), 1.0); // unparsable is 0, clamped into the range

    knob.setValue(300.0, juce::dontSendNotification);
    doubleClick();
    entry.getEditor()->setText("12", false);
    entry.getEditor()->onEscapeKey();
    EXPECT_FALSE(entry.isActive());
    EXPECT_DOUBLE_EQ(knob.getValue(), 300.0);
}

// A getter and setter replace the knob's own value for one entry. The entry shows 12.7 rounded to
// 13, writes 40.2 snapped to 40 to the setter, leaves the knob at 50, and clears both callbacks
// afterwards.
TEST_F(KnobTest, GetterAndSetterServeOneEntry)
{
    auto& entry = knob.getTextEntry();
    double written = -1.0;
    entry.valueGetter = [] { return 12.7; };
    entry.valueSetter = [&](double v) { written = v; };
    doubleClick();
    EXPECT_EQ(entry.getEditor()->getText(), "13");
    entry.getEditor()->setText("40.2", false);
    entry.getEditor()->onReturnKey();
    EXPECT_DOUBLE_EQ(written, 40.0);
    EXPECT_DOUBLE_EQ(knob.getValue(), 50.0);
    EXPECT_FALSE(entry.valueGetter);
    EXPECT_FALSE(entry.valueSetter);
}

TEST_F(KnobTest, BackdropInsideTheKnobHasItsRoundedCorners)
{
    auto entryStyle = knob.getTextEntry().getStyle();
    entryStyle.backdropColour = juce::Colours::white;
    knob.getTextEntry().setStyle(entryStyle);
    // Visible because the snapshot below paints the knob.
    knob.setVisible(true);
    doubleClick();
    ASSERT_TRUE(knob.getTextEntry().isActive());
    knob.getTextEntry().getEditor()->setText({}, false);
    const auto image = snapshot(knob);

    // Radius 6: the corner pixels stay clear, the pixels just inside the corner arc and along the edges are
    // backdrop. The knob's ring never reaches these corner pixels.
    for (const auto corner : { juce::Point<int>(0, 0), juce::Point<int>(39, 0), juce::Point<int>(0, 39),
                               juce::Point<int>(39, 39) })
        EXPECT_EQ(image.getPixelAt(corner.x, corner.y).getAlpha(), 0) << corner.toString();
    for (const auto inner : { juce::Point<int>(3, 3), juce::Point<int>(36, 3), juce::Point<int>(3, 36),
                              juce::Point<int>(36, 36), juce::Point<int>(20, 0), juce::Point<int>(0, 20) })
        EXPECT_TRUE(colourNear(image.getPixelAt(inner.x, inner.y), juce::Colours::white, 3)) << inner.toString();
    knob.getTextEntry().getEditor()->onEscapeKey();
}

TEST_F(KnobTest, OverlayParentHoldsTheEditorAndItsBackdrop)
{
    juce::Component overlay;
    overlay.setBounds(0, 0, 300, 200);
    overlay.addAndMakeVisible(knob);
    // The knob sits at (100, 50) inside the overlay. The editor and the backdrop are placed in
    // overlay coordinates: the editor at the same −5 offset as inside the knob, and the backdrop 2
    // px larger on every side.
    knob.setBounds(100, 50, 40, 40);
    knob.getTextEntry().setOverlayParent(&overlay);

    doubleClick();
    auto& entry = knob.getTextEntry();
    ASSERT_NE(entry.getEditor(), nullptr);
    EXPECT_EQ(entry.getEditor()->getParentComponent(), &overlay);
    EXPECT_EQ(entry.getEditor()->getBounds(), juce::Rectangle<int>(95, 50, 50, 40));
    ASSERT_NE(entry.getBackdrop(), nullptr);
    EXPECT_EQ(entry.getBackdrop()->getBounds(), juce::Rectangle<int>(93, 48, 54, 44));
    // The editor is added last, so it lies above the knob and the backdrop.
    EXPECT_EQ(overlay.getIndexOfChildComponent(entry.getEditor()), overlay.getNumChildComponents() - 1);

    entry.getEditor()->onEscapeKey();
    // Escape removes both the editor and the backdrop, leaving only the knob.
    EXPECT_EQ(overlay.getNumChildComponents(), 1);
    // The knob is a fixture member that outlives this local overlay, so it is detached first.
    overlay.removeChildComponent(&knob);
}

TEST_F(KnobTest, DoubleClickHandlerReplacesTheEntryAndPressesWaitForIt)
{
    int handled = 0;
    // While a double-click handler is set, the handler runs instead of the entry.
    knob.onDoubleClick = [&](const juce::MouseEvent&) { ++handled; };
    doubleClick();
    EXPECT_EQ(handled, 1);
    EXPECT_FALSE(knob.getTextEntry().isActive());

    knob.onDoubleClick = nullptr;
    doubleClick();
    // With the entry open, a press does not start a knob drag; after Escape the same press does.
    knob.mouseDown(mouseAt(knob, { 20, 20 }, leftButton()));
    EXPECT_FALSE(knob.isDraggingKnob());
    knob.getTextEntry().getEditor()->onEscapeKey();
    knob.mouseDown(mouseAt(knob, { 20, 20 }, leftButton()));
    EXPECT_TRUE(knob.isDraggingKnob());
    knob.mouseUp(mouseAt(knob, { 20, 20 }, {}));
    EXPECT_FALSE(knob.isDraggingKnob());
}

TEST(KnobGeometry, RimAndPointerFollowTheSize)
{
    struct Case
    {
        int size;
        float rim, pointer, corner;
    };
    // Sizes 60 and 61 fall on either side of a step in rim and pointer width. The pointer corner
    // is half the pointer width in every case listed, including the small 10-px knob.
    for (const auto& c : { Case { 60, 0.8f, 3.0f, 1.5f }, Case { 61, 1.0f, 4.0f, 2.0f }, Case { 10, 0.8f, 1.8f, 0.9f } })
    {
        SCOPED_TRACE(c.size);
        ui_core::Rotary3DKnob knob(ui_core::Rotary3DRoles::Accent());
        // The bounds are 20 px taller than wide, and geometry().c still equals the width.
        knob.setBounds(0, 0, c.size, c.size + 20);
        const auto g = knob.geometry();
        EXPECT_FLOAT_EQ(g.c, (float) c.size);
        EXPECT_FLOAT_EQ(g.rimWidth, c.rim);
        EXPECT_NEAR(g.pointerWidth, c.pointer, 1e-5f);
        EXPECT_NEAR(g.pointerCorner, c.corner, 1e-5f);
    }
    ui_core::Rotary3DStyle thin;
    thin.pointerWidth = 1.0f;
    ui_core::Rotary3DKnob knob(thin);
    knob.setBounds(0, 0, 100, 100);
    // A style asking for a 1-px pointer still gets 2 px at 100 px, with a corner of 1.
    EXPECT_FLOAT_EQ(knob.geometry().pointerWidth, 2.0f);
    EXPECT_FLOAT_EQ(knob.geometry().pointerCorner, 1.0f);
}

TEST(KnobGeometry, NormIsAClampedProportion)
{
    ui_core::Rotary3DKnob knob;
    knob.setRange(0.0, 200.0, 1.0);
    knob.setValue(50.0, juce::dontSendNotification);
    // (50 − 0) / 200 = 0.25.
    EXPECT_DOUBLE_EQ(knob.norm(), 0.25);
    knob.setRange(5.0, 5.0, 0.0);
    // An empty range gives 0 instead of dividing by zero.
    EXPECT_DOUBLE_EQ(knob.norm(), 0.0);
}

class KnobPaintingTest : public ::testing::Test
{
protected:
    KnobPaintingTest()
    {
        // Pure, distinct colours let pixel checks tell the track, value arc, pointer and body
        // apart.
        style.trackColour = juce::Colour(0xff0000ff);
        style.valueColour = juce::Colour(0xffff0000);
        style.pointerColour = juce::Colour(0xff00ff00);
        style.bodyColour = juce::Colour(0xff404040);
        knob.setStyle(style);
        knob.setRange(0.0, 100.0, 1.0);
        knob.setBounds(0, 0, 100, 100);
        knob.setVisible(true);
    }

    // The pixel on the track at an angle measured clockwise from 3 o'clock.
    static juce::Colour trackPixel(const juce::Image& image, float angle)
    {
        // Subtracting 0.5 turns a point on the circle into the index of the pixel that holds it.
        const float radius = 50.0f - 1.5f;
        return image.getPixelAt(juce::roundToInt(50.0f + radius * std::cos(angle) - 0.5f),
                                juce::roundToInt(50.0f + radius * std::sin(angle) - 0.5f));
    }

    // The pixel on the pointer's axis at an angle, 60 % of the body radius from the centre.
    static juce::Colour pointerPixel(const juce::Image& image, float angle)
    {
        const float radius = 0.6f * 36.0f;
        return image.getPixelAt(juce::roundToInt(50.0f + radius * std::cos(angle) - 0.5f),
                                juce::roundToInt(50.0f + radius * std::sin(angle) - 0.5f));
    }

    // The pointer as it shows: its colour under the white sheen that lies over most of it.
    juce::Colour litPointer() const { return style.pointerColour.overlaidWith(juce::Colours::white.withAlpha(0.15f)); }

    ui_core::Rotary3DStyle style;
    ui_core::Rotary3DKnob knob;
};

TEST_F(KnobPaintingTest, ValueArcEndsWhereTheValueSays)
{
    const float pi = juce::MathConstants<float>::pi;
    struct Case
    {
        double value;
        float endAngle;
    };
    // The arc runs clockwise from 0.75π (7:30) over 1.5π in proportion to the value: 25 gives
    // 0.75π + 0.375π = 1.125π, and 100 gives 2.25π (4:30).
    for (const auto& c : { Case { 0.0, 0.75f * pi }, Case { 50.0, 1.5f * pi }, Case { 25.0, 1.125f * pi },
                           Case { 100.0, 2.25f * pi } })
    {
        SCOPED_TRACE(c.value);
        knob.setValue(c.value, juce::dontSendNotification);
        const auto image = snapshot(knob);
        // Samples 0.12 rad on either side of the arc's end. The value-side check is skipped at 0
        // and the track-side check at 100, where that part of the arc does not exist.
        if (c.value > 0.0)
        {
            EXPECT_TRUE(colourNear(trackPixel(image, c.endAngle - 0.12f), style.valueColour, 4));
        }
        if (c.value < 100.0)
        {
            EXPECT_TRUE(colourNear(trackPixel(image, c.endAngle + 0.12f), style.trackColour, 4));
        }
        EXPECT_TRUE(colourNear(pointerPixel(image, c.endAngle), litPointer(), 4));
        // The gap at the bottom between 4:30 and 7:30 stays empty.
        EXPECT_EQ(trackPixel(image, 0.5f * pi).getAlpha(), 0);
    }
}

TEST_F(KnobPaintingTest, DisabledKnobHasNoPointerAndHoverBrightensTheBody)
{
    knob.setValue(50.0, juce::dontSendNotification);
    const auto enabled = snapshot(knob);
    knob.setEnabled(false);
    const auto disabled = snapshot(knob);
    EXPECT_GT(countPixels(enabled, litPointer(), 4), 20);
    // A tolerance of 60 finds no pointer-coloured pixel at all once the knob is disabled.
    EXPECT_EQ(countPixels(disabled, litPointer(), 60), 0);
    knob.setEnabled(true);

    // (50, 62) is a body pixel below the centre. Hover brightens it, and leaving restores exactly
    // the idle colour.
    const auto idleCentre = snapshot(knob).getPixelAt(50, 62);
    knob.mouseEnter(mouseAt(knob, { 50, 50 }));
    const auto hoverCentre = snapshot(knob).getPixelAt(50, 62);
    EXPECT_GT(hoverCentre.getBrightness(), idleCentre.getBrightness());
    knob.mouseExit(mouseAt(knob, { 50, 50 }));
    EXPECT_EQ(snapshot(knob).getPixelAt(50, 62), idleCentre);
}

TEST_F(KnobPaintingTest, HighDensityPaintingKeepsTheGeometry)
{
    knob.setValue(50.0, juce::dontSendNotification);
    juce::Image image(juce::Image::ARGB, 200, 200, true);
    {
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(2.0f));
        knob.paintEntireComponent(g, true);
    }
    const float pi = juce::MathConstants<float>::pi;
    // Under a 2× transform the track radius of 48.5 becomes 97 image pixels from the centre at
    // (100, 100).
    const float radius = 2.0f * 48.5f;
    auto at = [&](float angle) {
        return image.getPixelAt(juce::roundToInt(100.0f + radius * std::cos(angle) - 0.5f),
                                juce::roundToInt(100.0f + radius * std::sin(angle) - 0.5f));
    };
    EXPECT_TRUE(colourNear(at(1.5f * pi - 0.1f), style.valueColour, 4));
    EXPECT_TRUE(colourNear(at(1.5f * pi + 0.1f), style.trackColour, 4));
    // The body is sharp at 2x: just inside its edge it is body-coloured, just outside transparent.
    EXPECT_GT(image.getPixelAt(100, 100 + 70).getAlpha(), 250);
    EXPECT_EQ(image.getPixelAt(100, 100 + 75).getAlpha(), 0);
}

TEST_F(KnobPaintingTest, ZeroSizeKnobPaintsNothing)
{
    knob.setBounds(0, 0, 0, 0);
    juce::Image image(juce::Image::ARGB, 10, 10, true);
    juce::Graphics g(image);
    // paint() is called directly at zero size and must draw nothing into the image.
    knob.paint(g);
    EXPECT_EQ(maxAlpha(image, image.getBounds()), 0);
}

TEST_F(KnobPaintingTest, EqualStyleRepaintsNothing)
{
    RepaintProbe probe(knob);
    knob.setStyle(style);
    EXPECT_EQ(probe.repaints(), 0);
    auto changed = style;
    changed.trackWidth = 4.0f;
    knob.setStyle(changed);
    EXPECT_GT(probe.repaints(), 0);
}

TEST_F(NumberBoxTest, OpenedEditorsSelectInTheThemedColours)
{
    const auto& c = DesignTokens::Semantic::color();
    // A knob of its own next to the fixture's box, so both kinds of editor are checked against the
    // same theme.
    ui_core::Rotary3DKnob knob { ui_core::Rotary3DRoles::Accent() };
    knob.setBounds(0, 0, 40, 40);
    knob.getTextEntry().setStyle(ui_core::SliderTextEntryRoles::Standard());
    knob.mouseDoubleClick(mouseAt(knob, { 20, 20 }, leftButton(), 2));
    box.startTextEditing();

    struct Case
    {
        const char* name;
        juce::TextEditor* editor;
        juce::Colour text, caret;
    };
    // The number box's caret takes its editing text colour; the knob's entry has a caret colour of its own.
    for (const auto& e : { Case { "number box", box.getEditor(), c[9], c[9] },
                           Case { "knob entry", knob.getTextEntry().getEditor(), c[7], c[49] } })
    {
        SCOPED_TRACE(e.name);
        ASSERT_NE(e.editor, nullptr);
        // Both editors open with their whole text selected.
        EXPECT_EQ(e.editor->getHighlightedText(), e.editor->getText());
        EXPECT_EQ(e.editor->findColour(juce::TextEditor::highlightedTextColourId), e.text);
        // The selection background is the text colour at 30 % alpha.
        EXPECT_EQ(e.editor->findColour(juce::TextEditor::highlightColourId), e.text.withMultipliedAlpha(0.3f));
        EXPECT_EQ(e.editor->findColour(juce::CaretComponent::caretColourId), e.caret);
        EXPECT_EQ(e.editor->findColour(juce::TextEditor::textColourId), e.text);
    }
    // Both editors are closed before the knob and the box are destroyed.
    knob.getTextEntry().end(false);
    box.getEditor()->onEscapeKey();
}

TEST(KnobRoles, AccentTakesItsTokens)
{
    ThemeOverrides::instance().restoreDefaults();
    const auto& c = DesignTokens::Semantic::color();
    const auto accent = ui_core::Rotary3DRoles::Accent();
    EXPECT_EQ(accent.trackColour, c[11].withAlpha(0.2f));
    EXPECT_EQ(accent.valueColour, c[45]);
    EXPECT_EQ(accent.bodyColour, c[3]);
    EXPECT_EQ(accent.pointerColour, c[45]);
    // The start and end angles are 0.75π and 2.25π, the ends of the arc checked in the painting
    // tests.
    EXPECT_NEAR(accent.startAngle, 2.35619f, 1e-5f);
    EXPECT_NEAR(accent.endAngle, 7.06858f, 1e-5f);

    const auto entry = ui_core::SliderTextEntryRoles::Standard();
    EXPECT_EQ(entry.textColour, c[7]);
    EXPECT_EQ(entry.caretColour, c[49]);
    EXPECT_EQ(entry.backdropColour, c[4].withAlpha(0.85f));
    EXPECT_FLOAT_EQ(entry.backdropCornerRadius, 6.0f);
}
} // namespace
