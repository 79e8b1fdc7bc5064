/*
 * Builds the artist-name card: a text field above a row of buttons whose set depends on the mode,
 * painted as a dialog card with a fixed title and message. Return and Escape in the field, and
 * every button, only forward to the onSave, onCancel or onDontAskAgain callbacks. Nothing is
 * stored or closed here. setMode picks the visible buttons and calls resized, which lays the row
 * out right to left along the bottom with the field just above it. The overlay wraps the card and
 * turns a press outside it into onCancel.
 */
#include "editor/ArtistNameDialog.h"

#include "design/DesignTokens.h"
#include "editor/DialogCard.h"

#include <cmath>

namespace
{
constexpr int kPadding = dialog_card::kPadding;
constexpr int kRowHeight = 28;
constexpr int kSaveWidth = 70, kSkipWidth = 70, kDontAskAgainWidth = 140, kCancelWidth = 80;
constexpr int kFallbackWidth = 340, kFallbackHeight = 200;

const juce::String kTitle { "Set Artist Name" };
const juce::String kMessage { "Enter your artist name to embed in preset files." };

int gapAboveButtons() { return DesignTokens::Semantic::space()[7]; }
int gapBetweenButtons() { return DesignTokens::Semantic::space()[6]; }
} // namespace

ArtistNameDialog::ArtistNameDialog()
    : saveButton(ui_core::TextButtonFactory::makeNeutralDarkButton("saveBtn", "Save")),
      cancelButton(ui_core::TextButtonFactory::makeNeutralDarkButton("cancelBtn", "Cancel")),
      dontAskAgainButton(ui_core::TextButtonFactory::makeNeutralDarkButton("dnaBtn", "Don't Ask Again")),
      skipButton(ui_core::TextButtonFactory::makeNeutralDarkButton("skipBtn", "Skip"))
{
    // Lets the card itself take focus, so focusGained can hand it on to the name field.
    setWantsKeyboardFocus(true);

    nameEditor.setStyle(ui_core::TextEditorRoles::ArtistNameField());
    nameEditor.onReturnPressed = [this] { save(); };
    nameEditor.onEscapePressed = [this] { cancel(); };
    addAndMakeVisible(nameEditor);

    saveButton->onClick = [this] { save(); };
    cancelButton->onClick = [this] { cancel(); };
    // Skip ends the dialog exactly as Cancel does; only the mode the owner set tells the two
    // apart.
    skipButton->onClick = [this] { cancel(); };
    // Reports only the choice: it calls neither onSave nor onCancel, so the owner must also end
    // the dialog.
    dontAskAgainButton->onClick = [this] {
        if (onDontAskAgain)
            onDontAskAgain();
    };
    // Added hidden; setMode decides which of them show.
    for (auto* button : { saveButton.get(), cancelButton.get(), dontAskAgainButton.get(), skipButton.get() })
        addChildComponent(*button);

    setSize(kWidth, kHeight);
    // Makes button visibility and layout agree with the mode, which the member already defaults to
    // Menu.
    setMode(Mode::Menu);
}

void ArtistNameDialog::setMode(Mode newMode)
{
    mode = newMode;
    const bool forSave = mode == Mode::Save;
    saveButton->setVisible(true);
    skipButton->setVisible(forSave);
    dontAskAgainButton->setVisible(forSave);
    cancelButton->setVisible(! forSave);
    // Called directly because the row's slots differ per mode, and a visibility change alone does
    // not lay the card out again.
    resized();
}

void ArtistNameDialog::setArtistName(const juce::String& name)
{
    nameEditor.setText(name, juce::dontSendNotification);
}

void ArtistNameDialog::save()
{
    // Passes the field text exactly as typed, empty or untrimmed.
    if (onSave)
        onSave(nameEditor.getText());
}

void ArtistNameDialog::cancel()
{
    if (onCancel)
        onCancel();
}

void ArtistNameDialog::resized()
{
    auto inner = getLocalBounds().reduced(kPadding);
    // The button row takes the bottom kRowHeight of the padded area; the field is placed above it
    // below.
    auto row = inner.removeFromBottom(kRowHeight);

    struct Slot
    {
        ui_core::TextButton* button;
        int width;
    };
    const Slot saveSlots[] = { { saveButton.get(), kSaveWidth }, { skipButton.get(), kSkipWidth },
                               { dontAskAgainButton.get(), kDontAskAgainWidth } };
    const Slot menuSlots[] = { { saveButton.get(), kSaveWidth }, { cancelButton.get(), kCancelWidth } };

    // Hidden buttons keep no stale place in the row.
    for (auto* button : { cancelButton.get(), dontAskAgainButton.get(), skipButton.get() })
        button->setBounds({});

    // The first slot sits flush at the right edge and each later one follows a gap to its left. In
    // Save mode the order from the right is Save, Skip, then Don't Ask Again.
    bool first = true;
    auto place = [&](const Slot& slot) {
        if (! first)
            row.removeFromRight(gapBetweenButtons());
        first = false;
        slot.button->setBounds(row.removeFromRight(slot.width));
    };
    if (mode == Mode::Save)
        for (const auto& slot : saveSlots)
            place(slot);
    else
        for (const auto& slot : menuSlots)
            place(slot);

    inner.removeFromBottom(gapAboveButtons());
    // The field sits one gap above the buttons; the rest of inner above it holds no child.
    nameEditor.setBounds(inner.removeFromBottom(kRowHeight));
}

void ArtistNameDialog::paint(juce::Graphics& g)
{
    dialog_card::paintCardWithText(g, getLocalBounds().toFloat(), kTitle, kMessage);
}

void ArtistNameDialog::focusGained(FocusChangeType)
{
    // Focus that lands on the card moves straight to the field, so typing, Return and Escape reach
    // it.
    nameEditor.grabKeyboardFocus();
}

ArtistNameDialogOverlay::ArtistNameDialogOverlay() : DialogOverlayOf({ kFallbackWidth, kFallbackHeight })
{
    // A press outside the card counts as cancelling; with no onCancel set, it does nothing.
    onPressBeside = [this] {
        if (getDialog().onCancel)
            getDialog().onCancel();
    };
}
