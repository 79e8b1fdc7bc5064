/*
 * Draws a test-signal analysis as two square panels side by side: the level steps below the
 * reference, and the two frequency steps with the repeat. Each panel is drawn over the reference
 * curve, with a heading above and a key below. setAnalysis accepts only a usable analysis and
 * works out the largest deviation from the reference once. paint marks that deviation with a line,
 * a ring and a label. Every point goes through place, which uses the reference's peak as full
 * scale on both axes. The view never takes mouse clicks.
 */
#include "editor/TestSignalCurvesView.h"

#include "design/DesignTokens.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
using Service::TestSignal;
using Service::TestSignalAnalysis;
using Service::TestSignalStepResult;

// Fixed heights and gaps that both preferredHeight and panels subtract to find the room left for
// the squares.
constexpr float kHeadingHeight = 17.0f;
constexpr float kKeyHeight = 17.0f;
constexpr float kRowGap = 4.0f;
constexpr float kPanelGap = 16.0f;
// A small picture: past this the card would only grow without showing more.
constexpr float kMaxPlotSide = 220.0f;
// Samples per curve, spread evenly across each step's own input range.
constexpr int kPoints = 240;
// The reference is a broad translucent band with a thin line along it, so that a curve lying on it keeps its own
// colour and one that departs shows beside it.
constexpr float kReferenceWidth = 5.0f;
// The opacity of the reference's broad band, in both the plot and its key chip.
constexpr float kReferenceAlpha = 0.5f;
constexpr float kCurveWidth = 1.5f;
constexpr float kEndDot = 4.0f;
// Diameter of the ring around the largest deviation; it also sets how far the label is pushed away
// from the ring.
constexpr float kMarkRing = 9.0f;
// The small body size of the type scale drawn 7 % larger, as every UI role is; the headings in its semibold face.
constexpr float kTextHeight = 12.84f;
// The smallest text size a key can shrink to before it starts to overflow.
constexpr float kMinKeyTextHeight = 9.0f;
// Width of a colour chip in a key entry.
constexpr float kChipWidth = 14.0f;

// Semantic table entries: the plot's own background, the ink of headings and the mark, the ink of keys and ticks.
constexpr size_t kPlotColour = 5, kHeadingColour = 8, kKeyColour = 11;

namespace Scale = DesignTokens::Scale;
using DesignTokens::ContrastLevels::Kind;

juce::Colour referenceColour() { return Scale::primary(6); }
juce::Colour referenceCoreColour() { return Scale::primary(9); }
// Quiet to loud: from a light neutral to the secondary hue, so that the order of the levels reads from the colour and
// none of them is taken for the reference's primary hue.
juce::Colour levelColour(std::size_t step)
{
    // Step 0 is the light neutral and step kLevelSteps - 2 is the full secondary hue; steps in
    // between are blended in proportion.
    const float share = (float) step / (float) (TestSignal::kLevelSteps - 2);
    return Scale::neutral(9).interpolatedWith(Scale::secondary(7), share);
}
juce::Colour lowColour() { return Scale::secondary(7); }
juce::Colour highColour() { return Scale::neutral(9); }
juce::Colour repeatColour() { return Scale::neutral(6); }
juce::Colour gridColour() { return Scale::neutral(4, Kind::Stroke); }

juce::Font textFont(float height = kTextHeight)
{
    return ui_core::FontCatalog::fontFor(ui_core::FontCatalog::nunitoRegular(), height);
}
juce::Font headingFont()
{
    return ui_core::FontCatalog::fontFor(ui_core::FontCatalog::nunitoSemiBold(), kTextHeight);
}

// A positive peakX is needed because curvePath samples from -peakX to +peakX and scale divides by
// the reference's peak.
bool drawable(const TestSignalStepResult& step)
{
    return step.success && step.peakX > 0.0 && ! step.curve.empty();
}

bool usable(const TestSignalAnalysis& analysis)
{
    // The level and frequency panels index fixed step positions, so a short step list, or a
    // reference that cannot be drawn, is rejected as a whole.
    return analysis.success && analysis.steps.size() == TestSignal::kSteps.size() && drawable(analysis.reference());
}

// step is an index into the analysis's steps; dashed draws with 5 px dashes and 4 px gaps.
struct Trace
{
    std::size_t step;
    juce::Colour colour;
    bool dashed = false;
};

