// The report card's picture of a test-signal analysis: the level steps' curves in one panel and the other
// frequencies' (with the repeated 0 dBFS step) in another, each against the 0 dBFS 997 Hz reference on the recording's
// scale, and the largest deviation from the reference marked where it lies, with its size in dB.
#pragma once

#include "estimation/TestSignalAnalysis.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

class TestSignalCurvesView : public juce::Component
{
public:
    // Below this height the panels' curves no longer read: the owner leaves the picture out instead.
    static constexpr int kMinHeight = 120;

    TestSignalCurvesView();

    // null, a failed analysis or one without every step: nothing to draw (hasCurves() is false).
    void setAnalysis(std::shared_ptr<const Service::TestSignalAnalysis> newAnalysis);
    bool hasCurves() const noexcept { return analysis != nullptr; }

    // The height the picture wants at a width: two square panels side by side, their headings and keys, kept small.
    static int preferredHeight(int width);

    // The step whose curve lies furthest from the reference's (levels, frequencies and the repeat alike), where
    // (input in recording units) and how far (TestSignalAnalyser::distanceDb); empty without a usable analysis.
    struct Deviation
    {
        std::size_t step = 0;
        double x = 0.0;
        double db = 0.0;
    };
    static std::optional<Deviation> largestDeviation(const Service::TestSignalAnalysis& analysis);

    // The panels' plotting squares, and the marked point (the deviating curve at the deviation's input), in the
    // view's coordinates; empty when there is nothing to draw.
    juce::Rectangle<float> getLevelPlot() const;
    juce::Rectangle<float> getFrequencyPlot() const;
    std::optional<juce::Point<float>> getMarkedPoint() const;
    std::optional<Deviation> getDeviation() const noexcept { return deviation; }
    // The size in the mark's label, after the deviating step's name ("-12 dBFS: -26.9 dB").
    static juce::String deviationLabel(double db);

    void paint(juce::Graphics& g) override;

private:
    struct Panels
    {
        juce::Rectangle<float> levelPlot, frequencyPlot;
    };
    Panels panels() const;
    // A point of a curve in a plotting square: both axes on the reference's larger peak.
    juce::Point<float> place(juce::Rectangle<float> plot, double x, double y) const;
    double scale() const;

    std::shared_ptr<const Service::TestSignalAnalysis> analysis;
    std::optional<Deviation> deviation;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TestSignalCurvesView)
};
