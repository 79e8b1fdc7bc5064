// The plot's own frame against the JUCE reference renderer, the trace rasteriser's geometry against a literal
// distance computation, and frames that change nothing costing nothing.
#include "VisTestSupport.h"

#include "support/plot-reference/ReferencePlotRenderer.h"
#include "visualisation/TraceRaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// The frame against the reference: the mean difference over all channels below kMeanTolerance 255ths, and no
// more than a scene's share of channels off by more than kChannelTolerance 255ths. Those are where separate
// passes of a trace overlap within a pixel: JUCE unites the overlapping shapes exactly, the rasteriser keeps the
// larger coverage (polylines) or adds them as independent (dots), and the glow's blur spreads the difference.
// A single pass (no overlap) stays within kChannelTolerance except at the round caps of one-pixel lines, whose
// tiny arcs JUCE draws as polygons (kCapTolerance).
constexpr int kChannelTolerance = 6;
constexpr int kCapTolerance = 16;
constexpr double kMeanTolerance = 0.75;

enum class Feed
{
    Segments,
    Scatter,
    Time
};

struct FrameScene
{
    const char* name;
    Feed feed;
    bool glow;
    float scale;
    double shareBeyond; // of all channels, the most that may differ by more than kChannelTolerance
};

struct Difference
{
    int worst = 0;
    double mean = 0.0, beyond = 0.0; // share of channels beyond kChannelTolerance
    juce::Point<int> where;
};

Difference compare(const juce::Image& a, const juce::Image& b)
{
    Difference d;
    double sum = 0.0;
    long over = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
            for (const int c : { std::abs(p.getRed() - q.getRed()), std::abs(p.getGreen() - q.getGreen()),
                                 std::abs(p.getBlue() - q.getBlue()), std::abs(p.getAlpha() - q.getAlpha()) })
            {
                sum += c;
                over += c > kChannelTolerance ? 1 : 0;
                if (c > d.worst)
                    d.worst = c, d.where = { x, y };
            }
        }
    d.mean = sum / (4.0 * a.getWidth() * a.getHeight());
    d.beyond = (double) over / (4.0 * a.getWidth() * a.getHeight());
    return d;
}

void feed(ui_core::WaveformVisualizer& plot, Feed f)
{
    if (f == Feed::Time)
    {
        std::vector<float> x(4096), y(4096);
        for (size_t i = 0; i < x.size(); ++i)
        {
            x[i] = (float) (0.9 * std::sin(2.0 * juce::MathConstants<double>::pi * (double) i / 700.0));
            y[i] = std::tanh(3.0f * x[i]);
        }
        plot.setTimeSeries(x, y);
        return;
    }
    plot.setDisplayMode(f == Feed::Scatter ? ui_core::DisplayMode::Scatter : ui_core::DisplayMode::Segments);
    auto pts = vis_test::tanhCurve(2048, 2.5);
    for (size_t i = 0; i < pts.size(); ++i)
        pts[i].x *= 0.95 * std::cos((double) i * 0.002);
    plot.setPoints(pts);
}

class PlotFrameEquivalence : public ::testing::TestWithParam<FrameScene>
{
};

TEST_P(PlotFrameEquivalence, FrameMatchesTheReferenceRenderer)
{
    const auto& scene = GetParam();
    juce::Image frames[2];
    for (const bool reference : { false, true })
    {
        ui_core::WaveformVisualizer plot;
        plot.setBounds(0, 0, 320, 230);
        plot.setStyle(ui_core::WaveformVisualizerRoles::Editor(scene.glow, 0.716f));
        feed(plot, scene.feed);
        frames[reference ? 1 : 0] = reference ? plot_reference::ReferencePlotRenderer().snapshot(plot, scene.scale)
                                              : vis_test::paint(plot, scene.scale);
    }
    const auto d = compare(frames[0], frames[1]);
    if (d.beyond > scene.shareBeyond || d.mean >= kMeanTolerance)
    {
        test_support::saveReviewPng(frames[0], "vis-frame-failures", juce::String(scene.name) + "-frame");
        test_support::saveReviewPng(frames[1], "vis-frame-failures", juce::String(scene.name) + "-reference");
    }
    EXPECT_LE(d.beyond, scene.shareBeyond) << "worst " << d.worst << " at " << d.where.x << ", " << d.where.y;
    EXPECT_LT(d.mean, kMeanTolerance);
}

