// Renders every kit control in its states to PNG files under /tmp/ui-kit-renders for a person to look at.
// Not a test: run it after changing how a control draws.
#include "design/DesignTokens.h"
#include "resources/IconArtwork.h"
#include "widgets/ComboBox.h"
#include "widgets/IconButton.h"
#include "editor/strip/InlineComboBoxFactory.h"
#include "widgets/MultiLayerLogoButton.h"
#include "widgets/NumberBox.h"
#include "widgets/Rotary3DKnob.h"
#include "widgets/TextButton.h"
#include "widgets/TextEditor.h"
#include "widgets/TextLabel.h"

#include "support/ReviewImages.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
// The choices of the "captureLength" and "timeWindow" parameters, as the parameter layout gives them.
const juce::StringArray kCaptureLengthLabels { "16k", "32k", "64k", "128k" };
const juce::StringArray kTimeWindowLabels { "500", "1k", "2k", "4k", "8k" };
// Every sheet renders at this factor: the image size, the wrap test in add() and the per-control
// transform all use it, while callers give sizes and positions in logical pixels.
constexpr float kScale = 2.0f;
// Spacing in logical pixels between controls, between rows and around the sheet's top and left
// edges.
constexpr int kGap = 12;

// Lays controls out left to right on the strip background, at twice their size.
class Sheet
{
public:
    // Width and height are logical. The image is kScale times larger and is filled with the first
    // semantic colour token, so transparent parts of controls show against a fixed background.
    Sheet(const juce::String& sheetName, int width, int height) : name(sheetName)
    {
        image = juce::Image(juce::Image::ARGB, (int) (width * kScale), (int) (height * kScale), true);
        juce::Graphics g(image);
        g.fillAll(DesignTokens::Semantic::color()[0]);
    }

