// Inline combo boxes with their parameter attachment and factories, the self-painted combo box and the popup look.
#include "WidgetTestSupport.h"
#include "support/StubProcessor.h"

#include "design/DesignTokens.h"
#include "processor/ParameterIds.h"
#include "widgets/ComboBox.h"
#include "widgets/InlineComboBox.h"
#include "widgets/InlineComboBoxAttachment.h"
#include "editor/strip/InlineComboBoxFactory.h"

#include <thread>

namespace
{
// The choices of the "captureLength" and "timeWindow" parameters, as the parameter layout gives them.
const juce::StringArray kCaptureLengthLabels { "16k", "32k", "64k", "128k" };
const juce::StringArray kTimeWindowLabels { "500", "1k", "2k", "4k", "8k" };
using namespace widget_test;

// The smallest processor that owns a parameter state with an undo manager, as the plug-in does.
class ChoiceProcessor : public test_support::StubProcessor
{
public:
    // The undo manager is declared before the state, so it is already constructed when its address
    // is handed to the state's constructor.
    ChoiceProcessor() : state(*this, &undo, "PARAMETERS", layout()) {}

    // Both choice parameters default to index 2. The float parameter is there so a test can try a
    // non-choice id; its default of 0 in the range -36 to 36 sits at normalised 0.5.
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        l.add(std::make_unique<juce::AudioParameterChoice>(juce::ParameterID { ParameterIds::captureLength, 0 },
                                                           "Capture Length",
                                                           juce::StringArray { "16k", "32k", "64k", "128k" }, 2));
        l.add(std::make_unique<juce::AudioParameterChoice>(juce::ParameterID { ParameterIds::timeWindow, 0 },
                                                           "Time Window",
                                                           juce::StringArray { "500", "1k", "2k", "4k", "8k" }, 2));
        l.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID { ParameterIds::scaleX, 0 }, "Scale X",
                                                          juce::NormalisableRange<float>(-36.0f, 36.0f, 0.01f), 0.0f));
        return l;
    }

    // Looks the id up in the state and casts the result to the choice type. The tests call it only
    // with the two choice ids from the layout.
    juce::AudioParameterChoice& choice(const char* id)
    {
        return *dynamic_cast<juce::AudioParameterChoice*>(state.getParameter(id));
    }

    juce::UndoManager undo;
    juce::AudioProcessorValueTreeState state;
};

// Counts value changes and gesture starts and ends separately. The conditional picks which counter
// to bump by reference, so one listener can check that a single choice opens and closes exactly
// one gesture.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged(int, float) override { ++changes; }
    void parameterGestureChanged(int, bool starting) override { ++(starting ? begins : ends); }
    int changes = 0, begins = 0, ends = 0;
};

class InlineComboAttachmentTest : public ::testing::Test
{
protected:
    InlineComboAttachmentTest()
    {
        // Puts the theme back to its defaults, so a style left by another test cannot change the
        // colours the boxes pick up.
        ThemeOverrides::instance().restoreDefaults();
        // Let the state write its initial values, so that only the changes below reach the undo history.
        runMessagesFor(250);
        processor.undo.clearUndoHistory();
    }
    // Drains queued messages while the processor and its state are still alive, because the
    // members are destroyed only after this body returns.
    ~InlineComboAttachmentTest() override { runPendingMessages(); }

    ChoiceProcessor processor;
};

// Box ids are the choice index plus one. The default index 2 shows as id 3 ("2k"), index 4 as id 5
// ("8k"), and 0 as "500". The box follows each change without the message loop being run in
// between.
TEST_F(InlineComboAttachmentTest, BoxFollowsTheParameter)
{
    auto box = ui_core::InlineComboBoxFactory::makeTimeWindowCombo(kTimeWindowLabels);
    ui_panels::InlineComboBoxAttachment attachment(processor.state, ParameterIds::timeWindow, *box);
    ASSERT_TRUE(attachment.isConnected());
    EXPECT_EQ(box->getSelectedId(), 3);
    EXPECT_EQ(box->getDisplayedText(), "2k");

    auto& parameter = processor.choice(ParameterIds::timeWindow);
    parameter.setValueNotifyingHost(parameter.convertTo0to1(4.0f));
    EXPECT_EQ(box->getSelectedId(), 5);
    EXPECT_EQ(box->getDisplayedText(), "8k");
    parameter.setValueNotifyingHost(0.0f);
    EXPECT_EQ(box->getDisplayedText(), "500");
}

