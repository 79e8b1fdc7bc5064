// The card over the frozen plot after a test signal has been analysed: a title, the latency, the verdicts in the
// tool's words, the filter model (while it fits, then its filters and verdicts, with the button that freezes on the
// curve between the filters) and a small picture of the steps' curves, with Close. The texts are never cut: when the
// plot is small the picture shrinks, then goes, before the card tightens its spacing and type.
#pragma once

#include "editor/DialogCard.h"
#include "editor/TestSignalCurvesView.h"
#include "widgets/TextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

struct TestSignalReportView
{
    juce::String title;
    juce::String latencyLine;
    juce::StringArray verdicts;
    std::shared_ptr<const Service::TestSignalAnalysis> analysis; // may be null: no picture
    // The filter model: "Fitting the filter model..." while it fits, then its headline and verdicts in the tool's
    // words. Empty: no line.
    juce::String modelLine;
    juce::StringArray modelVerdicts;
    // The button that swaps the frozen curve between the plain one and the one between the filters. Empty: none.
    juce::String curveButtonText;
};

class TestSignalReportCard : public juce::Component
{
public:
    static constexpr int kMaxWidth = 600;

    TestSignalReportCard();
    ~TestSignalReportCard() override;

    std::function<void()> onClose;
    std::function<void()> onCurveButton;

    void setReport(TestSignalReportView view);
    const TestSignalReportView& getReport() const noexcept { return report; }

    // Where the card goes inside the plot's area: top centre, kPlotMargin from the edge, as wide as fits up to
    // kMaxWidth and as tall as its texts and picture need, never taller than the area.
    juce::Rectangle<int> boundsWithin(juce::Rectangle<int> plotArea) const;

    // Builds the button's style again from the design tokens and lays the texts out in the theme's colours.
    void refreshStyles();

    ui_core::TextButton& getCloseButton() noexcept { return *closeButton; }
    // Visible only when the view names a curve button.
    ui_core::TextButton& getCurveButton() noexcept { return *curveButton; }
    TestSignalCurvesView& getCurvesView() noexcept { return curves; }
    // The title, the latency line, each verdict, the model's line and its verdicts as paint() draws them, top to
    // bottom.
    std::vector<dialog_card::ShownText> getShownTexts() const;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    struct Block
    {
        juce::String text;
        juce::Font font;
        juce::Colour colour;
        juce::Rectangle<float> bounds;
        juce::TextLayout layout;
    };
    // Everything's place in a card of a width, at most maxHeight tall.
    struct Layout
    {
        std::vector<Block> blocks;
        juce::Rectangle<int> button, curveButton, picture; // curveButton, picture empty: left out
        int height = 0;
    };
    Layout layoutFor(int width, int maxHeight) const;
    void layOut();

    TestSignalReportView report;
    std::unique_ptr<ui_core::TextButton> closeButton, curveButton;
    TestSignalCurvesView curves;
    juce::Colour laidOutColour;
    std::vector<Block> blocks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TestSignalReportCard)
};
