/*
 * Lays out and draws the update-check dialog: a title, an optional message, bulleted change lines
 * (at most kMaxChangeLines, each cut to kMaxChangeLength characters), Close, and Download when a
 * URL is set. layoutTexts builds the layouts at a fixed width and sums the natural height.
 * recalculateSize sizes the dialog to that height, capped by maximumHeight, and placeTexts fits
 * the blocks into the actual bounds, dropping change lines that do not fit and keeping a slot for
 * the ellipsis. UpdateCheckOverlay hosts the dialog, passes its own height as the maximum on
 * resize, and maps an outcome onto the setters.
 */
#include "editor/UpdateCheckDialog.h"

#include "design/DesignTokens.h"
#include "editor/DialogCard.h"

#include <cmath>

namespace
{
constexpr int kMargin = dialog_card::kPadding;
// Text wraps at the dialog's fixed width less the margins on both sides.
constexpr int kTextWidth = UpdateCheckDialog::kWidth - 2 * kMargin;
constexpr float kTitleGap = 8.0f;
constexpr float kChangesGap = 4.0f;
constexpr float kChangeLineGap = 2.0f;
constexpr float kButtonRowGap = 8.0f;
constexpr int kButtonHeight = 28;
constexpr int kDownloadWidth = 110;
constexpr int kCloseWidth = 70;
constexpr size_t kButtonGap = 6; // semantic space entry between the buttons

using dialog_card::layoutBody;
using dialog_card::titleFont;

const juce::String& ellipsisText()
{
    // Built once on first use. It serves both as the suffix of a cut line and as the lone block
    // standing for left-out lines.
    static const juce::String text = juce::String::charToString((juce::juce_wchar) 0x2026);
    return text;
}

juce::String bulleted(const juce::String& line)
{
    // A line longer than the limit keeps its first kMaxChangeLength characters plus the ellipsis;
    // a shorter line is kept whole.
    const auto shown = line.length() > UpdateCheckDialog::kMaxChangeLength
                           ? line.substring(0, UpdateCheckDialog::kMaxChangeLength) + ellipsisText()
                           : line;
    return juce::String::charToString((juce::juce_wchar) 0x2022) + " " + shown;
}
} // namespace

UpdateCheckDialog::UpdateCheckDialog()
    : closeButton(ui_core::TextButtonFactory::makeNeutralDarkButton("closeBtn", "Close")),
      downloadButton(ui_core::TextButtonFactory::makeNeutralDarkButton("downloadBtn", "Download"))
{
    closeButton->setComponentID("closeBtn");
    downloadButton->setComponentID("downloadBtn");
    closeButton->onClick = [this] {
        if (onClose)
            onClose();
    };
    downloadButton->onClick = [this] {
        // Passes the URL held at the time of the click, not the one held at construction.
        if (onDownload)
            onDownload(downloadUrl);
    };
    addAndMakeVisible(*closeButton);
    // Download starts hidden; setDownloadUrl shows it only for a non-empty URL.
    addChildComponent(*downloadButton);
    juce::Component::setTitle(title);
    // Measures the still-empty texts so that preferredHeight has a value, without resizing;
    // sizedToTexts stays false until recalculateSize runs.
    layoutTexts();
}

UpdateCheckDialog::~UpdateCheckDialog() = default;

void UpdateCheckDialog::setTitle(const juce::String& newTitle)
{
    title = newTitle;
    juce::Component::setTitle(title); // what a screen reader announces
    recalculateSize();
    repaint();
}

void UpdateCheckDialog::setMessage(const juce::String& newMessage)
{
    message = newMessage;
    recalculateSize();
    repaint();
}

void UpdateCheckDialog::setChanges(const juce::StringArray& newChanges)
{
    changes = newChanges;
    recalculateSize();
    repaint();
}

void UpdateCheckDialog::setDownloadUrl(const juce::String& newUrl)
{
    downloadUrl = newUrl;
    downloadButton->setVisible(downloadUrl.isNotEmpty());
    // Called directly so that the button row is rebuilt even when the dialog's size does not
    // change.
    resized();
}

void UpdateCheckDialog::setMaximumHeight(int height)
{
    maximumHeight = juce::jmax(0, height);
    if (sizedToTexts) // until then the dialog keeps the size it started with
        recalculateSize();
}

