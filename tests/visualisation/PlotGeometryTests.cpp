// Plot rectangles, trace paths and grid lines: the coordinates every paint is built from.
#include "visualisation/PlotGeometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using ui_core::computePlotRects;
using ui_core::WaveformVisualizerStyle;

// Keeps the end point of each startNewSubPath and lineTo element in path order and skips every
// other element type. When startsSubPath is given, it gets one flag per kept point, true where
// that point began a sub-path, so a test can count the separate strokes in a trace.
std::vector<juce::Point<float>> pathPoints(const juce::Path& path, std::vector<bool>* startsSubPath = nullptr)
{
    std::vector<juce::Point<float>> pts;
    for (juce::Path::Iterator it(path); it.next();)
    {
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
        {
            pts.emplace_back(it.x1, it.y1);
            if (startsSubPath != nullptr)
                startsSubPath->push_back(it.elementType == juce::Path::Iterator::startNewSubPath);
        }
    }
    return pts;
}

// These margins make the outer rectangle of a W x H area at the origin (8, 3, W - 16, H - 8). For
// example, 700 x 482 gives (8, 3, 684, 474).
WaveformVisualizerStyle marginsStyle(float radius)
{
    WaveformVisualizerStyle s;
    s.plotMarginLeft = 8.0f;
    s.plotMarginRight = 8.0f;
    s.plotMarginTop = 3.0f;
    s.plotMarginBottom = 5.0f;
    s.cornerRadius = radius;
    return s;
}

TEST(PlotRects, OuterTakesTheMarginsAndInnerIsInsetByTheClampedRadius)
{
    // Each case gives an area size and a requested corner radius, with the outer and inner
    // rectangles and the radius that computePlotRects must report.
    struct Case
    {
        float width, height, radius;
        juce::Rectangle<float> outer, inner;
        float clamped;
    };
    // Inner is outer shrunk by the clamped radius on every side: 684 - 2 * 6 = 672 and 474 - 2 * 6
    // = 462. In the 116 x 28 case the outer is 100 x 20, so 50 is limited to half of 20, which is
    // 10, and 20 - 2 * 10 = 0. In the 16 x 8 case the margins use up the whole area, and the
    // radius then comes out as 0.
    const Case cases[] = {
        { 700, 482, 6, { 8, 3, 684, 474 }, { 14, 9, 672, 462 }, 6 },
        { 700, 482, 0, { 8, 3, 684, 474 }, { 8, 3, 684, 474 }, 0 },
        { 700, 482, -4, { 8, 3, 684, 474 }, { 8, 3, 684, 474 }, 0 },
        // A radius larger than half the shorter side is limited to it: the inner rectangle collapses to a line.
        { 116, 28, 50, { 8, 3, 100, 20 }, { 18, 13, 80, 0 }, 10 },
        { 16, 8, 6, { 8, 3, 0, 0 }, { 8, 3, 0, 0 }, 0 },
    };
    for (const auto& c : cases)
    {
        // The area starts at the origin, so each outer offset equals a margin.
        const auto r = computePlotRects({ 0, 0, c.width, c.height }, marginsStyle(c.radius));
        EXPECT_EQ(r.outer, c.outer) << c.width << "x" << c.height << " r" << c.radius;
        EXPECT_EQ(r.inner, c.inner) << c.width << "x" << c.height << " r" << c.radius;
        // The reported radius is the clamped one, the same value the inner inset used; a negative
        // request reports 0.
        EXPECT_FLOAT_EQ(r.radius, c.clamped);
    }
}

TEST(TimeDomainPath, TwoSamplesDrawOneLineAcrossThePlot)
{
    // Amplitude +1 maps to the top (y 20) and -1 to the bottom (y 220). The first sample sits on
    // the left edge (x 10) and the last on the right edge (x 610).
    const juce::Rectangle<float> inner(10, 20, 600, 200);
    const float samples[] = { 1.0f, -1.0f };
    juce::Path path;
    ui_core::buildTimeDomainPath(path, samples, 2, inner);
    const auto pts = pathPoints(path);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[0], juce::Point<float>(10, 20));
    EXPECT_EQ(pts[1], juce::Point<float>(610, 220));
}

