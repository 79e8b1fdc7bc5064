// Text labels and the styled text editor.
#include "WidgetTestSupport.h"

#include "design/DesignTokens.h"
#include "widgets/TextEditor.h"
#include "widgets/TextLabel.h"

namespace
{
using namespace widget_test;

// The control caption role gives a height of 14. Adding 4 px of inner margin above and below a
// 17.12 px font gives 26, which matches the font rounded up to 18 plus 2 × 4.
TEST(TextLabel, PreferredHeightIsTheMinimumOrTheFontWithMargins)
{
    ui_core::TextLabel caption("Scale X");
    caption.setStyle(ui_core::TextLabelRoles::ControlCaption());
    EXPECT_EQ(caption.getPreferredHeight(), 14);

    auto style = caption.getStyle();
    style.innerMarginY = 4;
    style.font = ui_core::typography::make(DesignTokens::Typography::button()).font; // 17.12 px
    caption.setStyle(style);
    EXPECT_EQ(caption.getPreferredHeight(), 26);
}

TEST(TextLabel, PaintsUpperCaseInTheStateColourAndTakesNoInput)
{
    // Theme overrides live in a shared singleton, so they are reset first; otherwise colours
    // changed by an earlier test would carry into this one.
    ThemeOverrides::instance().restoreDefaults();
    ui_core::TextLabel label("lag");
    EXPECT_FALSE(label.getWantsKeyboardFocus());
    // Both flags start true so the expectations prove that getInterceptsMouseClicks wrote false
    // into each one.
    bool self = true, children = true;
    label.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);

    ui_core::TextLabelStyle style;
    style.font = ui_core::FontCatalog::ui(ui_core::FontWeight::SemiBold, 30.0f);
    style.textColour = juce::Colour(0xffff0000);
    style.disabledTextColour = juce::Colour(0xff00ff00);
    style.background = juce::Colour(0xff000040);
    label.setStyle(style);
    label.setBounds(0, 0, 100, 40);

    // Pixel (1, 1) lies away from every glyph, so it must show the background. lowerInk counts
    // pixels that match the text colour exactly (tolerance 0) and is the baseline for the
    // upper-case comparison below.
    const auto lower = snapshot(label);
    EXPECT_TRUE(colourNear(lower.getPixelAt(1, 1), style.background));
    const int lowerInk = countPixels(lower, style.textColour, 0);
    EXPECT_GT(lowerInk, 10);

    style.upperCase = true;
    label.setStyle(style);
    EXPECT_GT(countPixels(snapshot(label), style.textColour, 0), lowerInk); // "LAG" has more ink than "lag"

    // Once disabled, no pixel may keep the enabled colour and more than 10 must carry the disabled
    // colour, so the state colour replaces the normal one instead of blending with it.
    label.setEnabled(false);
    const auto disabled = snapshot(label);
    EXPECT_EQ(countPixels(disabled, style.textColour, 0), 0);
    EXPECT_GT(countPixels(disabled, style.disabledTextColour, 0), 10);
}

TEST(TextLabel, MarginsNarrowerThanTheLabelDrawNoText)
{
    // With 50 px of width and 30 px of margin on each side, the text has -10 px to draw in. The
    // maximum alpha over the whole label must therefore be 0, which also requires the default
    // background to be fully transparent.
    ui_core::TextLabel label("wide text");
    ui_core::TextLabelStyle style;
    style.innerMarginX = 30;
    style.textColour = juce::Colours::white;
    label.setStyle(style);
    label.setBounds(0, 0, 50, 20);
    EXPECT_EQ(maxAlpha(snapshot(label), { 0, 0, 50, 20 }), 0);
}

// Each callback increments its own counter, so a test can tell which key reached which callback
// and how often. Theme overrides are reset before the editor is sized.
class StyledTextEditorTest : public ::testing::Test
{
protected:
    StyledTextEditorTest()
    {
        ThemeOverrides::instance().restoreDefaults();
        editor.setBounds(0, 0, 200, 30);
        editor.onReturnPressed = [this] { ++returns; };
        editor.onEscapePressed = [this] { ++escapes; };
        editor.onUpPressed = [this] { ++ups; };
        editor.onDownPressed = [this] { ++downs; };
        editor.onEditorFocusLost = [this] { ++focusLosses; };
    }

    ui_core::TextEditor editor { "artistName" };
    int returns = 0, escapes = 0, ups = 0, downs = 0, focusLosses = 0;
};

