// The card over the live plot while the test signal is recorded: which step plays, a bar over the whole signal, the
// time left and Cancel. It knows nothing of the capture; its owner feeds it and acts on Cancel.
#pragma once

#include "editor/DialogCard.h"
#include "widgets/TextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class TestSignalProgressCard : public juce::Component
{
public:
    static constexpr int kWidth = 360;

    TestSignalProgressCard();
    ~TestSignalProgressCard() override;

    std::function<void()> onCancel;

    // fraction: of the whole signal, 0..1 (clamped; NaN counts as 0); secondsLeft < 0 (or NaN): not known yet.
    // Repaints only what changed, so the owner may call it on every tick. A step text that needs another line makes
    // the card want more height: the owner places it again with boundsWithin.
    void setProgress(const juce::String& stepText, double fraction, double secondsLeft);

    // Where the card goes inside the plot's area: top centre, kPlotMargin from the edge, as wide as fits up to kWidth
    // and as tall as its texts need at that width.
    juce::Rectangle<int> boundsWithin(juce::Rectangle<int> plotArea) const;

    // The time-left line for a number of seconds (< 0 or NaN: not known yet).
    static juce::String timeLeftText(double secondsLeft);

    // Builds the button's style again from the design tokens and lays the texts out in the theme's colours.
    void refreshStyles();

    const juce::String& getStepText() const noexcept { return stepText; }
    const juce::String& getTimeLeftText() const noexcept { return timeText; }
    double getFraction() const noexcept { return fraction; }
    ui_core::TextButton& getCancelButton() noexcept { return *cancelButton; }
    // The bar's track, in the card's coordinates; the filled share starts at its left edge.
    juce::Rectangle<float> getBarBounds() const noexcept { return barBounds; }

    // The step line and the time line as paint() draws them.
    std::vector<dialog_card::ShownText> getShownTexts() const;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    // Positions of everything inside a card of a given width; the height is what the texts need.
    struct Layout
    {
        juce::Rectangle<float> step, bar, time;
        juce::Rectangle<int> button;
        int height = 0;
    };
    Layout layoutFor(int width) const;
    void layOutTexts();

    juce::String stepText;
    juce::String timeText;
    double fraction = 0.0;
    std::unique_ptr<ui_core::TextButton> cancelButton;

    juce::Colour laidOutColour;
    juce::TextLayout stepLayout, timeLayout;
    juce::Rectangle<float> stepBounds, timeBounds, barBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TestSignalProgressCard)
};
