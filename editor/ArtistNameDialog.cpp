#include "editor/ArtistNameDialog.h"

#include "design/DesignTokens.h"

#include <cmath>

namespace
{
constexpr int kPadding = 24;
constexpr int kRowHeight = 28;
constexpr int kSaveWidth = 70, kSkipWidth = 70, kDontAskAgainWidth = 140, kCancelWidth = 80;
constexpr int kFallbackWidth = 340, kFallbackHeight = 200;

// The heading and body sizes of the type scale (18 and 14 px) drawn 7 % larger, as every UI role is.
constexpr float kTitleHeight = 19.26f;
constexpr float kMessageHeight = 14.98f;
constexpr float kMessageLineSpacing = 1.2f;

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
    setWantsKeyboardFocus(true);

    nameEditor.setStyle(ui_core::TextEditorRoles::ArtistNameField());
    nameEditor.onReturnPressed = [this] { save(); };
    nameEditor.onEscapePressed = [this] { cancel(); };
    addAndMakeVisible(nameEditor);

    saveButton->onClick = [this] { save(); };
    cancelButton->onClick = [this] { cancel(); };
    skipButton->onClick = [this] { cancel(); };
    dontAskAgainButton->onClick = [this] {
        if (onDontAskAgain)
            onDontAskAgain();
    };
    for (auto* button : { saveButton.get(), cancelButton.get(), dontAskAgainButton.get(), skipButton.get() })
        addChildComponent(*button);

    setSize(kWidth, kHeight);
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
    resized();
}

void ArtistNameDialog::setArtistName(const juce::String& name)
{
    nameEditor.setText(name, juce::dontSendNotification);
}

void ArtistNameDialog::save()
{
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
    nameEditor.setBounds(inner.removeFromBottom(kRowHeight));
}

void ArtistNameDialog::paint(juce::Graphics& g)
{
    const auto& colours = DesignTokens::Semantic::color();
    const float cornerRadius = DesignTokens::Semantic::shape()[7];
    const float outline = DesignTokens::Semantic::thickness()[1];
    const auto bounds = getLocalBounds().toFloat();

    g.setColour(colours[1]);
    g.fillRoundedRectangle(bounds, cornerRadius);
    g.setColour(colours[17]);
    g.drawRoundedRectangle(bounds.reduced(outline * 0.5f), cornerRadius, outline);

    const auto inner = bounds.reduced((float) kPadding);
    const auto titleFont = ui_core::FontCatalog::fontFor(ui_core::FontCatalog::nunitoSemiBold(), kTitleHeight);
    const float titleHeight = std::ceil(titleFont.getHeight());
    g.setColour(colours[8]);
    g.setFont(titleFont);
    g.drawText(kTitle, inner.withHeight(titleHeight), juce::Justification::centredLeft, true);

    juce::AttributedString message;
    message.setJustification(juce::Justification::topLeft);
    message.setWordWrap(juce::AttributedString::byWord);
    message.setLineSpacing(kMessageLineSpacing);
    message.append(kMessage, ui_core::FontCatalog::fontFor(ui_core::FontCatalog::nunitoRegular(), kMessageHeight),
                   colours[11]);
    juce::TextLayout layout;
    layout.createLayout(message, juce::jmax(1.0f, inner.getWidth()));
    const float messageTop = inner.getY() + titleHeight + (float) DesignTokens::Semantic::space()[7];
    layout.draw(g, { inner.getX(), messageTop, inner.getWidth(), layout.getHeight() });
}

void ArtistNameDialog::focusGained(FocusChangeType)
{
    nameEditor.grabKeyboardFocus();
}

ArtistNameDialogOverlay::ArtistNameDialogOverlay()
{
    setInterceptsMouseClicks(true, true);
    addAndMakeVisible(dialog);
}

void ArtistNameDialogOverlay::resized()
{
    int width = dialog.getWidth(), height = dialog.getHeight();
    if (width <= 0 || height <= 0)
        width = kFallbackWidth, height = kFallbackHeight;
    dialog.setBounds(getLocalBounds().withSizeKeepingCentre(width, height));
}

void ArtistNameDialogOverlay::parentSizeChanged()
{
    // Keeps covering the host when it is resized while the dialog is open.
    if (auto* host = getParentComponent())
        setBounds(host->getLocalBounds());
}

void ArtistNameDialogOverlay::mouseDown(const juce::MouseEvent& e)
{
    if (dialog.getBounds().contains(e.getPosition()))
        return;
    if (dialog.onCancel)
        dialog.onCancel();
}