// A reference entry gets a broad translucent chip with a thin core line, matching how the
// reference is stroked.
struct KeyEntry
{
    juce::String label;
    juce::Colour colour;
    juce::Colour to; // a gradient chip when it differs from colour
    bool reference = false;
    bool dashed = false;
};

// Every step before kReferenceStep, coloured by its index.
std::vector<Trace> levelTraces()
{
    std::vector<Trace> traces;
    for (std::size_t s = 0; s < TestSignal::kReferenceStep; ++s)
        traces.push_back({ s, levelColour(s) });
    return traces;
}

// The repeat step is dashed so it can be read where it lies on the reference.
std::vector<Trace> frequencyTraces()
{
    return { { TestSignal::kFrequencySteps[0], lowColour() },
             { TestSignal::kFrequencySteps[1], highColour() },
             { TestSignal::kRepeatStep, repeatColour(), true } };
}

// No decimals, so -12.4 becomes "-12 dBFS".
juce::String dbfs(double value) { return juce::String(value, 0) + " dBFS"; }
juce::String hertz(double value) { return juce::String(value, 0) + " Hz"; }
} // namespace

TestSignalCurvesView::TestSignalCurvesView()
{
    // Clicks pass through to whatever lies beneath the view.
    setInterceptsMouseClicks(false, false);
}

void TestSignalCurvesView::setAnalysis(std::shared_ptr<const TestSignalAnalysis> newAnalysis)
{
    // A null or unusable analysis is stored as nullptr. paint then draws nothing, and both plot
    // getters return empty rectangles.
    analysis = newAnalysis != nullptr && usable(*newAnalysis) ? std::move(newAnalysis) : nullptr;
    deviation = analysis != nullptr ? largestDeviation(*analysis) : std::nullopt;
    repaint();
}

int TestSignalCurvesView::preferredHeight(int width)
{
    // For example, a width of 300 gives a column of 142 and a height of 17+4+142+4+17 = 184. A
    // width of 600 caps the side at 220, giving 262.
    const float column = juce::jmax(0.0f, ((float) width - kPanelGap) * 0.5f);
    return (int) std::ceil(kHeadingHeight + kRowGap + juce::jmin(column, kMaxPlotSide) + kRowGap + kKeyHeight);
}

std::optional<TestSignalCurvesView::Deviation> TestSignalCurvesView::largestDeviation(const TestSignalAnalysis& a)
{
    // Without this check, reference() and the fixed step indices could not be relied on.
    if (! usable(a))
        return std::nullopt;
    std::optional<Deviation> largest;
    for (std::size_t s = 0; s < a.steps.size(); ++s)
    {
        // The reference is compared against itself nowhere, and steps that cannot be drawn have no
        // curve to measure.
        if (s == TestSignal::kReferenceStep || ! drawable(a.steps[s]))
            continue;
        const auto d = Service::TestSignalAnalyser::largestDistance(a.steps[s], a.reference(), a.jumps, a.jumpBand);
        // Only a finite position counts. A later step replaces the current largest only when its
        // dB is strictly greater, so a tie keeps the earlier step.
        if (std::isfinite(d.x) && (! largest || d.db > largest->db))
            largest = Deviation { s, d.x, d.db };
    }
    return largest;
}

juce::String TestSignalCurvesView::deviationLabel(double db)
{
    // One decimal, so 3.46 becomes "3.5 dB".
    return juce::String(db, 1) + " dB";
}

TestSignalCurvesView::Panels TestSignalCurvesView::panels() const
{
    const auto bounds = getLocalBounds().toFloat();
    const float column = juce::jmax(0.0f, (bounds.getWidth() - kPanelGap) * 0.5f);
    // The side is the smallest of the column width, kMaxPlotSide and the height left after
    // heading, key and gaps. For example, 400 by 300 gives a column of 192 and 258 of height left,
    // so the side is 192.
    const float side = juce::jmax(0.0f, std::min({ column, kMaxPlotSide,
                                                   bounds.getHeight() - kHeadingHeight - kKeyHeight - 2 * kRowGap }));
    const float top = std::floor(kHeadingHeight + kRowGap);
    const auto square = [&](float columnX) {
        // Each square is centred in its column and floored to whole pixels so that its edges and
        // grid lines stay crisp.
        return juce::Rectangle<float>(std::floor(columnX + (column - side) * 0.5f), top, std::floor(side), std::floor(side));
    };
    return { square(0.0f), square(column + kPanelGap) };
}

juce::Rectangle<float> TestSignalCurvesView::getLevelPlot() const
{
    return analysis != nullptr ? panels().levelPlot : juce::Rectangle<float>();
}

