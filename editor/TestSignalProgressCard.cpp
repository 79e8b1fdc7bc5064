/*
 * Draws the card shown while the test signal records: the step text on top, a rounded bar filled
 * to the fraction, and the time-left line beside Cancel. layoutFor computes every rectangle and
 * the wanted height for a width. layOutTexts stores those rectangles, places the button and builds
 * the text layouts; it runs on construction, on resize, on style refresh, when a text changes, and
 * from paint when the body colour differs from the one it last used. setProgress repaints the
 * whole card only when a text changed, otherwise just the bar. boundsWithin uses the same
 * layoutFor, so the owner's placement matches what is drawn.
 */
#include "editor/TestSignalProgressCard.h"

#include "design/DesignTokens.h"
#include "editor/DialogCard.h"

#include <cmath>

namespace
{
constexpr int kPadding = dialog_card::kPadding;
constexpr float kBarHeight = 6.0f;
constexpr int kButtonHeight = 28;
constexpr int kCancelWidth = 80;
// Semantic table entries: the bar's track (a stroke grey that stands off the card's surface) and its fill (the plot
// trace's colour), and the gaps above and below the bar and beside the button.
constexpr size_t kTrackColour = 16, kFillColour = 7;
constexpr size_t kGapAboveBar = 7, kGapBelowBar = 8, kButtonGap = 6;

int space(size_t entry) { return DesignTokens::Semantic::space()[entry]; }
} // namespace

TestSignalProgressCard::TestSignalProgressCard()
    : cancelButton(ui_core::TextButtonFactory::makeNeutralDarkButton("cancelBtn", "Cancel"))
{
    cancelButton->setComponentID("cancelBtn");
    cancelButton->onClick = [this] {
        if (onCancel)
            onCancel();
    };
    addAndMakeVisible(*cancelButton);
    juce::Component::setTitle("Test signal");
    // Starts on the not-known-yet line, so the first layout already reserves that text's height
    // before any progress arrives.
    timeText = timeLeftText(-1.0);
    layOutTexts();
}

TestSignalProgressCard::~TestSignalProgressCard() = default;

juce::String TestSignalProgressCard::timeLeftText(double secondsLeft)
{
    // The comparison is negated so that NaN, which fails every comparison, takes this branch along
    // with negative values.
    if (! (secondsLeft >= 0.0))
        return "Time left: after the first step";
    // Whole seconds, rounded up, so that "0 s left" shows only at the very end.
    const auto seconds = (long long) std::ceil(juce::jmin(secondsLeft, 1.0e6));
    // The value is capped at 1e6 s before the cast, so an infinite input still converts. Example:
    // 59.2 s rounds up to 60, falls to the next branch and reads "1 min 0 s left"; 125 s reads "2
    // min 5 s left".
    if (seconds < 60)
        return juce::String(seconds) + " s left";
    return juce::String(seconds / 60) + " min " + juce::String(seconds % 60) + " s left";
}

void TestSignalProgressCard::setProgress(const juce::String& newStepText, double newFraction, double secondsLeft)
{
    // jlimit would pass NaN through unchanged, and NaN never equals the stored fraction, so NaN is
    // mapped to 0 first.
    const double clamped = std::isnan(newFraction) ? 0.0 : juce::jlimit(0.0, 1.0, newFraction);
    const auto newTimeText = timeLeftText(secondsLeft);
    // The time is compared as formatted text, so two tick values that round to the same whole
    // second do not count as a change.
    const bool textsChanged = newStepText != stepText || newTimeText != timeText;
    // Nothing visible changed, so it returns without repainting; this keeps calls on every tick
    // cheap.
    if (! textsChanged && clamped == fraction)
        return;
    stepText = newStepText;
    timeText = newTimeText;
    fraction = clamped;
    if (textsChanged)
    {
        // A new text may wrap to another number of lines, which moves the bar and the button, so
        // everything is laid out again and the whole card repainted.
        layOutTexts();
        repaint();
    }
    else
    {
        // Only the fraction moved, so only the pixels that cover the bar are repainted.
        repaint(barBounds.getSmallestIntegerContainer());
    }
}