    // Places each control at the cursor and starts a new row when its right edge would pass the
    // sheet's logical width; the wrap test divides the image width by kScale so both sides are
    // logical. Nothing checks the height, so a control placed below the image is cut off at the
    // image's edge.
    void add(juce::Component& c)
    {
        c.setVisible(true); // the value controls draw dimmed and without a pointer while invisible
        if (x + c.getWidth() > image.getWidth() / kScale)
        {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        juce::Graphics g(image);
        // The translation is multiplied by kScale by hand because translated() acts after the
        // scale, in image pixels.
        g.addTransform(juce::AffineTransform::scale(kScale).translated((float) x * kScale, (float) y * kScale));
        g.reduceClipRegion(c.getLocalBounds()); // as a parent would: fillAll() fills the clip
        // Passing true ignores the component's alpha level. Children such as an open text editor
        // are painted too, so an editing state shows in the PNG.
        c.paintEntireComponent(g, true);
        x += c.getWidth() + kGap;
        // A row is as tall as its tallest control; newRow() and the wrap above step down by this
        // much plus kGap.
        rowHeight = juce::jmax(rowHeight, c.getHeight());
    }

    void newRow()
    {
        x = kGap;
        y += rowHeight + kGap;
        rowHeight = 0;
    }

    // The PNG is written only when the Sheet goes out of scope. Each render function therefore
    // creates its Sheet first and lets it die at the end, after every control has been added.
    ~Sheet()
    {
        test_support::saveReviewPng(image, "ui-kit-renders", name);
        std::cout << "/tmp/ui-kit-renders/" << name << ".png\n";
    }

private:
    juce::String name;
    juce::Image image;
    // Cursor for the next control's top-left corner and the height of the current row, all in
    // logical pixels.
    int x = kGap, y = kGap, rowHeight = 0;
};

// Adds one row of five renders of the same button: normal, hover, pressed, toggled on and
// disabled. It then resets the state, toggle and enabled flags so the button is left as it came,
// and ends the row so the next button starts on its own line.
template <typename ButtonType>
void addButtonStates(Sheet& sheet, ButtonType& button)
{
    using State = juce::Button::ButtonState;
    for (auto state : { State::buttonNormal, State::buttonOver, State::buttonDown })
    {
        button.setState(state);
        sheet.add(button);
    }
    button.setState(State::buttonNormal);
    button.setToggleState(true, juce::dontSendNotification);
    sheet.add(button);
    button.setToggleState(false, juce::dontSendNotification);
    button.setEnabled(false);
    sheet.add(button);
    button.setEnabled(true);
    sheet.newRow();
}

void renderButtons()
{
    // The width fits five 120-wide cells per row: 5 × 132 + 12 = 672, giving an image 1344 px
    // wide. The 170-wide text button wraps after three renders: x goes 12, 194, 376, then 558 +
    // 170 = 728 > 672, so its five states take two rows.
    Sheet sheet("buttons", 5 * (120 + kGap) + kGap, 3 * (43 + kGap) + 2 * (36 + kGap) + 68 + 2 * kGap);
    const char* icons[] = { IconArtwork::play, IconArtwork::freeze, IconArtwork::save };
    for (int i = 0; i < 3; ++i)
    {
        // A fresh button on each pass; it is painted into the sheet before it is destroyed at the
        // end of the iteration.
        ui_core::IconButton button("icon");
        button.setStyle(i < 2 ? ui_core::IconRoles::AccentAttentionPanelFill() : ui_core::IconRoles::NeutralCompactPanelFill());
        button.setSVG(icons[i]);
        button.setSize(43, 43);
        addButtonStates(sheet, button);
    }
    auto text = ui_core::TextButtonFactory::makeNeutralDarkButton("menu", "Display Settings...");
    text->setSize(170, 28);
    addButtonStates(sheet, *text);

    ui_core::MultiLayerLogoButton logo("logo");
    logo.setStyle(ui_core::MultiLayerLogoButtonRoles::KorvathPortrait(64, 2));
    logo.setLayerSVGs(IconArtwork::logoLayers());
    logo.setSize(68, 68);
    sheet.add(logo);
    // The second render shows the logo in its hover state.
    logo.setState(juce::Button::buttonOver);
    sheet.add(logo);
}

void renderTextControls()
{
    Sheet sheet("labels-and-editor", 330, 170);
    ui_core::TextLabel caption("Scale X");
    caption.setStyle(ui_core::TextLabelRoles::ControlCaption());
    // The height comes from the label itself, so the caption is not clipped by a guessed size.
    caption.setSize(80, caption.getPreferredHeight());
    sheet.add(caption);
    caption.setEnabled(false);
    sheet.add(caption);
    sheet.newRow();

    ui_core::TextEditor editor("artistName");
    editor.setStyle(ui_core::TextEditorRoles::ArtistNameField());
    editor.setSize(300, 34);
    editor.setText("Ada Lovelace", false);
    sheet.add(editor);
    sheet.newRow();
    // Selects characters 4 to 12, the second word of the 12-character text, so the highlight
    // shows.
    editor.setHighlightedRegion({ 4, 12 });
    sheet.add(editor);
    sheet.newRow();
    // Emptying the text lets the placeholder set on the next line show, in the field's secondary
    // text colour.
    editor.setText({}, false);
    editor.setTextToShowWhenEmpty("Artist name", DesignTokens::Theme::field().secondaryText);
    sheet.add(editor);
}

void renderValueControls()
{
    // Five 90-wide knobs fit in one row: the fifth starts at x = 420 and ends at 510, inside 5 ×
    // 102 + 12 = 522.
    Sheet sheet("value-controls", 5 * (90 + kGap) + kGap, 100 + 40 + 3 * kGap);
    // The two ends of the range and two values between them, so the arc is seen empty, short,
    // about half and full.
    for (double value : { 1.0, 30.0, 512.0, 1024.0 })
    {
        ui_core::Rotary3DKnob knob(ui_core::Rotary3DRoles::Accent());
        knob.setRange(1.0, 1024.0, 1.0);
        knob.setValue(value, juce::dontSendNotification);
        knob.setSize(90, 100);
        sheet.add(knob);
    }
    {
        ui_core::Rotary3DKnob knob(ui_core::Rotary3DRoles::Accent());
        knob.setRange(1.0, 1024.0, 1.0);
        knob.setValue(50.0, juce::dontSendNotification);
        knob.setSize(90, 100);
        knob.getTextEntry().setStyle(ui_core::SliderTextEntryRoles::Standard());
        // A synthetic double-click at the knob's centre, with a click count of 2, opens its text
        // entry without a real mouse.
        knob.mouseDoubleClick(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), { 45, 50 }, {}, 0, 0,
                                               0, 0, 0, &knob, &knob, juce::Time::getCurrentTime(), { 45, 50 },
                                               juce::Time::getCurrentTime(), 2, false));
        // Painted while the entry's editor is open. With no overlay parent the editor is the
        // knob's child, so it is drawn along with the knob.
        sheet.add(knob);
        // Closes the entry before the knob is destroyed at the end of this block.
        knob.getTextEntry().end(false);
    }
    sheet.newRow();

    ui_core::NumberBox box("X Lag");
    box.setStyle(ui_core::NumberBoxRoles::LatencyCompensation());
    box.setRange(0.0, 512.0, 0.01);
    box.setValue(12.26, juce::dontSendNotification);
    box.setSize(80, 40);
    sheet.add(box);
    // A synthetic mouseEnter gives the box its hover look for the next render; it lasts until the
    // mouseExit below.
    box.mouseEnter(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), { 1, 1 }, {}, 0, 0, 0, 0, 0, &box,
                                    &box, juce::Time::getCurrentTime(), { 1, 1 }, juce::Time::getCurrentTime(), 1, false));
    sheet.add(box);
    // The third render shows the inline editor, which is a child of the box.
    box.startTextEditing();
    sheet.add(box);
    box.getEditor()->onEscapeKey();
    box.mouseExit(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), { 1, 1 }, {}, 0, 0, 0, 0, 0, &box,
                                   &box, juce::Time::getCurrentTime(), { 1, 1 }, juce::Time::getCurrentTime(), 1, false));
    // Disabled after the hover is cleared, so the last render shows only the disabled look.
    box.setEnabled(false);
    sheet.add(box);
}