juce::Rectangle<float> TestSignalCurvesView::getFrequencyPlot() const
{
    return analysis != nullptr ? panels().frequencyPlot : juce::Rectangle<float>();
}

double TestSignalCurvesView::scale() const
{
    const auto& reference = analysis->reference();
    // Both axes use the reference's larger peak, so every curve shares one scale. The 1e-9 floor
    // keeps place from dividing by zero.
    return std::max({ reference.peakX, reference.peakY, 1e-9 });
}

juce::Point<float> TestSignalCurvesView::place(juce::Rectangle<float> plot, double x, double y) const
{
    const double s = scale();
    // -s maps to the left or bottom edge and +s to the right or top. With s = 1, x = 0.5 lands
    // three quarters of the way across.
    return { plot.getX() + (float) ((x / s + 1.0) * 0.5) * plot.getWidth(),
             plot.getBottom() - (float) ((y / s + 1.0) * 0.5) * plot.getHeight() };
}

std::optional<juce::Point<float>> TestSignalCurvesView::getMarkedPoint() const
{
    if (analysis == nullptr || ! deviation)
        return std::nullopt;
    // Steps below kLevelSteps belong to the level panel; any other step is drawn in the frequency
    // panel.
    const bool level = deviation->step < TestSignal::kLevelSteps;
    const auto plot = level ? panels().levelPlot : panels().frequencyPlot;
    if (plot.isEmpty())
        return std::nullopt;
    // The mark sits on the deviating curve at the deviation's input, not on the reference.
    return place(plot, deviation->x, analysis->steps[deviation->step].at(deviation->x));
}

namespace
{
juce::Path curvePath(const TestSignalStepResult& step, const std::function<juce::Point<float>(double, double)>& at)
{
    juce::Path path;
    bool started = false;
    for (int i = 0; i < kPoints; ++i)
    {
        // For example, i = 0 gives -peakX and i = 239 gives +peakX.
        const double x = step.peakX * (2.0 * i / (kPoints - 1) - 1.0);
        const double y = step.at(x);
        // Non-finite outputs are skipped, and the next finite point joins the path with a straight
        // line across the gap.
        if (! std::isfinite(y))
            continue;
        const auto p = at(x, y);
        started ? path.lineTo(p) : path.startNewSubPath(p);
        started = true;
    }
    return path;
}

void paintKey(juce::Graphics& g, juce::Rectangle<float> row, const std::vector<KeyEntry>& entries)
{
    constexpr float kChipGap = 4.0f, kEntryGap = 10.0f;
    const auto widthAt = [&](const juce::Font& font) {
        float width = 0.0f;
        for (const auto& e : entries)
            width += kChipWidth + kChipGap + font.getStringWidthFloat(e.label) + kEntryGap;
        // Each entry adds chip, chip gap, label and entry gap; the last entry's trailing gap is
        // removed.
        return width - kEntryGap;
    };
    // A narrow panel takes a smaller key rather than losing an entry.
    auto font = textFont();
    const float natural = widthAt(font);
    // The font shrinks in proportion to the overflow. A natural width of 200 in a row of 150 gives
    // 12.84 × 0.75 ≈ 9.63, never below 9.
    if (natural > row.getWidth())
        font = textFont(juce::jmax(kMinKeyTextHeight, kTextHeight * row.getWidth() / natural));
    // A key that fits is centred. One still too wide at the minimum size starts at the row's left
    // edge.
    float x = row.getX() + juce::jmax(0.0f, (row.getWidth() - widthAt(font)) * 0.5f);
    const float mid = row.getCentreY();
    g.setFont(font);
    for (const auto& e : entries)
    {
        const juce::Rectangle<float> chip(x, mid - (e.reference ? kReferenceWidth : 2.0f) * 0.5f, kChipWidth,
                                          e.reference ? kReferenceWidth : 2.0f);
        // An entry whose two colours differ is filled left to right with a gradient between them.
        if (e.to != e.colour)
            g.setGradientFill(juce::ColourGradient(e.colour, chip.getX(), mid, e.to, chip.getRight(), mid, false));
        else
            g.setColour(e.reference ? e.colour.withMultipliedAlpha(kReferenceAlpha) : e.colour);
        if (e.dashed)
        {
            // Two dashes: 0 to 5 px and 9 to 14 px of the 14 px chip.
            g.fillRect(chip.withWidth(5.0f));
            g.fillRect(chip.withTrimmedLeft(9.0f));
        }
        else
        {
            g.fillRect(chip);
        }
        if (e.reference)
        {
            g.setColour(referenceCoreColour());
            g.fillRect(chip.withSizeKeepingCentre(chip.getWidth(), 1.0f));
        }
        x = chip.getRight() + kChipGap;
        const float labelWidth = font.getStringWidthFloat(e.label);
        g.setColour(DesignTokens::Semantic::color()[kKeyColour]);
        g.drawText(e.label, juce::Rectangle<float>(x, row.getY(), labelWidth + 1.0f, row.getHeight()),
                   juce::Justification::centredLeft, false);
        x += labelWidth + kEntryGap;
    }
}
} // namespace