TEST(TimeDomainPath, LongTracesAreDecimatedWithAFinalSegmentToTheRightEdge)
{
    const juce::Rectangle<float> inner(5, 0, 600, 100);
    std::vector<float> samples(8192);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (float) std::sin((double) i * 0.01) * 1.5f; // beyond +-1 to check the clamp

    // With stride 3, sample indices 0, 3, ..., 8190 are drawn, which is 8190 / 3 + 1 = 2731 points
    // before the extra end point.
    EXPECT_EQ(ui_core::timeDomainStride(8192, 600.0f), 3);
    juce::Path path;
    ui_core::buildTimeDomainPath(path, samples.data(), 8192, inner);
    std::vector<bool> starts;
    const auto pts = pathPoints(path, &starts);

    // Samples 0, 3, ..., 8190, then the last sample (8191 is not on the stride) at the right edge.
    ASSERT_EQ(pts.size(), 2731u + 1u);
    // Exactly one sub-path start means the decimated trace is one continuous polyline, with no
    // breaks between strided points.
    EXPECT_TRUE(starts.front());
    EXPECT_EQ(std::count(starts.begin(), starts.end(), true), 1);
    for (size_t j = 0; j + 1 < pts.size(); ++j)
    {
        const int k = (int) j * 3;
        // Sample k sits at left + k / (n - 1) * width. For k = 3 that is 5 + 3 / 8191 * 600, about
        // 5.22, so sample 8191 lands exactly on 605.
        ASSERT_NEAR(pts[j].x, 5.0f + (float) k / 8191.0f * 600.0f, 1e-3f) << k;
        // The sine is scaled by 1.5, so values beyond +-1 must be clamped to the plot edges: y =
        // centre 50 - v * half-height 50.
        ASSERT_NEAR(pts[j].y, 50.0f - juce::jlimit(-1.0f, 1.0f, samples[(size_t) k]) * 50.0f, 1e-3f) << k;
    }
    EXPECT_FLOAT_EQ(pts.back().x, 605.0f);
    EXPECT_NEAR(pts.back().y, 50.0f - juce::jlimit(-1.0f, 1.0f, samples.back()) * 50.0f, 1e-3f);

    // When the stride lands on the last sample no extra segment is added: 7 samples, stride 1.
    ui_core::buildTimeDomainPath(path, samples.data(), 7, inner);
    // With 7 samples, index 6 is on the stride, so the point count equals the sample count.
    EXPECT_EQ(pathPoints(path).size(), 7u);
}

TEST(XYPath, SegmentsJoinThePointsAndScatterMakesOneDotEach)
{
    // Coordinates in -1..1 map onto the inner rectangle as x = 10 + (px + 1) / 2 * 200 and y = 110
    // - (py + 1) / 2 * 100. For example, (0.5, -0.5) gives (160, 85).
    const juce::Rectangle<float> inner(10, 10, 200, 100);
    const std::vector<juce::Point<double>> points { { -1, -1 }, { 0, 0 }, { 1, 1 }, { 0.5, -0.5 } };
    const std::vector<juce::Point<float>> expected { { 10, 110 }, { 110, 60 }, { 210, 10 }, { 160, 85 } };

    juce::Path path;
    ui_core::buildXYPath(path, points, ui_core::DisplayMode::Segments, inner);
    std::vector<bool> starts;
    EXPECT_EQ(pathPoints(path, &starts), expected);
    // Segments mode draws one sub-path that visits every point in input order.
    EXPECT_EQ(starts, (std::vector<bool> { true, false, false, false }));

    ui_core::buildXYPath(path, points, ui_core::DisplayMode::Scatter, inner);
    starts.clear();
    const auto pts = pathPoints(path, &starts);
    // Scatter emits two path points per input point: a sub-path start, then a lineTo 0.01 to the
    // right on the same y. This tiny segment is what a stroke with round caps turns into a dot.
    ASSERT_EQ(pts.size(), 8u);
    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_TRUE(starts[2 * i]);
        EXPECT_FALSE(starts[2 * i + 1]);
        EXPECT_EQ(pts[2 * i], expected[i]);
        EXPECT_NEAR(pts[2 * i + 1].x - pts[2 * i].x, 0.01f, 1e-4f);
        EXPECT_EQ(pts[2 * i + 1].y, pts[2 * i].y);
    }
}