void renderCombos()
{
    Sheet sheet("combos", 4 * (120 + kGap) + kGap, 50 + 40 + 3 * kGap);
    auto capture = ui_core::InlineComboBoxFactory::makeCaptureLengthCombo(kCaptureLengthLabels);
    capture->setSelectedId(3);
    sheet.add(*capture);
    auto window = ui_core::InlineComboBoxFactory::makeTimeWindowCombo(kTimeWindowLabels);
    window->setSelectedId(3);
    // Only the time-window combo gets the hover, so the row compares a plain, a hovered and a
    // disabled combo.
    window->mouseEnter(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), { 1, 1 }, {}, 0, 0, 0, 0, 0,
                                        window.get(), window.get(), juce::Time::getCurrentTime(), { 1, 1 },
                                        juce::Time::getCurrentTime(), 1, false));
    sheet.add(*window);
    capture->setEnabled(false);
    sheet.add(*capture);
    sheet.newRow();

    // Rendered three times: with nothing selected, showing the placeholder text; with its one item
    // selected; and disabled.
    ui_core::ComboBox combo;
    combo.setStyle(ui_core::ComboBoxRoles::NeutralDark());
    combo.addItem("150%", 1);
    combo.setTextWhenNothingSelected("Choose");
    combo.setSize(140, 36);
    sheet.add(combo);
    combo.setSelectedId(1, juce::dontSendNotification);
    sheet.add(combo);
    combo.setEnabled(false);
    sheet.add(combo);
}
} // namespace

int main()
{
    // Must outlive every component and the Desktop mouse source that the render functions use.
    // Each function's Sheet writes its PNG before the next function starts.
    juce::ScopedJuceInitialiser_GUI juce;
    renderButtons();
    renderTextControls();
    renderValueControls();
    renderCombos();
    return 0;
}
