/*
 * A fixed-width card asking whether to overwrite an existing file, with Cancel and Replace on its
 * bottom row. setFile builds the message and resizes the card to fit the wrapped text, so the
 * card's height depends on the file's name. The overlay treats a press outside the card as Cancel.
 */
#include "editor/ReplaceFileDialog.h"

#include "design/DesignTokens.h"
#include "editor/DialogCard.h"

#include <cmath>

namespace
{
constexpr int kPadding = dialog_card::kPadding;
constexpr int kRowHeight = 28;
constexpr int kReplaceWidth = 80, kCancelWidth = 80;

const juce::String kTitle { "Replace Existing File?" };

int gapAboveButtons() { return DesignTokens::Semantic::space()[7]; }
int gapBetweenButtons() { return DesignTokens::Semantic::space()[6]; }
float innerWidth() { return (float) (ReplaceFileDialog::kWidth - 2 * kPadding); }
} // namespace

ReplaceFileDialog::ReplaceFileDialog()
    : replaceButton(ui_core::TextButtonFactory::makeNeutralDarkButton("replaceBtn", "Replace")),
      cancelButton(ui_core::TextButtonFactory::makeNeutralDarkButton("cancelBtn", "Cancel"))
{
    setWantsKeyboardFocus(true);
    replaceButton->onClick = [this] {
        if (onReplace)
            onReplace();
    };
    cancelButton->onClick = [this] { cancel(); };
    addAndMakeVisible(*cancelButton);
    addAndMakeVisible(*replaceButton);
    // An empty file gives the card a message and a height before setFile names the real file.
    setFile({});
}

void ReplaceFileDialog::setFile(const juce::File& existing)
{
    message = "\"" + existing.getFileName() + "\" already exists in \"" + existing.getParentDirectory().getFileName()
              + "\". Replacing it overwrites the curve it holds.";
    const auto body = dialog_card::layoutBody(message, innerWidth(), dialog_card::bodyColour());
    // The height is padding, title, gap, wrapped body, gap, button row and padding, stacked top to
    // bottom. The font and body heights are rounded up so the text is never clipped.
    const int height = kPadding + (int) std::ceil(dialog_card::titleFont().getHeight()) + dialog_card::gapBelowTitle()
                       + (int) std::ceil(body.getHeight()) + gapAboveButtons() + kRowHeight + kPadding;
    setSize(kWidth, height);
    repaint();
}

void ReplaceFileDialog::cancel()
{
    if (onCancel)
        onCancel();
}

bool ReplaceFileDialog::keyPressed(const juce::KeyPress& key)
{
    // Escape is the safe way out; replacing takes the button, never a stray Return.
    if (key == juce::KeyPress::escapeKey)
    {
        cancel();
        return true;
    }
    return false;
}

void ReplaceFileDialog::resized()
{
    // The bottom row inside the padding: Replace at the right edge, then a gap, then Cancel to its
    // left.
    auto row = getLocalBounds().reduced(kPadding).removeFromBottom(kRowHeight);
    replaceButton->setBounds(row.removeFromRight(kReplaceWidth));
    row.removeFromRight(gapBetweenButtons());
    cancelButton->setBounds(row.removeFromRight(kCancelWidth));
}

void ReplaceFileDialog::paint(juce::Graphics& g)
{
    dialog_card::paintCardWithText(g, getLocalBounds().toFloat(), kTitle, message);
}

// The card takes its size from the file it names (setFile), before it is shown.
ReplaceFileOverlay::ReplaceFileOverlay() : DialogOverlayOf({ 0, 0 })
{
    // A press beside the card calls onCancel directly, the same callback that the Cancel button
    // and Escape reach through cancel().
    onPressBeside = [this] {
        if (getDialog().onCancel)
            getDialog().onCancel();
    };
}