// A true return from keyPressed means the key was consumed. Each plain key must fire its own
// callback exactly once.
TEST_F(StyledTextEditorTest, PlainKeysGoToTheCallbacks)
{
    EXPECT_TRUE(editor.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_TRUE(editor.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_TRUE(editor.keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_TRUE(editor.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(escapes, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(downs, 1);
}

TEST_F(StyledTextEditorTest, ModifiedKeysGoToTheEditorItself)
{
    // Multi-line mode and setReturnKeyStartsNewLine make a Return that reaches the editor visible
    // as a new line. Caret position 2 is the end of "ab".
    auto style = editor.getStyle();
    style.multiLine = true;
    editor.setStyle(style);
    editor.setReturnKeyStartsNewLine(true);
    editor.setText("ab", false);
    editor.setCaretPosition(2);

    // Each of these keys carries a modifier, so none may reach its callback and all three counters
    // must stay at 0.
    editor.keyPressed(juce::KeyPress(juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, '\n'));
    editor.keyPressed(juce::KeyPress(juce::KeyPress::upKey, juce::ModifierKeys::ctrlModifier, 0));
    editor.keyPressed(juce::KeyPress(juce::KeyPress::downKey, juce::ModifierKeys::altModifier, 0));
    EXPECT_EQ(returns, 0);
    EXPECT_EQ(ups, 0);
    EXPECT_EQ(downs, 0);

    // Without a callback the plain key reaches the editor too: Return starts a new line here.
    editor.onReturnPressed = nullptr;
    // The text and caret are set again because the earlier Shift+Return may already have inserted
    // a newline.
    editor.setText("ab", false);
    editor.setCaretPosition(2);
    editor.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(editor.getText(), "ab\n");
}

TEST_F(StyledTextEditorTest, FocusLossIsReported)
{
    // focusLost is called directly, with no real focus change, and must still fire
    // onEditorFocusLost exactly once.
    editor.focusLost(juce::Component::focusChangedDirectly);
    EXPECT_EQ(focusLosses, 1);
}

TEST_F(StyledTextEditorTest, StyleSetsColoursFlagsAndIndents)
{
    // Starts from the artist-name role and overrides readOnly and both indents, to check that
    // these fields pass through setStyle.
    auto style = ui_core::TextEditorRoles::ArtistNameField();
    style.readOnly = true;
    style.leftIndent = 11;
    style.topIndent = 5;
    editor.setStyle(style);

    const auto& field = DesignTokens::Theme::field();
    // The expectations fix the alpha multiplier used for each field token: 0.4 for the background,
    // 0.9 for the focused outline, 0.7 for the outline, 0.3 for the highlight and 0.5 for the
    // shadow. Both text colours use the token unchanged.
    EXPECT_EQ(editor.findColour(juce::TextEditor::backgroundColourId), field.background.withMultipliedAlpha(0.4f));
    EXPECT_EQ(editor.findColour(juce::TextEditor::focusedOutlineColourId), field.focus.withMultipliedAlpha(0.9f));
    EXPECT_EQ(editor.findColour(juce::TextEditor::outlineColourId), field.border.withMultipliedAlpha(0.7f));
    EXPECT_EQ(editor.findColour(juce::TextEditor::highlightColourId), field.accent.withMultipliedAlpha(0.3f));
    EXPECT_EQ(editor.findColour(juce::TextEditor::shadowColourId), field.innerBackground.withMultipliedAlpha(0.5f));
    EXPECT_EQ(editor.findColour(juce::TextEditor::textColourId), field.text);
    EXPECT_EQ(editor.findColour(juce::TextEditor::highlightedTextColourId), field.text);
    EXPECT_EQ(editor.findColour(juce::CaretComponent::caretColourId), DesignTokens::Semantic::color()[49]);
    EXPECT_EQ(editor.getFont().getTypefacePtr(), ui_core::FontCatalog::nunitoRegular());
    EXPECT_EQ(editor.getJustificationType().getFlags(), juce::Justification::centredLeft);
    EXPECT_TRUE(editor.isReadOnly());
    EXPECT_EQ(editor.getLeftIndent(), 11);
    EXPECT_EQ(editor.getTopIndent(), 5);

    // The scroll bars inside take the thumb colour as well.
    style.multiLine = true;
    style.scrollBarThumbColour = juce::Colours::orange;
    editor.setStyle(style);
    EXPECT_TRUE(editor.isMultiLine());
    // The walk recurses through every descendant because a scroll bar need not be a direct child.
    // Requiring bars > 0 ensures the colour expectation actually ran at least once.
    int bars = 0;
    std::function<void(juce::Component&)> visit = [&](juce::Component& c) {
        for (auto* child : c.getChildren())
        {
            if (auto* bar = dynamic_cast<juce::ScrollBar*>(child))
            {
                ++bars;
                EXPECT_EQ(bar->findColour(juce::ScrollBar::thumbColourId), juce::Colours::orange);
            }
            visit(*child);
        }
    };
    visit(editor);
    EXPECT_GT(bars, 0);
}

TEST_F(StyledTextEditorTest, EqualStyleRepaintsNothing)
{
    editor.setStyle(ui_core::TextEditorRoles::ArtistNameField());
    // The probe is attached after the first setStyle, so it counts only what the second, equal
    // style causes. Changing outlineAlpha alone must then produce at least one repaint.
    RepaintProbe probe(editor);
    editor.setStyle(ui_core::TextEditorRoles::ArtistNameField());
    EXPECT_EQ(probe.repaints(), 0);
    auto style = ui_core::TextEditorRoles::ArtistNameField();
    style.outlineAlpha = 0.2f;
    editor.setStyle(style);
    EXPECT_GT(probe.repaints(), 0);
}
} // namespace
