/*
 * Extends an existing picture downwards with a row for the filter model. On the left, the curve
 * found between the filters is drawn over the plain curve on -1..+1 axes. On the right are the
 * input and output chains' magnitudes, on a log axis from 20 Hz to 20 kHz and a dB axis from +6
 * down to -30. When the model has no structure, one framed message replaces both panels. frame,
 * legend and stroke are shared helpers for both panels.
 */
#include "FilterModelPicture.h"

#include "design/FontCatalog.h"

#include <algorithm>
#include <cmath>

namespace ondrel_cli
{
namespace
{
const juce::Colour kBackground { 0xff15171c };
const juce::Colour kPlotFill { 0xff1c1f26 };
const juce::Colour kInk { 0xffd6d6d6 };
const juce::Colour kCore { 0xffff9f43 };
const juce::Colour kPlain { 0xff9a9a9a };
const juce::Colour kInput { 0xff4f7cff };
const juce::Colour kOutput { 0xffe05dd5 };
constexpr float kMargin = 64.0f;
constexpr int kPoints = 400;
constexpr double kLowHz = 20.0, kHighHz = 20000.0;
constexpr double kTopDb = 6.0, kBottomDb = -30.0;

// Fills the panel, draws its border, and places the heading in the 22 px just above it.
void frame(juce::Graphics& g, juce::Rectangle<float> inner, const juce::String& heading)
{
    g.setColour(kPlotFill);
    g.fillRect(inner);
    g.setColour(kInk.withAlpha(0.75f));
    g.drawRect(inner.expanded(0.5f), 1.0f);
    g.setColour(kInk);
    g.setFont(ui_core::FontCatalog::ui(ui_core::FontWeight::SemiBold, 13.0f));
    g.drawText(heading, juce::Rectangle<float>(inner.getX(), inner.getY() - 22.0f, inner.getWidth(), 16.0f),
               juce::Justification::centredLeft);
}

// Stacks entries down from the panel's top-left corner, 17 px per row, each with a short line
// swatch.
void legend(juce::Graphics& g, juce::Rectangle<float> inner, const std::vector<std::pair<juce::Colour, juce::String>>& items)
{
    g.setFont(ui_core::FontCatalog::ui(ui_core::FontWeight::Regular, 12.0f));
    float y = inner.getY() + 10.0f;
    for (const auto& [colour, label] : items)
    {
        g.setColour(colour);
        g.fillRect(inner.getX() + 10.0f, y + 5.0f, 18.0f, 3.0f);
        g.setColour(kInk);
        g.drawText(label, juce::Rectangle<float>(inner.getX() + 34.0f, y, inner.getWidth() - 44.0f, 14.0f),
                   juce::Justification::centredLeft);
        y += 17.0f;
    }
}

void stroke(juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width)
{
    g.setColour(colour);
    g.strokePath(path, juce::PathStrokeType(width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Both curves on the preset's normalised axes, -1..+1.
void paintCurves(juce::Graphics& g, juce::Rectangle<float> inner, const std::vector<double>& core,
                 const std::vector<double>& plain)
{
    frame(g, inner, "The curve between the filters, and the plain one");
    const auto place = [&](double x, double y) {
        return juce::Point<float>(inner.getX() + static_cast<float>((x + 1.0) * 0.5) * inner.getWidth(),
                                  inner.getBottom() - static_cast<float>((y + 1.0) * 0.5) * inner.getHeight());
    };
    g.setColour(kInk.withAlpha(0.12f));
    // Faint zero axes at input 0 and output 0.
    g.drawLine(place(0.0, -1.0).x, inner.getY(), place(0.0, -1.0).x, inner.getBottom(), 1.0f);
    g.drawLine(inner.getX(), place(-1.0, 0.0).y, inner.getRight(), place(-1.0, 0.0).y, 1.0f);
    juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(inner.toNearestInt());
    // The plain curve is drawn first, so the thicker core curve lies on top of it.
    for (const auto* curve : { &plain, &core })
    {
        if (curve->size() < 2)
            continue;
        juce::Path path;
        for (int i = 0; i < kPoints; ++i)
        {
            // Resamples any length to 400 points by rounding. With n = 16384, i = 1 reads index
            // round(41.06) = 41, and i = 0 and i = 399 read the first and last values.
            const auto index = static_cast<std::size_t>(std::lround(i * (curve->size() - 1.0) / (kPoints - 1)));
            const auto p = place(2.0 * i / (kPoints - 1) - 1.0, (*curve)[index]);
            i == 0 ? path.startNewSubPath(p) : path.lineTo(p);
        }
        stroke(g, path, curve == &core ? kCore : kPlain, curve == &core ? 2.5f : 1.5f);
    }
    legend(g, inner, { { kCore, "the curve between the filters" }, { kPlain, "0 dBFS 997 Hz step (no filters)" } });
}

void paintFilters(juce::Graphics& g, juce::Rectangle<float> inner, const Service::FilterModelResult& model, double rate)
{
    frame(g, inner, "The filters' magnitudes (unit gain at 997 Hz)");
    // Log frequency axis: 20 Hz at the left edge and 20 kHz at the right. 1 kHz falls at log(50) /
    // log(1000), about 57 % of the width.
    const auto xOf = [&](double hz) {
        return inner.getX() + static_cast<float>(std::log(hz / kLowHz) / std::log(kHighHz / kLowHz)) * inner.getWidth();
    };
    // Levels are clamped, so responses beyond the range run along the top or bottom edge. For
    // example, -12 dB gives (6 + 12) / 36 = 0.5, halfway down.
    const auto yOf = [&](double db) {
        return inner.getY()
               + static_cast<float>((kTopDb - std::clamp(db, kBottomDb, kTopDb)) / (kTopDb - kBottomDb)) * inner.getHeight();
    };
    g.setFont(ui_core::FontCatalog::ui(ui_core::FontWeight::Regular, 12.0f));
    for (const double hz : { 100.0, 1000.0, 10000.0 })
    {
        g.setColour(kInk.withAlpha(0.12f));
        g.drawLine(xOf(hz), inner.getY(), xOf(hz), inner.getBottom(), 1.0f);
        g.setColour(kInk.withAlpha(0.75f));
        // 1000 prints as "1 kHz" and 100 as "100 Hz".
        g.drawText(hz >= 1000.0 ? juce::String(hz / 1000.0, 0) + " kHz" : juce::String(hz, 0) + " Hz",
                   juce::Rectangle<float>(xOf(hz) - 30.0f, inner.getBottom() + 6.0f, 60.0f, 14.0f),
                   juce::Justification::centredTop);
    }
    // Gridlines every 6 dB from +6 down to -30 give seven lines.
    for (double db = kTopDb; db >= kBottomDb; db -= 6.0)
    {
        g.setColour(kInk.withAlpha(0.12f));
        g.drawLine(inner.getX(), yOf(db), inner.getRight(), yOf(db), 1.0f);
        g.setColour(kInk.withAlpha(0.75f));
        g.drawText(juce::String(db, 0) + " dB", juce::Rectangle<float>(inner.getX() - 56.0f, yOf(db) - 7.0f, 50.0f, 14.0f),
                   juce::Justification::centredRight);
    }
    juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(inner.toNearestInt());
    const auto& p = model.parameters;
    for (const auto* chain : { &p.input, &p.output })
    {
        juce::Path path;
        for (int i = 0; i < kPoints; ++i)
        {
            // Frequencies are spaced geometrically, from exactly 20 Hz at i = 0 to 20 kHz at i =
            // 399.
            const double hz = kLowHz * std::pow(kHighHz / kLowHz, i / (kPoints - 1.0));
            const juce::Point<float> point(xOf(hz), yOf(Service::FilterSections::magnitudeDb(*chain, hz, rate)));
            i == 0 ? path.startNewSubPath(point) : path.lineTo(point);
        }
        stroke(g, path, chain == &p.input ? kInput : kOutput, 2.0f);
    }
    const auto words = [](const Service::FilterChain& c) {
        // An empty chain reads "none" in the legend.
        return c.empty() ? juce::String("none") : juce::String(Service::FilterSections::describe(c));
    };
    legend(g, inner, { { kInput, "before the curve: " + words(p.input) }, { kOutput, "after it: " + words(p.output) } });
}
} // namespace

juce::Image FilterModelPicture::render(const juce::Image& above, const Service::FilterModelResult& model,
                                       const std::vector<double>& plain, double rate)
{
    // The new image keeps the upper picture's width and adds kHeight rows below it.
    juce::Image image(juce::Image::ARGB, above.getWidth(), above.getHeight() + kHeight, true);
    juce::Graphics g(image);
    g.fillAll(kBackground);
    g.drawImageAt(above, 0, 0);
    const float top = static_cast<float>(above.getHeight()) + 30.0f;
    // The panels start 30 px under the upper picture, and each is 420 - 30 - 64 = 326 px tall.
    // With a 640-px-wide picture, half is 320, so the left panel is min(326, 192) = 192 px wide,
    // and the right panel starts at x = 384 and is 192 px wide.
    const float side = static_cast<float>(kHeight) - 30.0f - kMargin;
    const float half = static_cast<float>(above.getWidth()) * 0.5f;
    const juce::Rectangle<float> left(kMargin, top, std::min(side, half - 2.0f * kMargin), side);
    const juce::Rectangle<float> right(half + kMargin, top, half - 2.0f * kMargin, side);
    // With no structure, one frame spans both halves and shows the first verdict, or a fixed
    // sentence when there is none, fitted to at most 4 lines.
    if (model.structure == Service::FilterStructure::none)
    {
        frame(g, left.withWidth(half * 2.0f - 2.0f * kMargin), "Filter model");
        g.setColour(kInk);
        g.setFont(ui_core::FontCatalog::ui(ui_core::FontWeight::Regular, 13.0f));
        const juce::String text(model.verdicts.empty() ? std::string("No filter model explains this device.")
                                                       : model.verdicts.front());
        g.drawFittedText(text, left.withWidth(half * 2.0f - 2.0f * kMargin).reduced(12.0f).toNearestInt(),
                         juce::Justification::centredLeft, 4);
        return image;
    }
    paintCurves(g, left, model.presetCurve, plain);
    paintFilters(g, right, model, rate);
    return image;
}
} // namespace ondrel_cli
