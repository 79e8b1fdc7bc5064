#include "TestSignalPicture.h"

#include "design/FontCatalog.h"

#include <algorithm>
#include <cmath>

namespace ondrel_cli
{
namespace
{
using Service::TestSignal;

const juce::Colour kBackground { 0xff15171c };
const juce::Colour kPlotFill { 0xff1c1f26 };
const juce::Colour kInk { 0xffd6d6d6 };
// Quiet to loud: from a cool blue to a warm orange, so that the order of the levels reads from the colour.
const juce::Colour kQuiet { 0xff4f7cff };
const juce::Colour kLoud { 0xffff9f43 };
const juce::Colour kLow { 0xff48c9b0 };
const juce::Colour kHigh { 0xffe05dd5 };
const juce::Colour kRepeat { 0xff9a9a9a };
constexpr float kMargin = 64.0f;
constexpr int kPoints = 400;
constexpr double kTicks[] = { -1.0, -0.5, 0.0, 0.5, 1.0 };

struct Trace
{
    const Service::TestSignalStepResult* step;
    juce::Colour colour;
    juce::String label;
    bool dashed = false;
    float width = 2.0f;
};

// The reference is drawn first and wide, the others thin over it: curves that agree show as a thin line on a broad
// orange band, with every colour still visible.
constexpr float kReferenceWidth = 5.0f;
// The broad reference is translucent, so that a quieter level's thin curve on it keeps its own colour.
constexpr float kReferenceAlpha = 0.4f;
constexpr float kEndDot = 5.0f;
// Room for every verdict under the title, two lines each.
constexpr int kVerdictLines = 8;
constexpr int kLineHeight = 15;

juce::Point<float> place(const juce::Rectangle<float>& inner, double x, double y)
{
    return { inner.getX() + static_cast<float>((x + 1.0) * 0.5) * inner.getWidth(),
             inner.getBottom() - static_cast<float>((y + 1.0) * 0.5) * inner.getHeight() };
}

void paintPanel(juce::Graphics& g, juce::Rectangle<float> inner, const juce::String& heading,
                const std::vector<Trace>& traces, const Service::TestSignalStepResult& reference)
{
    // Both axes on one scale, the larger of the reference step's input and output peaks, with the ticks labelled in
    // the recording's units: a device that halves its input is drawn as y = 0.5 x.
    const double scale = std::max({ reference.peakX, reference.peakY, 1e-9 });
    const double xScale = scale;
    const double yScale = scale;
    const auto tickLabel = [](double value) {
        return std::fabs(value) < 1e-12 ? juce::String("0") : juce::String(value, 2);
    };
    g.setColour(kPlotFill);
    g.fillRect(inner);
    g.setColour(kInk.withAlpha(0.75f));
    g.drawRect(inner.expanded(0.5f), 1.0f);
    g.setFont(ui_core::FontCatalog::ui(ui_core::FontWeight::Regular, 12.0f));
    for (const double t : kTicks)
    {
        const auto bottom = place(inner, t, -1.0);
        const auto left = place(inner, -1.0, t);
        g.setColour(kInk.withAlpha(0.12f));
        g.drawLine(bottom.x, inner.getY(), bottom.x, inner.getBottom(), 1.0f);
        g.drawLine(inner.getX(), left.y, inner.getRight(), left.y, 1.0f);
        g.setColour(kInk.withAlpha(0.75f));
        g.drawText(tickLabel(t * xScale), juce::Rectangle<float>(bottom.x - 24.0f, bottom.y + 6.0f, 48.0f, 14.0f),
                   juce::Justification::centredTop);
        g.drawText(tickLabel(t * yScale), juce::Rectangle<float>(left.x - 48.0f, left.y - 7.0f, 40.0f, 14.0f),
                   juce::Justification::centredRight);
    }
    g.setColour(kInk);
    g.setFont(ui_core::FontCatalog::ui(ui_core::FontWeight::SemiBold, 13.0f));
    g.drawText(heading, juce::Rectangle<float>(inner.getX(), inner.getY() - 22.0f, inner.getWidth(), 16.0f),
               juce::Justification::centredLeft);
    g.drawText("Input (X, the recording's full scale)",
               juce::Rectangle<float>(inner.getX(), inner.getBottom() + 24.0f, inner.getWidth(), 16.0f),
               juce::Justification::centred);
    {
        // The vertical label reads upwards, rotated about its own centre.
        const auto centre = juce::Point<float>(inner.getX() - 54.0f, inner.getCentreY());
        juce::Graphics::ScopedSaveState saved(g);
        g.addTransform(juce::AffineTransform::rotation(-juce::MathConstants<float>::halfPi, centre.x, centre.y));
        g.drawText("Output (Y, the recording's full scale)",
                   juce::Rectangle<float>(centre.x - 150.0f, centre.y - 8.0f, 300.0f, 16.0f), juce::Justification::centred);
    }
    {
        juce::Graphics::ScopedSaveState saved(g);
        g.reduceClipRegion(inner.toNearestInt());
        // The reference first, then the others from the last to the first: the quietest level, the shortest curve,
        // ends on top, where the louder curves that run along it cannot hide it.
        std::vector<const Trace*> order;
        for (std::size_t t = traces.size(); t-- > 1;)
            order.push_back(&traces[t]);
        if (!traces.empty())
            order.insert(order.begin(), &traces.front());
        for (const auto* drawn : order)
        {
            const auto& trace = *drawn;
            juce::Path path;
            for (int i = 0; i < kPoints; ++i)
            {
                const double x = trace.step->peakX * (2.0 * i / (kPoints - 1) - 1.0);
                const auto p = place(inner, x / xScale, trace.step->at(x) / yScale);
                i == 0 ? path.startNewSubPath(p) : path.lineTo(p);
            }
            g.setColour(trace.colour);
            const juce::PathStrokeType stroke(trace.width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
            if (trace.width >= kReferenceWidth)
            {
                // The reference: a translucent band with a thin line along its middle, so that a quieter curve
                // drawn over it keeps its own colour.
                g.setColour(trace.colour.withMultipliedAlpha(kReferenceAlpha));
                g.strokePath(path, stroke);
                g.setColour(trace.colour);
                g.strokePath(path, juce::PathStrokeType(1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            }
            else if (trace.dashed)
            {
                juce::Path dashed;
                const float lengths[] = { 6.0f, 5.0f };
                stroke.createDashedStroke(dashed, path, lengths, 2);
                g.fillPath(dashed);
            }
            else
            {
                g.strokePath(path, stroke);
                // A quiet level spans only the middle of the plot: dots at its ends show where it lies.
                if (trace.step->peakX < 0.5 * xScale)
                    for (const auto end : { path.getPointAlongPath(0.0f), path.getPointAlongPath(path.getLength()) })
                        g.fillEllipse(juce::Rectangle<float>(kEndDot, kEndDot).withCentre(end));
            }
        }
    }

    // The legend in the upper left corner, where a transfer curve's lower-left to upper-right course leaves room.
    g.setFont(ui_core::FontCatalog::ui(ui_core::FontWeight::Regular, 12.0f));
    float y = inner.getY() + 10.0f;
    for (const auto& trace : traces)
    {
        g.setColour(trace.colour);
        g.fillRect(inner.getX() + 10.0f, y + 6.5f - 0.5f * std::max(3.0f, trace.width), 18.0f, std::max(3.0f, trace.width));
        g.setColour(kInk);
        g.drawText(trace.label, juce::Rectangle<float>(inner.getX() + 34.0f, y, 200.0f, 14.0f),
                   juce::Justification::centredLeft);
        y += 17.0f;
    }
}
} // namespace

juce::Image TestSignalPicture::render(const Service::TestSignalAnalysis& analysis, const juce::String& title)
{
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
    if (analysis.steps.size() != TestSignal::kSteps.size())
        return image;
    juce::Graphics g(image);
    g.fillAll(kBackground);

    std::vector<Trace> levels, frequencies;
    levels.push_back({ &analysis.reference(), kLoud, "0 dBFS (the preset)", false, kReferenceWidth });
    for (std::size_t s = 0; s < TestSignal::kReferenceStep; ++s)
    {
        const float share = static_cast<float>(s) / static_cast<float>(TestSignal::kLevelSteps - 1);
        levels.push_back({ &analysis.steps[s], kQuiet.interpolatedWith(kLoud, share),
                           juce::String(analysis.steps[s].step.dbfs, 0) + " dBFS" });
    }
    const auto& low = analysis.steps[TestSignal::kFrequencySteps[0]];
    const auto& high = analysis.steps[TestSignal::kFrequencySteps[1]];
    frequencies.push_back({ &analysis.reference(), kLoud, "997 Hz (the preset)", false, kReferenceWidth });
    frequencies.push_back({ &low, kLow, juce::String(low.step.frequency, 0) + " Hz" });
    frequencies.push_back({ &high, kHigh, juce::String(high.step.frequency, 0) + " Hz" });
    frequencies.push_back({ &analysis.steps[TestSignal::kRepeatStep], kRepeat, "997 Hz, repeated at the end", true });

    const float top = 40.0f + static_cast<float>(kVerdictLines * kLineHeight) + 30.0f;
    const float side = static_cast<float>(kHeight) - top - kMargin;
    const juce::Rectangle<float> left(kMargin, top, side, side);
    const auto right = left.translated(static_cast<float>(kWidth) * 0.5f, 0.0f);
    paintPanel(g, left, "Levels at 997 Hz", levels, analysis.reference());
    paintPanel(g, right, "Frequencies at 0 dBFS", frequencies, analysis.reference());

    g.setColour(kInk);
    g.setFont(ui_core::FontCatalog::ui(ui_core::FontWeight::SemiBold, 14.0f));
    g.drawFittedText(title, juce::Rectangle<int>(static_cast<int>(kMargin), 12, kWidth - 2 * static_cast<int>(kMargin), 18),
                     juce::Justification::centredLeft, 1);
    g.setFont(ui_core::FontCatalog::ui(ui_core::FontWeight::Regular, 12.0f));
    // Every verdict, each on its own lines (two at most), in the order the report gives them.
    int y = 36;
    const int textWidth = kWidth - 2 * static_cast<int>(kMargin);
    for (const auto& verdict : analysis.verdicts)
    {
        const juce::String text(verdict);
        const int lines = ui_core::FontCatalog::ui(ui_core::FontWeight::Regular, 12.0f).getStringWidthFloat(text)
                                  > static_cast<float>(textWidth)
                              ? 2
                              : 1;
        g.drawFittedText(text, juce::Rectangle<int>(static_cast<int>(kMargin), y, textWidth, lines * kLineHeight),
                         juce::Justification::topLeft, lines);
        y += lines * kLineHeight + 3;
    }
    return image;
}
} // namespace ondrel_cli