TEST(XYPath, IdenticalPointsCollapseToOneDotSizedStroke)
{
    const juce::Rectangle<float> inner(0, 0, 100, 100);
    // (0.25, 0.25) maps to screen (62.5, 37.5) in this 100 x 100 rectangle: x = 1.25 / 2 * 100 and
    // y = 100 - 62.5.
    const std::vector<juce::Point<double>> same(2048, { 0.25, 0.25 });
    for (auto mode : { ui_core::DisplayMode::Segments, ui_core::DisplayMode::Scatter })
    {
        juce::Path path;
        ui_core::buildXYPath(path, same, mode, inner);
        juce::Path stroked;
        // A 2-unit stroke with rounded joints and caps. Bounds within about 2.1 show that all 2048
        // points, in both modes, produce a single dot-sized mark. The extra 0.1 absorbs the 0.01
        // scatter offset.
        juce::PathStrokeType(2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
            .createStrokedPath(stroked, path);
        const auto b = stroked.getBounds();
        EXPECT_NEAR(b.getCentreX(), 62.5f, 0.05f);
        EXPECT_NEAR(b.getCentreY(), 37.5f, 0.05f);
        EXPECT_LE(b.getWidth(), 2.1f);
        EXPECT_LE(b.getHeight(), 2.1f);
    }
}

TEST(SnapGrid, LineKindsPositionsAndStrengthScaledAlphas)
{
    auto style = marginsStyle(6.0f);
    style.minorLine = { juce::Colours::red, 0.05f, 1.0f };
    style.majorLine = { juce::Colours::green, 0.1f, 1.0f };
    style.centreLine = { juce::Colours::blue, 0.15f, 1.0f };
    style.majorEvery = 2;
    const auto rects = computePlotRects({ 0, 0, 700, 482 }, style); // inner (14, 9, 672, 462)

    using K = ui_core::GridLineKind;
    // There are nine lines at tenths 0.1 to 0.9 on each axis. The middle one at 0.5 is Centre
    // rather than Major, even though it falls on the majorEvery pattern.
    const K kinds[] = { K::Major, K::Minor, K::Major, K::Minor, K::Centre, K::Minor, K::Major, K::Minor, K::Major };

    for (const float strength : { 1.0f, 6.0f })
    {
        const auto lines = ui_core::snapGridLines(rects, style, strength);
        // Nine vertical lines come first, then nine horizontal ones, each group in the same kind
        // order.
        ASSERT_EQ(lines.size(), 18u);
        for (size_t j = 0; j < 18; ++j)
        {
            const auto& line = lines[j];
            const size_t i = j % 9;
            EXPECT_EQ(line.vertical, j < 9);
            EXPECT_EQ(line.kind, kinds[i]) << j;
            const float pos = (float) (i + 1) / 10.0f;
            // A vertical line spans the outer height at x = trunc(14 + pos * 672); for pos 0.1
            // that is trunc(81.2) = 81. Horizontal lines count upward from the bottom, at y =
            // trunc(9 + (1 - pos) * 462); for pos 0.1 that is trunc(424.8) = 424. Both are one
            // pixel thick.
            if (line.vertical)
                EXPECT_EQ(line.area, juce::Rectangle<float>(std::trunc(14 + pos * 672), 3, 1, 474)) << j;
            else
                EXPECT_EQ(line.area, juce::Rectangle<float>(8, std::trunc(9 + (1 - pos) * 462), 684, 1)) << j;

            const float base = kinds[i] == K::Minor ? 0.05f : kinds[i] == K::Major ? 0.1f : 0.15f;
            // Alpha is the style's base alpha times the grid strength, capped at 1.
            EXPECT_NEAR(line.colour.getFloatAlpha(), std::min(1.0f, base * strength), 0.003f) << j;
        }
    }
    // Strength 6: minor 0.3, major 0.6, centre 0.9.
    const auto strong = ui_core::snapGridLines(rects, style, 6.0f);
    EXPECT_NEAR(strong[1].colour.getFloatAlpha(), 0.3f, 0.003f);
    EXPECT_NEAR(strong[0].colour.getFloatAlpha(), 0.6f, 0.003f);
    EXPECT_NEAR(strong[4].colour.getFloatAlpha(), 0.9f, 0.003f);
    // Only the alpha is scaled; the line keeps its RGB colour.
    EXPECT_EQ(strong[4].colour.withAlpha(1.0f), juce::Colours::blue);
}

TEST(SnapGrid, BorderStaysInvisibleAtZeroAlphaWhateverTheStrength)
{
    auto style = marginsStyle(0.0f);
    style.backgroundColour = juce::Colours::black;
    style.borderLine = { juce::Colours::white, 0.0f, 2.0f };
    const auto rects = computePlotRects({ 0, 0, 100, 60 }, style);
    for (const float alpha : { 0.0f, 0.5f })
    {
        style.borderLine.alpha = alpha;
        juce::Image image(juce::Image::ARGB, 100, 60, true);
        juce::Graphics g(image);
        // A grid strength of 6 must not lift a zero border alpha into something visible.
        ui_core::paintSnapGrid(g, rects, style, 6.0f);
        // (8, 3) is the outer corner; at alpha 0 nothing is drawn there, with a visible border it is white.
        EXPECT_EQ(image.getPixelAt(8, 30).getAlpha() > 0, alpha > 0.0f) << alpha;
    }
}
} // namespace
