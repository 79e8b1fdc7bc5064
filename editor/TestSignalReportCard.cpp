/*
 * Builds and draws the report card from a TestSignalReportView: the title beside Close, then the
 * latency line, verdicts, model line and model verdicts as stacked blocks, an optional curve
 * button and the curves picture. layoutFor tries the densities in order and keeps the first whose
 * texts fit maxHeight, or else the last one tried. The picture only gets the height the texts
 * leave. layOut turns the chosen layout into text layouts, child bounds and visibility; it runs on
 * construction, setReport, resize and style refresh, and from paint after a theme change.
 * boundsWithin calls the same layoutFor, so the owner's bounds agree with the drawing.
 */
#include "editor/TestSignalReportCard.h"

#include "design/DesignTokens.h"

#include <cmath>
#include <limits>

namespace
{
constexpr int kButtonHeight = 28;
constexpr int kCloseWidth = 70;
constexpr int kCurveButtonWidth = 140; // "Use Plain Curve" in the button's type, with its padding
// Semantic space entries: beside the button, between the text blocks, between the verdicts, above the picture.
constexpr size_t kButtonGap = 6, kBlockGap = 7, kVerdictGap = 6, kPictureGap = 8;
// The spacing and type the card falls back to, in this order, when its texts alone do not fit the plot: the
// dialogs' padding and body type, a tighter padding, then the type scale's small body (12 px drawn 7 % larger).
constexpr int kTightPadding = 16;
constexpr float kSmallBodyHeight = 12.84f;

int space(size_t entry) { return DesignTokens::Semantic::space()[entry]; }

struct Density
{
    int padding;
    juce::Font body;
};

std::vector<Density> densities()
{
    // The order matters: layoutFor walks these from the roomiest to the tightest and stops at the
    // first one whose texts fit.
    return { { dialog_card::kPadding, dialog_card::bodyFont() },
             { kTightPadding, dialog_card::bodyFont() },
             { kTightPadding, dialog_card::bodyFont().withHeight(kSmallBodyHeight) } };
}
} // namespace

TestSignalReportCard::TestSignalReportCard()
    : closeButton(ui_core::TextButtonFactory::makeNeutralDarkButton("closeBtn", "Close")),
      curveButton(ui_core::TextButtonFactory::makeNeutralDarkButton("curveBtn", "Use Core Curve"))
{
    curveButton->setComponentID("curveBtn");
    curveButton->onClick = [this] {
        if (onCurveButton)
            onCurveButton();
    };
    // Added but hidden; layOut shows it only when the report names a curve button.
    addChildComponent(*curveButton);
    closeButton->setComponentID("closeBtn");
    closeButton->onClick = [this] {
        if (onClose)
            onClose();
    };
    addAndMakeVisible(*closeButton);
    // The picture likewise stays hidden until a layout gives it room.
    addChildComponent(curves);
    layOut();
}

TestSignalReportCard::~TestSignalReportCard() = default;

void TestSignalReportCard::setReport(TestSignalReportView view)
{
    report = std::move(view);
    juce::Component::setTitle(report.title); // what a screen reader announces
    curves.setAnalysis(report.analysis);
    // An empty text leaves the button's old text in place; layOut hides the button in that case
    // anyway.
    if (report.curveButtonText.isNotEmpty())
    {
        curveButton->setText(report.curveButtonText);
        curveButton->setTooltip(report.curveButtonText);
    }
    layOut();
    repaint();
}

