/*
 * Builds and fills the shaded area around a fitted curve. confidenceBandPath keeps every stride-th
 * point, moves it up and down by the largest half-width found in its stride, and maps it to screen
 * space. Wherever a stride holds a non-finite value, the band is split into separate closed
 * pieces. paintConfidenceBand then fills that path in a faded copy of the trace colour.
 */
#include "visualisation/ConfidenceBand.h"

#include <algorithm>
#include <cmath>

namespace ui_core
{
namespace
{
// Faint enough that the curve stays the thing to look at, strong enough to see where the band widens.
constexpr float kBandOpacity = 0.28f;

// Traces one closed piece: forward along the upper edge, back along the lower edge in reverse,
// then closed. A run with fewer than two points has no area and is dropped.
void addPiece(juce::Path& path, const std::vector<juce::Point<float>>& upper,
              const std::vector<juce::Point<float>>& lower)
{
    if (upper.size() < 2)
        return;
    path.startNewSubPath(upper.front());
    for (std::size_t i = 1; i < upper.size(); ++i)
        path.lineTo(upper[i]);
    for (auto p = lower.rbegin(); p != lower.rend(); ++p)
        path.lineTo(*p);
    path.closeSubPath();
}
} // namespace

juce::Path confidenceBandPath(const std::vector<juce::Point<double>>& curve, const std::vector<double>& halfWidths,
                              juce::Rectangle<float> inner)
{
    auto toScreen = [&](juce::Point<double> p) {
        // Maps plot units -1..+1 onto the rectangle with y flipped, so +1 is at the top. For inner
        // (0,0,200,100), the point (0, 0.5) goes to (100, 25).
        return juce::Point<float>((float) (inner.getX() + inner.getWidth() * (p.x + 1.0) / 2.0),
                                  (float) (inner.getY() + inner.getHeight() * (1.0 - (p.y + 1.0) / 2.0)));
    };
    juce::Path path;
    if (curve.empty() || halfWidths.size() != curve.size())
        return path;
    // Aims at two kept points per pixel of width, never fewer than two. A 300-pixel rectangle
    // gives target 600, so a 16384-point curve takes stride 16384 / 600 = 27. A curve shorter than
    // the target keeps every point with stride 1.
    const auto target = static_cast<std::size_t>(std::max(2.0f, 2.0f * inner.getWidth()));
    const std::size_t stride = std::max<std::size_t>(1, curve.size() / target);

    std::vector<juce::Point<float>> upper, lower;
    for (std::size_t i = 0; i < curve.size(); i += stride)
    {
        // Over a stride the band keeps its widest half-width, so that decimation never hides where it widens.
        double halfWidth = 0.0;
        bool known = true;
        for (std::size_t k = i; k < std::min(curve.size(), i + stride); ++k)
        {
            // One non-finite half-width or curve value anywhere in the stride marks the whole
            // stride unknown.
            known = known && std::isfinite(halfWidths[k]) && std::isfinite(curve[k].y);
            halfWidth = std::max(halfWidth, halfWidths[k]);
        }
        // An unknown stride closes the piece built so far, so the fill does not bridge a gap the
        // data leaves open.
        if (! known)
        {
            addPiece(path, upper, lower);
            upper.clear();
            lower.clear();
            continue;
        }
        // The kept point takes the x and y of the stride's first sample, with the widest
        // half-width of the stride.
        upper.push_back(toScreen({ curve[i].x, curve[i].y + halfWidth }));
        lower.push_back(toScreen({ curve[i].x, curve[i].y - halfWidth }));
    }
    addPiece(path, upper, lower);
    return path;
}

void paintConfidenceBand(juce::Graphics& g, const juce::Path& band, juce::Colour traceColour)
{
    if (band.isEmpty())
        return;
    g.setColour(traceColour.withMultipliedAlpha(kBandOpacity));
    g.fillPath(band);
}
} // namespace ui_core