void TestSignalCurvesView::paint(juce::Graphics& g)
{
    if (analysis == nullptr)
        return;
    const auto& colours = DesignTokens::Semantic::color();
    const auto p = panels();
    // Both squares share one side, so an empty level panel means neither panel has room.
    if (p.levelPlot.isEmpty())
        return;
    const auto& reference = analysis->reference();
    const auto& steps = analysis->steps;
    // The same column width that panels uses, so headings and keys line up with the squares.
    const float column = juce::jmax(0.0f, ((float) getWidth() - kPanelGap) * 0.5f);

    const auto paintPanel = [&](juce::Rectangle<float> plot, float columnX, const juce::String& heading,
                                const std::vector<Trace>& traces, const std::vector<KeyEntry>& key) {
        g.setColour(colours[kHeadingColour]);
        g.setFont(headingFont());
        g.drawText(heading, juce::Rectangle<float>(columnX, 0.0f, column, kHeadingHeight), juce::Justification::centred,
                   false);

        g.setColour(colours[kPlotColour]);
        g.fillRect(plot);
        // Centre lines and the half-scale lines, faint, as the live plot's grid.
        g.setColour(gridColour().withMultipliedAlpha(0.5f));
        // Faint lines at half scale on each side of centre; the centre lines and frame follow at
        // full strength.
        for (const float share : { 0.25f, 0.75f })
        {
            g.fillRect(plot.getX() + share * plot.getWidth(), plot.getY(), 1.0f, plot.getHeight());
            g.fillRect(plot.getX(), plot.getY() + share * plot.getHeight(), plot.getWidth(), 1.0f);
        }
        g.setColour(gridColour());
        g.fillRect(plot.getCentreX(), plot.getY(), 1.0f, plot.getHeight());
        g.fillRect(plot.getX(), plot.getCentreY(), plot.getWidth(), 1.0f);
        g.drawRect(plot, 1.0f);

        paintKey(g, juce::Rectangle<float>(columnX, plot.getBottom() + kRowGap, column, kKeyHeight), key);

        // The clip keeps curves that run past full scale inside the square, and the saved state
        // lifts it again after each panel.
        juce::Graphics::ScopedSaveState saved(g);
        g.reduceClipRegion(plot.toNearestInt());
        const auto at = [&](double x, double y) { return place(plot, x, y); };
        const auto referencePath = curvePath(reference, at);
        g.setColour(referenceColour().withMultipliedAlpha(kReferenceAlpha));
        g.strokePath(referencePath, juce::PathStrokeType(kReferenceWidth, juce::PathStrokeType::curved,
                                                         juce::PathStrokeType::rounded));
        g.setColour(referenceCoreColour());
        g.strokePath(referencePath, juce::PathStrokeType(1.0f));
        // From the last to the first: the quietest level, the shortest curve, ends on top.
        for (auto t = traces.rbegin(); t != traces.rend(); ++t)
        {
            const auto& step = steps[t->step];
            if (! drawable(step))
                continue;
            const auto path = curvePath(step, at);
            const juce::PathStrokeType stroke(kCurveWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
            g.setColour(t->colour);
            if (t->dashed)
            {
                juce::Path dashed;
                const float lengths[] = { 5.0f, 4.0f };
                // The dash outline is filled rather than stroked because createDashedStroke
                // returns the stroke's outline.
                stroke.createDashedStroke(dashed, path, lengths, 2);
                g.fillPath(dashed);
                continue;
            }
            g.strokePath(path, stroke);
            // A quiet level spans only the middle of the plot: dots at its ends show where it stops.
            if (step.peakX < 0.5 * scale())
                for (const auto end : { path.getPointAlongPath(0.0f), path.getPointAlongPath(path.getLength()) })
                    g.fillEllipse(juce::Rectangle<float>(kEndDot, kEndDot).withCentre(end));
        }
    };

    const auto& low = steps[TestSignal::kFrequencySteps[0]].step;
    const auto& high = steps[TestSignal::kFrequencySteps[1]].step;
    // The key's range runs from the first step to the one just before the reference.
    const auto& quietest = steps.front().step;
    const auto& loudestBelow = steps[TestSignal::kReferenceStep - 1].step;
    // The level key shows one gradient chip for the whole range of levels, then the reference.
    paintPanel(p.levelPlot, 0.0f, "Levels at " + hertz(reference.step.frequency),
               levelTraces(),
               { { juce::String(quietest.dbfs, 0) + " to " + dbfs(loudestBelow.dbfs), levelColour(0),
                   levelColour(TestSignal::kReferenceStep - 1) },
                 { dbfs(reference.step.dbfs), referenceColour(), referenceColour(), true } });
    paintPanel(p.frequencyPlot, column + kPanelGap, "Frequencies at " + dbfs(reference.step.dbfs), frequencyTraces(),
               { { hertz(reference.step.frequency), referenceColour(), referenceColour(), true },
                 { hertz(low.frequency), lowColour(), lowColour() },
                 { hertz(high.frequency), highColour(), highColour() },
                 { "again", repeatColour(), repeatColour(), false, true } });

    // The largest deviation: a stroke from the reference to the deviating curve at that input, a ring on the curve
    // and its size beside it, on the side towards the plot's centre.
    const auto marked = getMarkedPoint();
    if (! marked || ! deviation)
        return;
    // The same panel choice as getMarkedPoint, so the line starts in the panel where the ring is
    // drawn.
    const auto plot = deviation->step < TestSignal::kLevelSteps ? p.levelPlot : p.frequencyPlot;
    const auto onReference = place(plot, deviation->x, reference.at(deviation->x));
    const auto ink = colours[kHeadingColour];
    juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(plot.toNearestInt());
    g.setColour(ink);
    g.drawLine({ onReference, *marked }, 1.0f);
    g.drawEllipse(juce::Rectangle<float>(kMarkRing, kMarkRing).withCentre(*marked), 1.5f);
    const auto& step = steps[deviation->step].step;
    // The repeat is named "again" because it has no level or frequency of its own to show.
    const auto name = deviation->step == TestSignal::kRepeatStep ? juce::String("again")
                      : deviation->step < TestSignal::kLevelSteps  ? dbfs(step.dbfs)
                                                                   : hertz(step.frequency);
    const auto label = name + ": " + deviationLabel(deviation->db);
    const auto font = headingFont();
    const float width = font.getStringWidthFloat(label) + 2.0f;
    // Beside the ring towards the plot's centre, else on the other side, else above or below it: the first place
    // inside the plot that leaves the ring clear.
    const auto room = plot.reduced(2.0f);
    const auto ring = juce::Rectangle<float>(kMarkRing, kMarkRing).withCentre(*marked).expanded(2.0f);
    // Each side shift is half the label's width plus a ring diameter, and each vertical shift is
    // half the heading height plus a ring diameter.
    const float sideShift = width * 0.5f + kMarkRing, upShift = kHeadingHeight * 0.5f + kMarkRing;
    const float towardsCentre = marked->x < plot.getCentreX() ? 1.0f : -1.0f;
    const auto centred = juce::Rectangle<float>(width, kHeadingHeight).withCentre(*marked);
    // This first candidate is kept if none of the four places clears the ring.
    auto box = centred.translated(towardsCentre * sideShift, 0.0f).constrainedWithin(room);
    for (const auto shift : { juce::Point<float>(towardsCentre * sideShift, 0.0f),
                              juce::Point<float>(-towardsCentre * sideShift, 0.0f), juce::Point<float>(0.0f, -upShift),
                              juce::Point<float>(0.0f, upShift) })
    {
        const auto candidate = (centred + shift).constrainedWithin(room);
        // A candidate that was clamped back into the plot may overlap the ring again, so each one
        // is tested after it is constrained.
        if (! candidate.intersects(ring))
        {
            box = candidate;
            break;
        }
    }
    g.setColour(colours[kPlotColour].withAlpha(0.8f));
    // A translucent backing, widened 2 px on each side, keeps the label readable over the curves
    // and grid.
    g.fillRoundedRectangle(box.expanded(2.0f, 0.0f), 3.0f);
    g.setColour(ink);
    g.setFont(font);
    g.drawText(label, box, juce::Justification::centred, false);
}