TestSignalReportCard::Layout TestSignalReportCard::layoutFor(int width, int maxHeight) const
{
    const auto all = densities();
    Layout chosen;
    // Each pass builds a full layout. If no density fits, the loop ends with the tightest one in
    // chosen, and its texts then run past maxHeight.
    for (std::size_t d = 0; d < all.size(); ++d)
    {
        const auto& density = all[d];
        const int padding = density.padding;
        const float inner = (float) juce::jmax(0, width - 2 * padding);
        const auto left = (float) padding;
        Layout l;

        // The title beside Close, wrapped to the room the button leaves.
        const float titleWidth = juce::jmax(0.0f, inner - (float) (kCloseWidth + space(kButtonGap)));
        const auto titleFont = dialog_card::titleFont();
        const float titleHeight =
            std::ceil(dialog_card::layoutText(report.title, titleFont, titleWidth, {}).getHeight());
        // The first row is as tall as the taller of the button and the wrapped title, and the
        // title is centred in it.
        const float rowHeight = juce::jmax((float) kButtonHeight, titleHeight);
        l.blocks.push_back({ report.title, titleFont, dialog_card::titleColour(),
                             { left, (float) padding + juce::jmax(0.0f, (rowHeight - titleHeight) * 0.5f), titleWidth,
                               titleHeight },
                             {} });
        // Example: in a 28 px row, the button's offset is 0, and a one-line title 20 px tall sits
        // 4 px down.
        l.button = { width - padding - kCloseWidth, padding + (int) (rowHeight - kButtonHeight) / 2, kCloseWidth,
                     kButtonHeight };
        float y = (float) padding + rowHeight;

        // Each block is measured in the density's body font at the full inner width, placed after
        // its gap, and then moves y to its bottom.
        const auto addBlock = [&](const juce::String& text, juce::Colour colour, float gap) {
            const float height = std::ceil(dialog_card::layoutText(text, density.body, inner, {}).getHeight());
            y += gap;
            l.blocks.push_back({ text, density.body, colour, { left, y, inner, height }, {} });
            y += height;
        };
        if (report.latencyLine.isNotEmpty())
            addBlock(report.latencyLine, dialog_card::bodyColour(), (float) space(kBlockGap));
        // The first verdict sits a block gap below what precedes it; each later one sits the
        // verdict gap below the one before.
        for (int v = 0; v < report.verdicts.size(); ++v)
            addBlock(report.verdicts[v], dialog_card::titleColour(), (float) space(v == 0 ? kBlockGap : kVerdictGap));
        if (report.modelLine.isNotEmpty())
            addBlock(report.modelLine, dialog_card::bodyColour(), (float) space(kBlockGap));
        for (const auto& verdict : report.modelVerdicts)
            addBlock(verdict, dialog_card::titleColour(), (float) space(kVerdictGap));
        if (report.curveButtonText.isNotEmpty())
        {
            const int top = (int) std::ceil(y) + space(kBlockGap);
            // Left-aligned under the texts, and narrowed to the inner width when the card is
            // thinner than the button.
            l.curveButton = { padding, top, juce::jmin(kCurveButtonWidth, (int) inner), kButtonHeight };
            y = (float) l.curveButton.getBottom();
        }

        const int textBottom = (int) std::ceil(y);
        // Only the texts decide the fit; the picture never pushes the card to a denser spacing.
        const bool textsFit = textBottom + padding <= maxHeight;
        if (textsFit && curves.hasCurves())
        {
            // The picture takes what the texts leave, up to what it wants; too little of it and it goes.
            const int top = textBottom + space(kPictureGap);
            // Example: with maxHeight 400, padding 16 and top 250, room is 134. If the preferred
            // height is larger, the picture gets 134, which is at least kMinHeight and so is kept;
            // a room of 100 drops it.
            const int room = maxHeight - padding - top;
            const int height = juce::jmin(TestSignalCurvesView::preferredHeight((int) inner), room);
            if (height >= TestSignalCurvesView::kMinHeight)
                l.picture = { padding, top, (int) inner, height };
        }
        l.height = (l.picture.isEmpty() ? textBottom : l.picture.getBottom()) + padding;
        chosen = std::move(l);
        if (textsFit)
            break;
    }
    return chosen;
}

juce::Rectangle<int> TestSignalReportCard::boundsWithin(juce::Rectangle<int> plotArea) const
{
    const auto room = plotArea.reduced(dialog_card::kPlotMargin);
    const int width = juce::jmax(0, juce::jmin(kMaxWidth, room.getWidth()));
    const int maxHeight = juce::jmax(0, room.getHeight());
    // The final jmin covers the case where even the tightest density is taller than the area.
    const int height = juce::jmin(layoutFor(width, maxHeight).height, maxHeight);
    return { room.getCentreX() - width / 2, room.getY(), width, height };
}

void TestSignalReportCard::layOut()
{
    laidOutColour = dialog_card::bodyColour();
    // Before the owner has placed it the card has no size: it lays out for an unbounded height.
    auto l = layoutFor(getWidth(), getHeight() > 0 ? getHeight() : std::numeric_limits<int>::max() / 2);
    // The real layouts are built only here, in the blocks' colours; layoutFor measures them with
    // an empty colour.
    for (auto& block : l.blocks)
        block.layout = dialog_card::layoutText(block.text, block.font, block.bounds.getWidth(), block.colour);
    blocks = std::move(l.blocks);
    closeButton->setBounds(l.button);
    curveButton->setBounds(l.curveButton);
    // An empty rectangle means the layout left the element out, so the rectangle also decides
    // visibility.
    curveButton->setVisible(! l.curveButton.isEmpty());
    curves.setBounds(l.picture);
    curves.setVisible(! l.picture.isEmpty());
}

void TestSignalReportCard::refreshStyles()
{
    closeButton->setStyle(ui_core::TextButtonRoles::NeutralDark());
    curveButton->setStyle(ui_core::TextButtonRoles::NeutralDark());
    layOut();
    repaint();
    // Also repaints the curves view, so its drawing picks up the new tokens.
    curves.repaint();
}

void TestSignalReportCard::lookAndFeelChanged()
{
    refreshStyles();
}

void TestSignalReportCard::resized()
{
    layOut();
}

std::vector<dialog_card::ShownText> TestSignalReportCard::getShownTexts() const
{
    std::vector<dialog_card::ShownText> shown;
    // Follows the order of blocks, which layoutFor filled top to bottom; the buttons are not
    // included.
    for (const auto& block : blocks)
        shown.push_back({ block.text, block.font, block.bounds });
    return shown;
}

void TestSignalReportCard::paint(juce::Graphics& g)
{
    if (dialog_card::bodyColour() != laidOutColour) // the theme changed under the card
        layOut();
    dialog_card::paintCard(g, getLocalBounds().toFloat());
    for (const auto& block : blocks)
        block.layout.draw(g, block.bounds);
}