// A change made on another thread is not visible after the queue is drained. It reaches the box
// only when servePendingChange is called. The second call leaves the user's id 1 in place, so a
// pending change is applied once and then forgotten.
TEST_F(InlineComboAttachmentTest, ChangeOffTheMessageThreadWaitsForTheOwnersTick)
{
    auto box = ui_core::InlineComboBoxFactory::makeTimeWindowCombo(kTimeWindowLabels);
    ui_panels::InlineComboBoxAttachment attachment(processor.state, ParameterIds::timeWindow, *box);
    auto& parameter = processor.choice(ParameterIds::timeWindow);

    // As a host's audio thread automates it: nothing is posted to the message queue.
    std::thread([&parameter] { parameter.setValueNotifyingHost(parameter.convertTo0to1(4.0f)); }).join();
    runPendingMessages();
    EXPECT_EQ(box->getSelectedId(), 3);

    attachment.servePendingChange();
    EXPECT_EQ(box->getDisplayedText(), "8k");
    box->setSelectedId(1);
    attachment.servePendingChange();
    EXPECT_EQ(box->getSelectedId(), 1) << "served once";
}

// Choosing id 4 sets index 3 and produces one begin, one end and one value change. The pauses
// between choices let each one land as its own undo step, which gives two steps in total. The
// values passed to onParameterChangedByBox are choice indices (2 to 3, then to 0), not normalised
// values.
TEST_F(InlineComboAttachmentTest, ChoosingAnOptionIsOneGestureAndOneUndoStep)
{
    auto box = ui_core::InlineComboBoxFactory::makeCaptureLengthCombo(kCaptureLengthLabels);
    ui_panels::InlineComboBoxAttachment attachment(processor.state, ParameterIds::captureLength, *box);
    auto& parameter = processor.choice(ParameterIds::captureLength);
    GestureCounter gestures;
    parameter.addListener(&gestures);
    std::vector<std::pair<float, float>> reported;
    attachment.onParameterChangedByBox = [&](float from, float to) { reported.emplace_back(from, to); };

    box->handleMenuResult(4);
    EXPECT_EQ(parameter.getIndex(), 3);
    EXPECT_EQ(box->getSelectedId(), 4);
    EXPECT_EQ(gestures.begins, 1);
    EXPECT_EQ(gestures.ends, 1);
    EXPECT_EQ(gestures.changes, 1);
    runMessagesFor(250);

    box->handleMenuResult(1);
    EXPECT_EQ(parameter.getIndex(), 0);
    runMessagesFor(250);
    EXPECT_EQ(processor.undo.getUndoDescriptions().size(), 2);

    // The same option again touches nothing.
    box->handleMenuResult(1);
    runMessagesFor(250);
    EXPECT_EQ(gestures.begins, 2);
    EXPECT_EQ(gestures.changes, 2);
    EXPECT_EQ(processor.undo.getUndoDescriptions().size(), 2);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_FLOAT_EQ(reported[0].first, 2.0f);
    EXPECT_FLOAT_EQ(reported[0].second, 3.0f);
    EXPECT_FLOAT_EQ(reported[1].second, 0.0f);

    // Undo walks back one choice at a time, and the box follows.
    ASSERT_TRUE(processor.undo.undo());
    runMessagesFor(100);
    EXPECT_EQ(parameter.getIndex(), 3);
    EXPECT_EQ(box->getSelectedId(), 4);
    ASSERT_TRUE(processor.undo.undo());
    runMessagesFor(100);
    EXPECT_EQ(parameter.getIndex(), 2);
    EXPECT_EQ(box->getDisplayedText(), "64k");

    parameter.removeListener(&gestures);
}

// Two ids are tried: one absent from the state and one naming a float parameter. Each leaves the
// box with no selection (-1) and empty text. A menu choice still selects locally but never reaches
// any parameter, so scaleX stays at normalised 0.5.
TEST_F(InlineComboAttachmentTest, MissingOrNonChoiceParametersLeaveTheBoxUnconnected)
{
    for (const char* id : { "noSuchParameter", ParameterIds::scaleX })
    {
        SCOPED_TRACE(id);
        ui_core::InlineComboBox box("X");
        box.addOption("a", 1);
        box.addOption("b", 2);
        ui_panels::InlineComboBoxAttachment attachment(processor.state, id, box);
        EXPECT_FALSE(attachment.isConnected());
        EXPECT_EQ(box.getSelectedId(), -1);
        EXPECT_TRUE(box.getDisplayedText().isEmpty());
        box.handleMenuResult(2);
        EXPECT_EQ(box.getSelectedId(), 2);
        EXPECT_FLOAT_EQ(processor.state.getParameter(ParameterIds::scaleX)->getValue(), 0.5f);
    }
}

