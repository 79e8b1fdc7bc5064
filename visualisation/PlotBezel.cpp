/*
 * Paints the plot bezel. The inset shadow is four linear gradient strips along the straight edges
 * plus four radial corner squares, all clipped to the rounded plot. The boundary fade is an
 * even-odd path covering everything outside that rounded shape. shadowMetrics works out the depth,
 * alpha, corner radius and corner-square size that the strip and corner painters share.
 */
#include "visualisation/PlotBezel.h"

namespace ui_core
{
namespace
{
// These are the stops between the two ends of each falloff. The gradient is linear between stops,
// so it follows the smoothstep curve only through these eight steps.
constexpr int kShadowStops = 8;

float smoothstep(float t) noexcept
{
    t = juce::jlimit(0.0f, 1.0f, t);
    return t * t * (3.0f - 2.0f * t);
}

struct ShadowMetrics
{
    // s is the shadow depth, a the alpha at the edge, rho the corner radius and k the side of each
    // corner square.
    float s = 0.0f, a = 0.0f, rho = 0.0f, k = 0.0f;
    bool visible = false;
};

ShadowMetrics shadowMetrics(const PlotRects& r, const WaveformVisualizerStyle& st)
{
    ShadowMetrics m;
    const auto& o = r.outer;
    if (! st.insetShadowEnabled || o.getWidth() <= 0.0f || o.getHeight() <= 0.0f)
        return m;
    // Depth and corner radius are capped at half the shorter side. A shadow size of 12 on a 100 x
    // 20 plot gives s = 10, and with no corner radius rho = s = 10.
    const float shorter = juce::jmin(o.getWidth(), o.getHeight()) / 2.0f;
    m.s = juce::jmin(st.insetShadowSize, shorter);
    m.a = st.insetShadowAlpha;
    m.rho = st.cornerRadius > 0.0f ? juce::jmin(st.cornerRadius, shorter) : m.s;
    // Corner squares take the larger of the two, and the strips start k in from each end, so
    // strips and squares meet without a gap or overlap.
    m.k = juce::jmax(m.rho, m.s);
    // A shadow under one pixel deep, or with zero alpha, is skipped entirely.
    m.visible = m.s >= 1.0f && m.a > 0.0f;
    return m;
}

// Alpha a at the edge falling smoothly to 0 at depth s.
void fillEdgeStrip(juce::Graphics& g, juce::Rectangle<float> strip, juce::Point<float> edge, juce::Point<float> deep,
                   juce::Colour colour, float a)
{
    if (strip.getWidth() <= 0.0f || strip.getHeight() <= 0.0f)
        return;
    // The end stops give alpha a at the edge and 0 at depth s. The stops at t = 1/8 to 7/8 carry a
    // times (1 - smoothstep(t)).
    juce::ColourGradient grad(colour.withAlpha(a), edge, colour.withAlpha(0.0f), deep, false);
    for (int i = 1; i < kShadowStops; ++i)
    {
        const float t = (float) i / (float) kShadowStops;
        grad.addColour(t, colour.withAlpha(a * (1.0f - smoothstep(t))));
    }
    g.setGradientFill(grad);
    g.fillRect(strip);
}

// Transparent inside, rising to alpha a over the last s of the corner's radius rho.
void fillCorner(juce::Graphics& g, juce::Rectangle<float> square, juce::Point<float> centre, const ShadowMetrics& m,
                juce::Colour colour)
{
    if (square.getWidth() <= 0.0f || square.getHeight() <= 0.0f || m.rho <= 0.0f)
        return;
    // The gradient is radial from the corner centre out to radius rho: transparent at the centre
    // and alpha a at the rim.
    juce::ColourGradient grad(colour.withAlpha(0.0f), centre, colour.withAlpha(m.a), centre.translated(m.rho, 0.0f),
                              true);
    // The corner stays transparent out to rho - s. For rho 12 and s 4 that is position 2/3.
    const float start = (m.rho - m.s) / m.rho;
    if (start > 0.0f)
        grad.addColour(start, colour.withAlpha(0.0f));
    for (int i = 1; i < kShadowStops; ++i)
    {
        const float u = 1.0f - (float) i / (float) kShadowStops;
        // Stop i sits at radius rho - s*u, which puts the strips' falloff onto the last s of the
        // radius. It is clamped inside (0, 1) so it never lands on an end stop.
        const float pos = juce::jlimit(0.001f, 0.999f, 1.0f - m.s * u / m.rho);
        grad.addColour(pos, colour.withAlpha(m.a * (1.0f - smoothstep(u))));
    }
    g.setGradientFill(grad);
    g.fillRect(square);
}
} // namespace

void paintInsetShadow(juce::Graphics& g, const PlotRects& r, const WaveformVisualizerStyle& st)
{
    const auto m = shadowMetrics(r, st);
    if (! m.visible)
        return;

    const auto& o = r.outer;
    const auto colour = st.backgroundColour;
    // The clip to the rounded plot trims each corner square to the rounded corner. The saved state
    // restores the clip and fill afterwards.
    juce::Graphics::ScopedSaveState state(g);
    juce::Path clip;
    clip.addRoundedRectangle(o, m.rho);
    g.reduceClipRegion(clip);

    const float s = m.s, k = m.k;
    // The gradient points carry only the coordinate across the edge, since the fill does not
    // change along it.
    fillEdgeStrip(g, { o.getX() + k, o.getY(), o.getWidth() - 2 * k, s }, { 0, o.getY() }, { 0, o.getY() + s }, colour, m.a);
    fillEdgeStrip(g, { o.getX() + k, o.getBottom() - s, o.getWidth() - 2 * k, s }, { 0, o.getBottom() },
                  { 0, o.getBottom() - s }, colour, m.a);
    fillEdgeStrip(g, { o.getX(), o.getY() + k, s, o.getHeight() - 2 * k }, { o.getX(), 0 }, { o.getX() + s, 0 }, colour, m.a);
    fillEdgeStrip(g, { o.getRight() - s, o.getY() + k, s, o.getHeight() - 2 * k }, { o.getRight(), 0 },
                  { o.getRight() - s, 0 }, colour, m.a);

    const float rho = m.rho;
    // Each corner centre sits rho in from both edges, so the rim of the radial gradient follows
    // the clip's rounded corner.
    fillCorner(g, { o.getX(), o.getY(), k, k }, { o.getX() + rho, o.getY() + rho }, m, colour);
    fillCorner(g, { o.getRight() - k, o.getY(), k, k }, { o.getRight() - rho, o.getY() + rho }, m, colour);
    fillCorner(g, { o.getX(), o.getBottom() - k, k, k }, { o.getX() + rho, o.getBottom() - rho }, m, colour);
    fillCorner(g, { o.getRight() - k, o.getBottom() - k, k, k }, { o.getRight() - rho, o.getBottom() - rho }, m, colour);
}

void paintBoundaryFade(juce::Graphics& g, juce::Rectangle<float> localBounds, const PlotRects& r,
                       const WaveformVisualizerStyle& st)
{
    if (! st.boundaryFadeEnabled || r.outer.getWidth() <= 0.0f || r.outer.getHeight() <= 0.0f)
        return;
    juce::Path p;
    p.addRectangle(localBounds);
    if (st.cornerRadius > 0.0f)
        p.addRoundedRectangle(r.outer, st.cornerRadius);
    else
        p.addRectangle(r.outer);
    // Even-odd filling turns the plot shape into a hole, so the fade covers only what lies between
    // localBounds and the rounded plot.
    p.setUsingNonZeroWinding(false);
    g.setColour(st.boundaryFadeColour);
    g.fillPath(p);
}
} // namespace ui_core