TestSignalProgressCard::Layout TestSignalProgressCard::layoutFor(int width) const
{
    Layout l;
    // The text width is the card width less padding on both sides, clamped at 0 for a card
    // narrower than twice the padding.
    const float inner = (float) juce::jmax(0, width - 2 * kPadding);
    const float stepHeight = dialog_card::layoutText(stepText, dialog_card::titleFont(), inner, {}).getHeight();
    // The time line shares its row with Cancel, so it gets only the width left after the button
    // and its gap.
    const float timeWidth = juce::jmax(0.0f, inner - (float) (kCancelWidth + space(kButtonGap)));
    const float timeHeight = dialog_card::layoutBody(timeText, timeWidth, {}).getHeight();

    float y = (float) kPadding;
    l.step = { (float) kPadding, y, inner, std::ceil(stepHeight) };
    y = l.step.getBottom() + (float) space(kGapAboveBar);
    l.bar = { (float) kPadding, y, inner, kBarHeight };
    y = l.bar.getBottom() + (float) space(kGapBelowBar);
    const float rowHeight = juce::jmax((float) kButtonHeight, std::ceil(timeHeight));
    // The time line sits level with the button's text when it is one line.
    l.time = { (float) kPadding, y + juce::jmax(0.0f, (rowHeight - timeHeight) * 0.5f), timeWidth, std::ceil(timeHeight) };
    // The button is right-aligned and centred vertically in the row; the integer division rounds
    // the offset down.
    l.button = { width - kPadding - kCancelWidth, (int) y + (int) (rowHeight - kButtonHeight) / 2, kCancelWidth,
                 kButtonHeight };
    // Rounded up so that the card is never shorter than its last row.
    l.height = (int) std::ceil(y + rowHeight) + kPadding;
    return l;
}

juce::Rectangle<int> TestSignalProgressCard::boundsWithin(juce::Rectangle<int> plotArea) const
{
    const auto room = plotArea.reduced(dialog_card::kPlotMargin);
    // The width is capped at kWidth, and the height is computed for that width, then cut to the
    // room when the area is shorter.
    const int width = juce::jmax(0, juce::jmin(kWidth, room.getWidth()));
    const int height = juce::jmin(layoutFor(width).height, juce::jmax(0, room.getHeight()));
    return { room.getCentreX() - width / 2, room.getY(), width, height };
}

void TestSignalProgressCard::layOutTexts()
{
    // Records the colour the time layout is built with, so paint can spot a theme change by
    // comparing against it.
    laidOutColour = dialog_card::bodyColour();
    const auto l = layoutFor(getWidth());
    stepBounds = l.step;
    timeBounds = l.time;
    barBounds = l.bar;
    cancelButton->setBounds(l.button);
    stepLayout = dialog_card::layoutText(stepText, dialog_card::titleFont(), stepBounds.getWidth(),
                                         dialog_card::titleColour());
    timeLayout = dialog_card::layoutBody(timeText, timeBounds.getWidth(), laidOutColour);
}

void TestSignalProgressCard::refreshStyles()
{
    cancelButton->setStyle(ui_core::TextButtonRoles::NeutralDark());
    layOutTexts();
    repaint();
}

void TestSignalProgressCard::lookAndFeelChanged()
{
    refreshStyles();
}

void TestSignalProgressCard::resized()
{
    layOutTexts();
}

std::vector<dialog_card::ShownText> TestSignalProgressCard::getShownTexts() const
{
    return { { stepText, dialog_card::titleFont(), stepBounds }, { timeText, dialog_card::bodyFont(), timeBounds } };
}

void TestSignalProgressCard::paint(juce::Graphics& g)
{
    if (dialog_card::bodyColour() != laidOutColour) // the theme changed under the card
        layOutTexts();

    dialog_card::paintCard(g, getLocalBounds().toFloat());
    stepLayout.draw(g, stepBounds);
    timeLayout.draw(g, timeBounds);

    const auto& colours = DesignTokens::Semantic::color();
    const float corner = kBarHeight * 0.5f;
    g.setColour(colours[kTrackColour]);
    g.fillRoundedRectangle(barBounds, corner);
    // The fill width is the track's width times the clamped fraction; at 0 nothing is drawn.
    const auto filled = barBounds.withWidth(barBounds.getWidth() * (float) fraction);
    if (filled.getWidth() > 0.0f)
    {
        // Clipped rather than drawn as a shorter rounded bar: a sliver at the start keeps the track's round end.
        juce::Graphics::ScopedSaveState saved(g);
        g.reduceClipRegion(filled.toNearestIntEdges());
        g.setColour(colours[kFillColour]);
        g.fillRoundedRectangle(barBounds, corner);
    }
}