// While the attachment lives it installs onSelect. Its destructor clears the callback, so a later
// choice only moves the box and the parameter keeps its default index 2.
TEST_F(InlineComboAttachmentTest, DestroyedAttachmentLetsGoOfTheBox)
{
    auto box = ui_core::InlineComboBoxFactory::makeCaptureLengthCombo(kCaptureLengthLabels);
    {
        ui_panels::InlineComboBoxAttachment attachment(processor.state, ParameterIds::captureLength, *box);
        EXPECT_TRUE(box->onSelect != nullptr);
    }
    EXPECT_TRUE(box->onSelect == nullptr);
    box->handleMenuResult(1);
    EXPECT_EQ(processor.choice(ParameterIds::captureLength).getIndex(), 2);
}

// The two plain options are ticked only when selected. The command option supplies its own ticked
// callback and shows as ticked although id 2 is selected. The popup's minimum width is the box's
// own width of 12, and the displayed text is the short label "T" rather than "time".
TEST(InlineComboBox, MenuTicksTheSelectionAndIsAtLeastAsWideAsTheBox)
{
    ui_core::InlineComboBox box("Mode");
    box.addOption("tfunc", 1);
    box.addOption("time", 2, "T");
    ui_core::InlineComboBox::Option command;
    command.label = "Reset";
    command.id = 9;
    command.ticked = [] { return true; };
    box.addOption(command);
    box.setSelectedId(2);
    box.setSize(12, 40); // narrower than any option

    const auto menu = box.buildPopupMenu();
    juce::PopupMenu::MenuItemIterator it(menu);
    std::vector<std::tuple<int, juce::String, bool>> items;
    while (it.next())
        items.emplace_back(it.getItem().itemID, it.getItem().text, it.getItem().isTicked);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], std::make_tuple(1, juce::String("tfunc"), false));
    EXPECT_EQ(items[1], std::make_tuple(2, juce::String("time"), true));
    EXPECT_EQ(items[2], std::make_tuple(9, juce::String("Reset"), true));

    const auto options = box.popupOptions();
    EXPECT_EQ(options.getMinimumWidth(), 12);
    EXPECT_EQ(options.getTargetComponent(), &box);

    EXPECT_EQ(box.getDisplayedText(), "T");
    std::vector<int> selected;
    box.onSelect = [&](int id) { selected.push_back(id); };
    // A command id goes to onSelect but leaves the selection unchanged. A result of 0 reaches
    // neither the callback nor the selection, which is why only 9 and 1 are recorded.
    box.handleMenuResult(9); // a command: reported, not selected
    EXPECT_EQ(box.getSelectedId(), 2);
    box.handleMenuResult(0); // dismissed
    box.handleMenuResult(1);
    EXPECT_EQ(box.getSelectedId(), 1);
    EXPECT_EQ(selected, (std::vector<int> { 9, 1 }));

    // An id that no option has clears the displayed text instead of keeping the previous one.
    box.setSelectedId(7);
    EXPECT_TRUE(box.getDisplayedText().isEmpty());
}

// The value text occupies rows 26 and below, so the pixel at row 25 shows only the hover fill.
// Disabled, the peak alpha is close to 0.4 × 255 = 102, and hover draws no fill at all.
TEST(InlineComboBox, DisabledBoxPaintsAtReducedOpacityAndHoverFills)
{
    ThemeOverrides::instance().restoreDefaults();
    ui_core::InlineComboBox box("Size");
    auto style = ui_core::InlineComboBoxRoles::Minimal();
    style.valueColour = juce::Colours::white;
    style.valueFont = ui_core::FontCatalog::ui(ui_core::FontWeight::SemiBold, 22.0f);
    box.setStyle(style);
    box.addOption("128k", 1);
    box.setSelectedId(1);
    box.setBounds(0, 0, 100, 50);
    box.setVisible(true);

    const juce::Rectangle<int> valueArea(0, 26, 100, 24);
    const auto enabled = snapshot(box);
    EXPECT_EQ(maxAlpha(enabled, valueArea), 255);
    EXPECT_EQ(enabled.getPixelAt(3, 25).getAlpha(), 0);

    box.mouseEnter(mouseAt(box, { 50, 25 }));
    EXPECT_TRUE(colourNear(snapshot(box).getPixelAt(3, 25), faded(style.hoverFill, 0.6f)));

    box.setEnabled(false);
    const auto disabled = snapshot(box);
    EXPECT_NEAR(maxAlpha(disabled, valueArea), 102, 2);
    EXPECT_EQ(disabled.getPixelAt(3, 25).getAlpha(), 0); // no hover fill while disabled
}