int UpdateCheckDialog::preferredHeight() const
{
    return laidOutHeight;
}

void UpdateCheckDialog::layoutTexts()
{
    const auto width = (float) kTextWidth;
    laidOutColour = dialog_card::bodyColour();
    const auto lay = [this, width](const juce::String& text) {
        return Block { text, layoutBody(text, width, laidOutColour), {} };
    };

    blocks.clear();
    hasMessageBlock = message.isNotEmpty();
    if (hasMessageBlock)
        blocks.push_back(lay(message));
    // Example: with one change more than kMaxChangeLines, the last change is not laid out and
    // changesCut is set.
    const int shownChanges = juce::jmin(changes.size(), kMaxChangeLines);
    for (int i = 0; i < shownChanges; ++i)
        blocks.push_back(lay(bulleted(changes[i])));
    changesCut = changes.size() > kMaxChangeLines;
    // The ellipsis is always laid out, so placeTexts can fit it without rebuilding anything.
    ellipsis = lay(ellipsisText());

    // The natural height adds both margins, the title line and its gap, each block, the change
    // spacing, the ellipsis when lines were cut, and the button row.
    float height = kTitleGap + titleFont().getHeight() + (float) (2 * kMargin);
    for (const auto& block : blocks)
        height += block.layout.getHeight();
    if (! changes.isEmpty())
    {
        // One line gap for each shown change.
        height += kChangesGap + (float) shownChanges * kChangeLineGap;
        if (changesCut)
            height += ellipsis.layout.getHeight() + kChangeLineGap;
    }
    height += kButtonRowGap + (float) kButtonHeight;
    laidOutHeight = (int) std::ceil(height);
}

void UpdateCheckDialog::recalculateSize()
{
    layoutTexts();
    sizedToTexts = true;
    // A maximum of 0 means no cap has been set yet.
    setSize(kWidth, maximumHeight > 0 ? juce::jmin(laidOutHeight, maximumHeight) : laidOutHeight);
    placeTexts(); // also when the size stayed, as it does at the maximum height
}

void UpdateCheckDialog::placeTexts()
{
    const auto inner = getLocalBounds().toFloat().reduced((float) kMargin);
    // The button row shrinks when the dialog is shorter than a button, so the text area never gets
    // a negative height.
    const float buttonRow = juce::jmin((float) kButtonHeight, inner.getHeight());
    textArea = inner.withTrimmedBottom(buttonRow + kButtonRowGap);
    const float titleHeight = titleFont().getHeight();
    // The intersection clips the title to the inner area; at a tiny height it becomes empty, and
    // paint then skips it.
    titleBounds = inner.withHeight(titleHeight).getIntersection(inner);

    const auto row = [this](float top, const Block& block) {
        return juce::Rectangle<float>(textArea.getX(), top, textArea.getWidth(), block.layout.getHeight());
    };
    float y = inner.getY() + titleHeight + kTitleGap;
    size_t next = 0;
    if (hasMessageBlock)
    {
        // Always drawn, cut at the button row if it must be: without it the dialog says nothing.
        auto& block = blocks[next++];
        block.bounds = row(y, block).getIntersection(textArea);
        y += block.layout.getHeight();
    }

    // Change lines, whole or not at all; when some are left out, the last place goes to "…".
    const size_t firstChange = next;
    const float changesTop = y + kChangesGap;
    // The first change sits a changes gap below the message or title; each later one sits a line
    // gap below the previous block's placed bottom.
    const auto topAfter = [&](size_t index) {
        return index == firstChange ? changesTop : blocks[index - 1].bounds.getBottom() + kChangeLineGap;
    };
    const auto fits = [this](juce::Rectangle<float> r) { return r.getBottom() <= textArea.getBottom(); };
    // Places changes in order until one would cross the text area's bottom; the rest get empty
    // bounds, so paint and getShownTexts skip them.
    for (; next < blocks.size() && fits(row(topAfter(next), blocks[next])); ++next)
        blocks[next].bounds = row(topAfter(next), blocks[next]);
    for (size_t i = next; i < blocks.size(); ++i)
        blocks[i].bounds = {};

    ellipsis.bounds = {};
    if (changesCut || next < blocks.size())
    {
        // Lines were cut either at layout or just above. Placed lines are dropped from the end
        // until the ellipsis fits in the next slot, so it takes the last place. If it still does
        // not fit at the first change, no ellipsis is shown.
        while (next > firstChange && ! fits(row(topAfter(next), ellipsis)))
            blocks[--next].bounds = {};
        if (fits(row(topAfter(next), ellipsis)))
            ellipsis.bounds = row(topAfter(next), ellipsis);
    }
}

