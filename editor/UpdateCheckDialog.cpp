#include "editor/UpdateCheckDialog.h"

#include "design/DesignTokens.h"
#include "editor/DialogCard.h"

#include <cmath>

namespace
{
constexpr int kMargin = dialog_card::kPadding;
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

juce::String bulleted(const juce::String& line)
{
    return juce::String::charToString((juce::juce_wchar) 0x2022) + " " + line;
}

// Draws a block at the given top, clipped to what is left of the area.
template <typename Draw>
void drawClipped(juce::Graphics& g, juce::Rectangle<float> area, float top, float height, Draw&& draw)
{
    const auto block = juce::Rectangle<float>(area.getX(), top, area.getWidth(), height).getIntersection(area);
    if (block.isEmpty())
        return;
    juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(block.getSmallestIntegerContainer());
    draw(juce::Rectangle<float>(area.getX(), top, area.getWidth(), height));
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
        if (onDownload)
            onDownload(downloadUrl);
    };
    addAndMakeVisible(*closeButton);
    addChildComponent(*downloadButton);
    juce::Component::setTitle(title);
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
    resized();
}

int UpdateCheckDialog::preferredHeight() const
{
    const auto width = (float) kTextWidth;
    float height = kTitleGap + titleFont().getHeight() + (float) (2 * kMargin);
    if (message.isNotEmpty())
        height += layoutBody(message, width, {}).getHeight();
    if (! changes.isEmpty())
    {
        height += kChangesGap;
        for (const auto& line : changes)
            height += layoutBody(bulleted(line), width, {}).getHeight() + kChangeLineGap;
    }
    height += kButtonRowGap + (float) kButtonHeight;
    return (int) std::ceil(height);
}

void UpdateCheckDialog::recalculateSize()
{
    setSize(kWidth, preferredHeight());
}

void UpdateCheckDialog::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    dialog_card::paintCard(g, bounds);

    const auto inner = bounds.reduced((float) kMargin);
    float y = inner.getY();

    const auto heading = titleFont();
    const float titleHeight = heading.getHeight();
    drawClipped(g, inner, y, titleHeight, [&](juce::Rectangle<float> area) {
        g.setColour(dialog_card::titleColour());
        g.setFont(heading);
        g.drawText(title, area, juce::Justification::centredLeft, true);
    });
    y += titleHeight + kTitleGap;

    const auto bodyColour = dialog_card::bodyColour();
    if (message.isNotEmpty())
    {
        const auto layout = layoutBody(message, inner.getWidth(), bodyColour);
        drawClipped(g, inner, y, layout.getHeight(), [&](juce::Rectangle<float> area) { layout.draw(g, area); });
        y += layout.getHeight();
    }

    if (! changes.isEmpty())
    {
        y += kChangesGap;
        for (const auto& line : changes)
        {
            const auto layout = layoutBody(bulleted(line), inner.getWidth(), bodyColour);
            drawClipped(g, inner, y, layout.getHeight(), [&](juce::Rectangle<float> area) { layout.draw(g, area); });
            y += layout.getHeight() + kChangeLineGap;
        }
    }
}

void UpdateCheckDialog::resized()
{
    auto row = getLocalBounds().reduced(kMargin);
    row = row.removeFromBottom(juce::jmin(kButtonHeight, row.getHeight()));
    if (downloadButton->isVisible())
    {
        downloadButton->setBounds(row.removeFromRight(kDownloadWidth));
        row.removeFromRight(DesignTokens::Semantic::space()[kButtonGap]);
    }
    closeButton->setBounds(row.removeFromRight(kCloseWidth));
}

UpdateCheckOverlay::UpdateCheckOverlay()
{
    setAlwaysOnTop(true);
    dialog.setSize(UpdateCheckDialog::kWidth, UpdateCheckDialog::kInitialHeight);
    addAndMakeVisible(dialog);
}

void UpdateCheckOverlay::centreDialog()
{
    const bool sized = dialog.getWidth() > 0 && dialog.getHeight() > 0;
    dialog.setBounds(getLocalBounds().withSizeKeepingCentre(sized ? dialog.getWidth() : UpdateCheckDialog::kWidth,
                                                            sized ? dialog.getHeight() : UpdateCheckDialog::kInitialHeight));
}

void UpdateCheckOverlay::showOutcome(const UpdateCheckOutcome& outcome)
{
    using Kind = UpdateCheckOutcome::Kind;
    if (outcome.kind != Kind::noConnection && outcome.kind != Kind::unusableReply)
    {
        // The version record names no download address, so Download stays hidden until one is known.
        dialog.setDownloadUrl({});
        dialog.onDownload = [](const juce::String& address) { juce::URL(address).launchInDefaultBrowser(); };
    }
    dialog.setTitle(outcome.title);
    dialog.setMessage(outcome.message);
    if (outcome.showsChanges)
        dialog.setChanges(outcome.changes);
    if (outcome.recentres)
        centreDialog();
}

void UpdateCheckOverlay::resized()
{
    centreDialog();
}

void UpdateCheckOverlay::mouseDown(const juce::MouseEvent& e)
{
    // Presses on the dialog stay with the dialog; only those beside it land here.
    if (! dialog.getBounds().contains(e.getEventRelativeTo(this).getPosition()) && dialog.onClose)
        dialog.onClose();
}