// The Minimal role takes its fonts and colours from the design tokens. Both factory boxes are 50
// high, and their option ids run from 1.
TEST(InlineComboBox, RolesFactoriesAndEqualStyles)
{
    ThemeOverrides::instance().restoreDefaults();
    const auto& c = DesignTokens::Semantic::color();
    const auto style = ui_core::InlineComboBoxRoles::Minimal();
    EXPECT_EQ(style.valueFont.getTypefacePtr(), ui_core::FontCatalog::interSemiBold());
    EXPECT_EQ(style.captionFont.getTypefacePtr(), ui_core::FontCatalog::interMedium());
    EXPECT_EQ(style.captionColour, c[11]);
    EXPECT_EQ(style.valueColour, c[45]);
    EXPECT_EQ(style.hoverFill, c[2]);
    EXPECT_FLOAT_EQ(style.hoverBorderAlpha, 0.8f);
    EXPECT_EQ(style.innerMarginX, 6);
    EXPECT_EQ(style.popup.backgroundColour, c[4]);
    EXPECT_EQ(style.popup.highlightedBackgroundColour, DesignTokens::Theme::field().background.withAlpha(0.6f));

    auto capture = ui_core::InlineComboBoxFactory::makeCaptureLengthCombo(kCaptureLengthLabels);
    auto window = ui_core::InlineComboBoxFactory::makeTimeWindowCombo(kTimeWindowLabels);
    EXPECT_EQ(capture->getCaption(), "Size");
    EXPECT_EQ(capture->getHeight(), 50);
    EXPECT_EQ(window->getHeight(), 50);
    EXPECT_TRUE(capture->getTooltip().startsWith("Number of samples used to fit the curve."));
    EXPECT_EQ(window->getTooltip(), "Time-domain window length in samples (only used in time mode).");
    ASSERT_EQ(capture->getOptions().size(), 4u);
    EXPECT_EQ(capture->getOptions()[3].label, "128k");
    EXPECT_EQ(capture->getOptions()[3].id, 4);
    ASSERT_EQ(window->getOptions().size(), 5u);
    EXPECT_EQ(window->getOptions()[0].label, "500");

    // Wide enough for "128k" and the caption inside both margins, and no wider.
    const int inner = capture->getWidth() - 12;
    const int valueWidth = (int) std::ceil(style.valueFont.getStringWidthFloat("128k"));
    const int captionWidth = (int) std::ceil(style.captionFont.getStringWidthFloat("SIZE"));
    EXPECT_EQ(inner, std::max(valueWidth, captionWidth));

    // Setting a style equal to the current one triggers no repaint. A change confined to the popup
    // colours still repaints and reaches the popup look-and-feel.
    RepaintProbe probe(*capture);
    capture->setStyle(ui_core::InlineComboBoxRoles::Minimal());
    EXPECT_EQ(probe.repaints(), 0);
    auto changed = style;
    changed.popup.textColour = juce::Colours::red;
    capture->setStyle(changed);
    EXPECT_GT(probe.repaints(), 0);
    EXPECT_EQ(capture->getPopupLookAndFeel().findColour(juce::PopupMenu::textColourId), juce::Colours::red);
}

// Every test starts from the NeutralDark style on a 200 by 40 box holding two items and a
// placeholder, with nothing selected.
class SelfPaintedComboBoxTest : public ::testing::Test
{
protected:
    SelfPaintedComboBoxTest()
    {
        ThemeOverrides::instance().restoreDefaults();
        style = ui_core::ComboBoxRoles::NeutralDark();
        combo.setStyle(style);
        combo.addItem("150%", 1);
        combo.addItem("High", 2);
        combo.setTextWhenNothingSelected("Choose");
        combo.setBounds(0, 0, 200, 40);
        combo.setVisible(true);
    }

    // Returns the first Label child of the combo box, or null when it has none.
    juce::Label* innerLabel()
    {
        for (auto* child : combo.getChildren())
            if (auto* label = dynamic_cast<juce::Label*>(child))
                return label;
        return nullptr;
    }

    ui_core::ComboBoxStyle style;
    ui_core::ComboBox combo;
};