std::vector<UpdateCheckDialog::ShownText> UpdateCheckDialog::getShownTexts() const
{
    std::vector<ShownText> shown;
    if (! titleBounds.isEmpty())
        shown.push_back({ title, titleBounds });
    for (const auto& block : blocks)
        if (! block.bounds.isEmpty())
            shown.push_back({ block.text, block.bounds });
    if (! ellipsis.bounds.isEmpty())
        shown.push_back({ ellipsis.text, ellipsis.bounds });
    return shown;
}

void UpdateCheckDialog::paint(juce::Graphics& g)
{
    if (dialog_card::bodyColour() != laidOutColour) // the theme changed under an open dialog
    {
        layoutTexts();
        placeTexts();
    }

    const auto bounds = getLocalBounds().toFloat();
    dialog_card::paintCard(g, bounds);

    if (! titleBounds.isEmpty())
    {
        g.setColour(dialog_card::titleColour());
        g.setFont(titleFont());
        g.drawText(title, titleBounds, juce::Justification::centredLeft, true);
    }

    if (textArea.isEmpty())
        return;
    // Clipped to the text area, so a message cut at the button row does not draw over the buttons.
    g.reduceClipRegion(textArea.getSmallestIntegerContainer());
    // Each block is drawn at its layout's own height rather than its intersected bounds, so a cut
    // message is clipped instead of squeezed.
    const auto draw = [&g](const Block& block) {
        if (! block.bounds.isEmpty())
            block.layout.draw(g, block.bounds.withHeight(block.layout.getHeight()));
    };
    for (const auto& block : blocks)
        draw(block);
    draw(ellipsis);
}

void UpdateCheckDialog::resized()
{
    auto row = getLocalBounds().reduced(kMargin);
    // The button row is the bottom strip of the inner area: a button's height, or the whole inner
    // height if that is less. Buttons are right-aligned, with Download outermost.
    row = row.removeFromBottom(juce::jmin(kButtonHeight, row.getHeight()));
    if (downloadButton->isVisible())
    {
        downloadButton->setBounds(row.removeFromRight(kDownloadWidth));
        row.removeFromRight(DesignTokens::Semantic::space()[kButtonGap]);
    }
    closeButton->setBounds(row.removeFromRight(kCloseWidth));
    // The size changed, so the texts are placed again.
    placeTexts();
}

UpdateCheckOverlay::UpdateCheckOverlay()
    : DialogOverlayOf({ UpdateCheckDialog::kWidth, UpdateCheckDialog::kInitialHeight })
{
    setAlwaysOnTop(true);
    getDialog().setSize(UpdateCheckDialog::kWidth, UpdateCheckDialog::kInitialHeight);
    // A press outside the card acts like Close.
    onPressBeside = [this] {
        if (getDialog().onClose)
            getDialog().onClose();
    };
}

void UpdateCheckOverlay::showOutcome(const UpdateCheckOutcome& outcome)
{
    using Kind = UpdateCheckOutcome::Kind;
    auto& dialog = getDialog();
    // The version record names no download address, so Download stays hidden until one is known.
    if (outcome.kind != Kind::noConnection && outcome.kind != Kind::unusableReply)
        dialog.setDownloadUrl({});
    // Title and message are always replaced; the change list is replaced only when showsChanges is
    // set, and otherwise the previous list stays.
    dialog.setTitle(outcome.title);
    dialog.setMessage(outcome.message);
    if (outcome.showsChanges)
        dialog.setChanges(outcome.changes);
}

void UpdateCheckOverlay::resized()
{
    // The overlay's height caps the dialog's height; centreCard then places the dialog.
    getDialog().setMaximumHeight(getHeight());
    centreCard();
}