const FrameScene kScenes[] = {
    { "SegmentsGlowScale1", Feed::Segments, true, 1.0f, 0.015 },
    { "SegmentsGlowScale2", Feed::Segments, true, 2.0f, 0.015 },
    { "SegmentsPlainScale1", Feed::Segments, false, 1.0f, 0.01 },
    { "SegmentsPlainScale2", Feed::Segments, false, 2.0f, 0.01 },
    { "ScatterGlowScale1", Feed::Scatter, true, 1.0f, 0.035 },
    { "ScatterGlowScale2", Feed::Scatter, true, 2.0f, 0.035 },
    { "ScatterPlainScale1", Feed::Scatter, false, 1.0f, 0.015 },
    { "ScatterPlainScale2", Feed::Scatter, false, 2.0f, 0.015 },
    { "TimeGlowScale1", Feed::Time, true, 1.0f, 0.002 },
    { "TimeGlowScale2", Feed::Time, true, 2.0f, 0.002 },
    { "TimePlainScale1", Feed::Time, false, 1.0f, 0.001 },
    { "TimePlainScale2", Feed::Time, false, 2.0f, 0.001 },
};

INSTANTIATE_TEST_SUITE_P(Scenes, PlotFrameEquivalence, ::testing::ValuesIn(kScenes),
                         [](const auto& test) { return std::string(test.param.name); });

// The literal definition: the distance from the pixel centre to the segment, the unit direction to it, and the
// pixel square's share between the two edges of the stroke, integrated numerically.
double literalCoverage(juce::Point<double> a, juce::Point<double> b, double width, int px, int py)
{
    const juce::Point<double> c(px + 0.5, py + 0.5);
    const auto ab = b - a;
    const double len2 = ab.x * ab.x + ab.y * ab.y;
    const double t = len2 > 0.0 ? juce::jlimit(0.0, 1.0, ((c - a).x * ab.x + (c - a).y * ab.y) / len2) : 0.0;
    const auto v = c - (a + ab * t);
    const double d = std::hypot(v.x, v.y);
    const double nx = d > 1.0e-9 ? v.x / d : 1.0, ny = d > 1.0e-9 ? v.y / d : 0.0;
    // Share of the unit square (centred) whose projection on n lies in [-(w/2 + d), w/2 - d].
    constexpr int kSteps = 400;
    int inside = 0;
    for (int i = 0; i < kSteps; ++i)
        for (int j = 0; j < kSteps; ++j)
        {
            const double sx = (i + 0.5) / kSteps - 0.5, sy = (j + 0.5) / kSteps - 0.5;
            const double s = sx * nx + sy * ny;
            inside += (s <= width / 2.0 - d && s >= -width / 2.0 - d) ? 1 : 0;
        }
    return (double) inside / (kSteps * kSteps);
}

struct GeometryCase
{
    const char* name;
    juce::Point<float> a, b;
};

TEST(TraceRaster, SegmentsCoverThePixelsALiteralDistanceComputationGives)
{
    const GeometryCase cases[] = {
        { "horizontal", { 3.3f, 10.25f }, { 17.6f, 10.25f } },
        { "vertical", { 10.7f, 2.2f }, { 10.7f, 18.4f } },
        { "diagonal", { 2.5f, 3.1f }, { 17.2f, 14.9f } },
        { "one pixel long", { 9.6f, 9.3f }, { 10.6f, 9.3f } },
    };
    for (const auto& c : cases)
        for (const float width : { 1.0f, 2.5f, 6.0f })
        {
            ui_core::CoverageMask mask;
            mask.setSize(21, 21);
            const juce::Point<float> pts[] = { c.a, c.b };
            ui_core::strokePolyline(mask, pts, 2, width);
            int worst = 0, lit = 0;
            for (int y = 0; y < 21; ++y)
                for (int x = 0; x < 21; ++x)
                {
                    const double want = literalCoverage(c.a.toDouble(), c.b.toDouble(), width, x, y);
                    worst = std::max(worst, std::abs((int) mask.at(x, y) - (int) std::lround(want * 255.0)));
                    lit += mask.at(x, y) > 0 ? 1 : 0;
                }
            EXPECT_LE(worst, 1) << c.name << " width " << width;
            EXPECT_GT(lit, 0) << c.name << " width " << width;
        }
}