// Fills are compared with their alpha scaled, 0.4 when idle and 0.2 when disabled. At row 0 the
// border is drawn over the fill. The disabled arrow colour must appear, and no idle arrow pixel
// may remain.
TEST_F(SelfPaintedComboBoxTest, IdleAndDisabledFieldsUseTheirStateColours)
{
    const auto idle = snapshot(combo);
    const auto idleFill = faded(style.fillIdle, 0.4f);
    EXPECT_TRUE(colourNear(idle.getPixelAt(4, 20), idleFill));
    EXPECT_TRUE(colourNear(idle.getPixelAt(100, 0), idleFill.overlaidWith(style.borderIdle), 3));

    combo.setEnabled(false);
    const auto disabled = snapshot(combo);
    const auto disabledFill = faded(style.fillDisabled, 0.2f);
    EXPECT_TRUE(colourNear(disabled.getPixelAt(4, 20), disabledFill));
    EXPECT_TRUE(colourNear(disabled.getPixelAt(100, 0), disabledFill.overlaidWith(style.borderDisabled), 3));
    EXPECT_FLOAT_EQ(style.borderDisabled.getFloatAlpha(), 0.4f);
    EXPECT_GT(countPixels(disabled, disabledFill.overlaidWith(style.arrowDisabled), 3), 3);
    EXPECT_EQ(countPixels(disabled, idleFill.overlaidWith(style.arrowIdle), 3), 0);
}

// Vivid text and placeholder colours make the ink easy to count. With the idle fill alpha at 0, no
// field fill covers the pure colours being counted.
TEST_F(SelfPaintedComboBoxTest, TextShowsTheSelectionOrThePlaceholder)
{
    auto big = style;
    big.font = ui_core::FontCatalog::ui(ui_core::FontWeight::SemiBold, 24.0f);
    big.textIdle = juce::Colours::red;
    big.placeholder = juce::Colours::lime;
    big.fillAlphaIdle = 0.0f;
    combo.setStyle(big);

    const auto nothing = snapshot(combo);
    EXPECT_GT(countPixels(nothing, juce::Colours::lime, 0), 10);
    EXPECT_EQ(countPixels(nothing, juce::Colours::red, 0), 0);

    combo.setSelectedId(2, juce::dontSendNotification);
    const auto chosen = snapshot(combo);
    const int lowerInk = countPixels(chosen, juce::Colours::red, 0);
    EXPECT_GT(lowerInk, 10);
    EXPECT_EQ(countPixels(chosen, juce::Colours::lime, 0), 0);

    big.upperCase = true;
    combo.setStyle(big);
    EXPECT_GT(countPixels(snapshot(combo), juce::Colours::red, 0), lowerInk); // "HIGH" has more ink than "High"

    // The text stops short of the arrow: content 168 wide, minus the 12-pixel arrow and an 8-pixel gap.
    EXPECT_EQ(combo.getTextArea(), juce::Rectangle<float>(16.0f, 8.0f, 148.0f, 24.0f));
    // The arrow starts at 16 + 148 + 8 = 172 and ends at 184, which is 200 minus the right margin
    // of 16. Both areas start 8 from the top and are 24 high, inside the 40-pixel box.
    EXPECT_EQ(combo.getArrowArea(), juce::Rectangle<float>(172.0f, 8.0f, 12.0f, 24.0f));
}

// The inner label stays hidden and lets clicks pass through, even after another look-and-feel is
// set. The popup look takes its font and colours from the design tokens, and reapplying an equal
// style does not repaint.
TEST_F(SelfPaintedComboBoxTest, InnerLabelStaysHiddenAndThePopupLookIsStyled)
{
    ASSERT_NE(innerLabel(), nullptr);
    EXPECT_FALSE(innerLabel()->isVisible());
    juce::LookAndFeel_V4 other;
    combo.setLookAndFeel(&other);
    EXPECT_FALSE(innerLabel()->isVisible());
    bool self = true, children = true;
    innerLabel()->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    combo.setLookAndFeel(nullptr);

    auto& popup = combo.getPopupLookAndFeel();
    EXPECT_EQ(popup.getPopupMenuFont().getTypefacePtr(), ui_core::FontCatalog::nunitoRegular());
    EXPECT_EQ(popup.findColour(juce::PopupMenu::backgroundColourId), DesignTokens::Semantic::color()[1]);
    EXPECT_EQ(popup.findColour(juce::PopupMenu::highlightedTextColourId), DesignTokens::Semantic::color()[7]);
    EXPECT_EQ(popup.findColour(juce::PopupMenu::highlightedBackgroundColourId),
              DesignTokens::Theme::field().border.withAlpha(0.2f));
    EXPECT_EQ(style.arrowWidth, 12);
    EXPECT_EQ(style.innerMarginX, 16);
    EXPECT_NEAR(style.font.getHeight(), 16.05f, 1e-3f);

    RepaintProbe probe(combo);
    combo.setStyle(ui_core::ComboBoxRoles::NeutralDark());
    EXPECT_EQ(probe.repaints(), 0);
}
} // namespace
