/*
 * Turns the style's margins and corner radius into the plot's outer and inner rectangles, which
 * place everything else. The inner rectangle sets where the time-domain and XY traces lie and
 * where grid lines fall, while the outer one bounds the grid lines' extent, the rounded clip and
 * the border. The time-domain trace is thinned by a stride that scales with the inner width. XY
 * points in [-1, 1] map into inner with +1 at the top. snapGridLines works out the grid as plain
 * values and paintSnapGrid only fills them, so tests can check lines without painting.
 */
#include "visualisation/PlotGeometry.h"

#include <cmath>

namespace ui_core
{
PlotRects computePlotRects(juce::Rectangle<float> b, const WaveformVisualizerStyle& s)
{
    PlotRects r;
    r.outer = { b.getX() + s.plotMarginLeft, b.getY() + s.plotMarginTop,
                b.getWidth() - s.plotMarginLeft - s.plotMarginRight,
                b.getHeight() - s.plotMarginTop - s.plotMarginBottom };
    // The radius is clamped to half the shorter side of outer, so a large corner radius shrinks
    // inner to a line or point instead of inverting it.
    r.radius = juce::jmin(juce::jmax(s.cornerRadius, 0.0f), juce::jmin(r.outer.getWidth(), r.outer.getHeight()) / 2.0f);
    r.inner = { r.outer.getX() + r.radius, r.outer.getY() + r.radius,
                juce::jmax(0.0f, r.outer.getWidth() - 2.0f * r.radius),
                juce::jmax(0.0f, r.outer.getHeight() - 2.0f * r.radius) };
    return r;
}

int timeDomainStride(int n, float innerWidth) noexcept
{
    // Four points per pixel, with a divisor of at least 2, rounded down: 4096 samples over 300
    // pixels give 4096 / 1200 = 3.
    return juce::jmax(1, n / juce::jmax(2, (int) (4.0f * innerWidth)));
}

void buildTimeDomainPath(juce::Path& path, const float* samples, int n, juce::Rectangle<float> inner)
{
    path.clear();
    if (n < 2)
        return;

    const int stride = timeDomainStride(n, inner.getWidth());
    const float midY = inner.getY() + inner.getHeight() / 2.0f;
    const float halfH = inner.getHeight() / 2.0f;
    // Samples are clamped to [-1, 1]; +1 maps to the top of inner and -1 to the bottom.
    auto yOf = [&](int k) { return midY - juce::jlimit(-1.0f, 1.0f, samples[k]) * halfH; };
    const float xScale = inner.getWidth() / (float) (n - 1);

    // Each point takes three floats of the path's storage, with room for n / stride points plus
    // the start and a possible final point.
    path.preallocateSpace(3 * (n / stride + 2));
    path.startNewSubPath(inner.getX(), yOf(0));
    for (int k = stride; k < n; k += stride)
        path.lineTo(inner.getX() + (float) k * xScale, yOf(k));
    // Adds the last sample when the stride misses it: n = 11 with stride 3 gives points 0, 3, 6
    // and 9, then sample 10 at the right edge; with n = 10, point 9 already lies there.
    if ((n - 1) % stride != 0)
        path.lineTo(inner.getRight(), yOf(n - 1));
}

void buildXYPath(juce::Path& path, const std::vector<juce::Point<double>>& points, DisplayMode mode,
                 juce::Rectangle<float> inner)
{
    path.clear();
    if (points.empty())
        return;

    auto toScreen = [&](juce::Point<double> p)
    {
        return juce::Point<float>((float) (inner.getX() + inner.getWidth() * (p.x + 1.0) / 2.0),
                                  (float) (inner.getY() + inner.getHeight() * (1.0 - (p.y + 1.0) / 2.0)));
    };

    if (mode == DisplayMode::Scatter)
    {
        // A hair-length segment per point: with rounded caps each strokes to a dot of the stroke width.
        path.preallocateSpace(6 * (int) points.size());
        for (const auto& p : points)
        {
            const auto s = toScreen(p);
            path.startNewSubPath(s);
            path.lineTo(s.x + 0.01f, s.y);
        }
        return;
    }

    path.preallocateSpace(3 * (int) points.size());
    path.startNewSubPath(toScreen(points.front()));
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo(toScreen(points[i]));
}

std::vector<GridLine> snapGridLines(const PlotRects& r, const WaveformVisualizerStyle& s, float strength)
{
    constexpr int kMaxLinesPerAxis = 100;
    constexpr double kEdgeTolerance = 0.001;
    std::vector<GridLine> lines;

    for (const bool vertical : { true, false })
    {
        // i counts grid steps from the centre, so the line at 0.5 has i = 0 and majors fall every
        // majorEvery steps either side of it.
        int i = -(int) std::lround(0.5 / kGridSpacing);
        int drawn = 0;
        for (double pos = 0.0; pos <= 1.0 && drawn < kMaxLinesPerAxis; pos += kGridSpacing, ++i)
        {
            // The tolerance also catches the summed 0.1 steps that end just short of 1.0, so
            // neither plot edge is drawn.
            if (pos < 0.0 || std::abs(pos) < kEdgeTolerance || std::abs(pos - 1.0) < kEdgeTolerance)
                continue;

            GridLine line;
            line.vertical = vertical;
            line.position = pos;
            const PlotLineStyle* ls = &s.minorLine;
            if (std::abs(pos - 0.5) < kEdgeTolerance)
            {
                line.kind = GridLineKind::Centre;
                ls = &s.centreLine;
            }
            else if (i != 0 && s.majorEvery >= 1 && std::abs(i) % s.majorEvery == 0)
            {
                line.kind = GridLineKind::Major;
                ls = &s.majorLine;
            }
            line.colour = ls->colour.withAlpha(juce::jmin(ls->alpha * strength, 1.0f));

            // Positions are truncated to whole pixels and the lines span outer, not inner, so they
            // run into the corners the clip rounds off; horizontal position 0 is the bottom.
            if (vertical)
                line.area = { std::trunc(r.inner.getX() + (float) pos * r.inner.getWidth()), r.outer.getY(), 1.0f,
                              r.outer.getHeight() };
            else
                line.area = { r.outer.getX(), std::trunc(r.inner.getY() + (1.0f - (float) pos) * r.inner.getHeight()),
                              r.outer.getWidth(), 1.0f };
            lines.push_back(line);
            ++drawn;
        }
    }
    return lines;
}

void paintSnapGrid(juce::Graphics& g, const PlotRects& r, const WaveformVisualizerStyle& s, float strength)
{
    {
        // The rounded clip is scoped so that the border below is drawn after it has been restored.
        juce::Graphics::ScopedSaveState clipped(g);
        if (s.cornerRadius > 0.0f)
        {
            juce::Path clip;
            clip.addRoundedRectangle(r.outer, s.cornerRadius);
            g.reduceClipRegion(clip);
        }
        for (const auto& line : snapGridLines(r, s, strength))
        {
            g.setColour(line.colour);
            g.fillRect(line.area);
        }
    }

    const float bw = s.borderLine.width;
    const float alpha = juce::jmin(s.borderLine.alpha * strength, 1.0f);
    if (alpha <= 0.0f || bw <= 0.0f)
        return;
    // The inset of half the width keeps the stroke inside outer, and the radius shrinks by the
    // same amount so the stroke's outside follows the corner.
    const auto border = r.outer.reduced(juce::jmin(bw / 2.0f, r.outer.getWidth() / 2.0f),
                                        juce::jmin(bw / 2.0f, r.outer.getHeight() / 2.0f));
    g.setColour(s.borderLine.colour.withAlpha(alpha));
    g.drawRoundedRectangle(border, juce::jmax(0.0f, juce::jmax(s.cornerRadius, 0.0f) - bw / 2.0f), bw);
}
} // namespace ui_core