TEST(TraceRaster, ASharpReversalLeavesNoHoleAndNoDoubleBrightJoin)
{
    // Out along a line and straight back, then out and back at a slant: each pixel is as bright as the single
    // run, the join included.
    const juce::Point<float> reversal[] = { { 2.0f, 10.5f }, { 15.3f, 10.5f }, { 2.0f, 10.5f } };
    const juce::Point<float> single[] = { { 2.0f, 10.5f }, { 15.3f, 10.5f } };
    const juce::Point<float> vee[] = { { 2.0f, 4.0f }, { 15.0f, 10.0f }, { 2.0f, 11.0f } };
    ui_core::CoverageMask back, once, turn;
    for (auto* m : { &back, &once, &turn })
        m->setSize(20, 20);
    ui_core::strokePolyline(back, reversal, 3, 2.5f);
    ui_core::strokePolyline(once, single, 2, 2.5f);
    ui_core::strokePolyline(turn, vee, 3, 2.5f);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
        {
            ASSERT_EQ(back.at(x, y), once.at(x, y)) << x << ", " << y;
            // In the vee each pixel takes its nearer arm: never more than either arm alone gives it.
            const juce::Point<float> arm1[] = { vee[0], vee[1] }, arm2[] = { vee[1], vee[2] };
            const double a1 = ui_core::segmentCoverage(arm1[0], arm1[1], 2.5f, (float) x, (float) y);
            const double a2 = ui_core::segmentCoverage(arm2[0], arm2[1], 2.5f, (float) x, (float) y);
            ASSERT_EQ(turn.at(x, y), (int) std::lround(std::max(a1, a2) * 255.0)) << x << ", " << y;
        }
    // The tip of the vee is fully covered: no hole where the arms meet.
    EXPECT_EQ(turn.at(14, 9), 255);
}

TEST(TraceRaster, PointsOutsideAreClippedNotWrappedAndNaNIsSkipped)
{
    ui_core::CoverageMask mask;
    mask.setSize(16, 16);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A line from far off the left edge to past the right edge along row 8; a NaN point between two real ones.
    const juce::Point<float> across[] = { { -1.0e6f, 8.5f }, { nan, 3.0f }, { 1.0e6f, 8.5f } };
    ui_core::strokePolyline(mask, across, 3, 1.0f);
    for (int x = 0; x < 16; ++x)
    {
        EXPECT_EQ(mask.at(x, 8), 255) << x;
        EXPECT_EQ(mask.at(x, 7), 0) << x;
        EXPECT_EQ(mask.at(x, 9), 0) << x;
    }
    // Nothing lands on the rows a wrapped coordinate would reach, nor anywhere else.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            if (y != 8)
            {
                ASSERT_EQ(mask.at(x, y), 0) << x << ", " << y;
            }
        }

    mask.clear();
    const juce::Point<float> offScreen[] = { { -40.0f, -40.0f }, { -20.0f, 60.0f }, { 50.0f, 50.0f } };
    const juce::Point<float> dots[] = { { nan, nan }, { 30.0f, 5.0f }, { 5.5f, 5.5f } };
    ui_core::strokePolyline(mask, offScreen, 2, 3.0f);
    ui_core::strokeDots(mask, dots, 3, 3.0f);
    // Only the dot inside was drawn: pixel centres within its radius plus a pixel's half diagonal.
    EXPECT_TRUE(mask.getTouched() == juce::Rectangle<int>(3, 3, 5, 5)) << mask.getTouched().toString();
    EXPECT_EQ(mask.at(5, 5), 255);
}

TEST(PlotFrame, AnUnchangedPlotRepaintsWithoutStrokingOrBlurring)
{
    ui_core::WaveformVisualizer plot;
    plot.setBounds(0, 0, 300, 200);
    plot.setStyle(ui_core::WaveformVisualizerRoles::Editor(true, 0.716f));
    plot.setPoints(vis_test::tanhCurve(16384));
    const auto first = vis_test::paint(plot);
    const int renders = plot.getTraceRenderCount();
    const int countdown = plot.getPrimaryRenderer().framesRemaining;
    const auto second = vis_test::paint(plot);
    EXPECT_EQ(plot.getTraceRenderCount(), renders) << "no stroke and no blur for an unchanged frame";
    EXPECT_EQ(plot.getPrimaryRenderer().framesRemaining, countdown - 1) << "the glow countdown still runs down";
    EXPECT_TRUE(vis_test::samePixels(first, second, first.getBounds()));

    // New data is drawn again, and the area the old trace covered is restored.
    plot.setPoints(vis_test::line({ -0.5, 0.0 }, { 0.5, 0.0 }));
    const auto third = vis_test::paint(plot);
    EXPECT_EQ(plot.getTraceRenderCount(), renders + 1);
    const auto reference = plot_reference::ReferencePlotRenderer().snapshot(plot);
    const auto d = compare(third, reference);
    EXPECT_LE(d.worst, kCapTolerance) << "at " << d.where.x << ", " << d.where.y;
    EXPECT_LT(d.mean, kMeanTolerance);
    for (const int x : { 120, 150, 180 }) // along the line, away from its caps
        for (int y = 80; y < 120; ++y)
        {
            const auto p = third.getPixelAt(x, y), q = reference.getPixelAt(x, y);
            ASSERT_NEAR(p.getRed(), q.getRed(), kChannelTolerance) << x << ", " << y;
            ASSERT_NEAR(p.getGreen(), q.getGreen(), kChannelTolerance) << x << ", " << y;
            ASSERT_NEAR(p.getBlue(), q.getBlue(), kChannelTolerance) << x << ", " << y;
        }
}
} // namespace
